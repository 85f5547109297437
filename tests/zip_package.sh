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
# README.txt is the Windows user's: it says how to run the program, and nothing of how it is built.
for_windows_user() {
    grep -q 'hinded.exe' "$top/README.txt" && grep -q 'certutil' "$top/README.txt" &&
        ! grep -n -i -E 'cmake|apt-get|apt install|debian|preset' "$top/README.txt"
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
bash "$here/wine_server.sh" stop "$wine" "$wineserver"
finish
