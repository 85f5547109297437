#!/usr/bin/env bash
# The Windows zip as a user gets it: unzipped, it holds hinded.exe, README.txt,
# LICENSE.txt and NOTICES.txt in one folder, the texts with CR LF line ends; hinded.exe carries
# its version and passes the transcripts and the stream tests under Wine.
# Arguments: ZIP VERSION PYTHON WINE WINESERVER; the environment names the Wine prefix.
zip=$1 version=$2 python=$3 wine=$4 wineserver=$5
shift 5
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
top=$work/unzipped/hinded-$version-win32
listing() {
    local got
    got=$(cd "$work/unzipped" && find . -type f | LC_ALL=C sort | tr '\n' ' ')
    echo "$got"
    [[ $got == "./hinded-$version-win32/LICENSE.txt ./hinded-$version-win32/NOTICES.txt ./hinded-$version-win32/README.txt ./hinded-$version-win32/hinded.exe " ]]
}
# Every line of both texts ends with CR LF, and so does the last.
crlf() {
    local text status
    for text in "$top/README.txt" "$top/LICENSE.txt" "$top/NOTICES.txt"; do
        grep -qv $'\r$' "$text"
        status=$? # 1: no line without CR; 2: grep could not read the text
        if ((status != 1)) || [[ $(tail -c 2 "$text" | od -An -c | tr -d ' ') != '\r\n' ]]; then
            echo "not CR LF throughout: $text"
            return 1
        fi
    done
}
# README.txt is the Windows user's: it says how to run the program from the
# Command Prompt, and has no word of how it is built or of other systems.
for_windows_user() {
    grep -q 'cmd' "$top/README.txt" && grep -q 'certutil -hashfile' "$top/README.txt" || return 1
    ! grep -n -i -w -E 'SIGPIPE|cin|Linux|CMake|apt|apt-get|Debian|presets?' "$top/README.txt" &&
        ! grep -n -F -e 'std::' -e '.deb' "$top/README.txt"
}
# README.txt's example is what hinded.exe writes for its grades, as the Command
# Prompt shows it: each grade that the user types follows its prompt, with the
# line end of the Enter key.
readme_example() {
    local example grades written i
    example=$(tr -d '\r' <"$top/README.txt" | sed -n '/^    C:\\.*>hinded$/,/^$/p' | sed '1d;/^$/d;s/^    //')
    mapfile -t grades < <(sed -n 's/^Sisesta [1-5]\. hinne: //p' <<<"$example")
    ((${#grades[@]} == 5)) || { echo "no example of five grades in README.txt:"; echo "$example"; return 1; }
    written=$(printf '%s\n' "${grades[@]}" | "$wine" "$top/hinded.exe" | tr -d '\r')
    for i in 1 2 3 4 5; do
        written=${written/"Sisesta $i. hinne: "/"Sisesta $i. hinne: ${grades[i - 1]}"$'\n'}
    done
    [[ $written == "$example" ]] || { diff <(echo "$example") <(echo "$written"); return 1; }
}
# A stripped exe has an empty symbol table: objdump must read the file, and list no symbol.
stripped() {
    local symbols
    symbols=$(i686-w64-mingw32-objdump -t "$top/hinded.exe") || return 1
    ! grep '^\[' <<<"$symbols"
}

step 'unzipped' unzip -q "$zip" -d "$work/unzipped"
step 'one folder with hinded.exe, README.txt, LICENSE.txt and NOTICES.txt' listing
# Without them there is nothing more to check.
((failed == 0)) || { finish; exit; }
step 'README.txt, LICENSE.txt and NOTICES.txt with CR LF line ends' crlf
step "README.txt is the Windows user's" for_windows_user
step 'hinded.exe is stripped' stripped
step "version resource $version, PE32 console, KERNEL32 and msvcrt only" "$python" "$here/version_resource.py" "$top/hinded.exe" "$version"
step 'a Wine server for the runs' bash "$here/wine_server.sh" start "$wine" "$wineserver"
step 'transcripts under Wine' bash "$here/transcripts.sh" --crlf "$wine" "$top/hinded.exe"
step 'streams under Wine' bash "$here/streams.sh" --crlf "$wine" "$top/hinded.exe"
step "README.txt's example is what hinded.exe writes" readme_example
bash "$here/wine_server.sh" stop "$wine" "$wineserver"
finish
