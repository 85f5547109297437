#!/usr/bin/env bash
# The Windows zip as a user gets it: unzipped, it holds hinded.exe, README.txt,
# LICENSE.txt and NOTICES.txt in one folder, the texts with CR LF line ends; hinded.exe carries
# its version and passes the transcripts and the stream tests under Wine.
# LICENSE.txt is the project's LICENSE.
# Arguments: ZIP VERSION PYTHON WINE WINESERVER LICENSE; the environment names the Wine prefix.
zip=$1 version=$2 python=$3 wine=$4 wineserver=$5 license=$6
shift 6
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/common.sh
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
            grep -n -m 1 -v $'\r$' "$text" | cat -A | sed 's/^/  the first line without CR: /'
            return 1
        fi
    done
}
# LICENSE.txt is LICENSE, but for its CRs.
is_license() {
    tr -d '\r' <"$top/LICENSE.txt" >"$work/LICENSE" || return 1
    cmp -s "$license" "$work/LICENSE" && return
    show_difference "$license" "$work/LICENSE" "$license" "LICENSE.txt, its CRs removed"
    return 1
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
# line end of the Enter key. Both are kept in files, as a bash variable cannot
# hold a NUL and $( ) drops the line ends at the end.
readme_example() {
    local grades typed=() i
    tr -d '\r' <"$top/README.txt" | sed -n '/^    C:\\.*>hinded$/,/^$/p' | sed '1d;/^$/d;s/^    //' >"$work/example"
    mapfile -t grades < <(sed -n 's/^Sisesta [1-5]\. hinne: //p' "$work/example")
    if ((${#grades[@]} != 5)) || printf '%s\n' "${grades[@]}" | grep -q -v -x -E '[+-]?[0-9]+'; then
        echo "no example of five grades in README.txt:"
        cat "$work/example"
        return 1
    fi
    printf '%s\n' "${grades[@]}" | "$wine" "$top/hinded.exe" | tr -d '\r' >"$work/written"
    for i in 1 2 3 4 5; do
        typed+=(-e "0,/Sisesta $i\\. hinne: /s//&${grades[i - 1]}\\n/")
    done
    sed "${typed[@]}" "$work/written" >"$work/screen"
    cmp -s "$work/example" "$work/screen" && return
    show_difference "$work/example" "$work/screen" "README.txt's example" "hinded.exe, its grades typed at the Command Prompt"
    return 1
}
# hinded.exe's answer to INPUT (printf's %b), without CR.
exe_writes() {
    printf '%b' "$1" | "$wine" "$top/hinded.exe" | tr -d '\r'
}
# The grades of a report, as README.txt lists them: "7, 0, 0, 0, 0".
grades_of() {
    sed -n 's/^[1-5]\.\t\([^\t]*\)\t.*/\1/p' | paste -sd, | sed 's/,/, /g'
}
# Every file name and number that README.txt states is the release's own, and
# what hinded.exe does.
readme_facts() {
    local text flat name names top_folder release fact input grades got value low high line shown bom
    local status=0
    text=$(tr -d '\r' <"$top/README.txt")
    flat=$(tr -s ' \n' '  ' <<<"$text") # sentences that wrap, on one line
    fail() { echo "README.txt: $*"; status=1; }

    # Names: the zip's, its folder's, the files in it, and SHA256SUMS beside it.
    top_folder=$(unzip -Z1 "$zip" | cut -d/ -f1 | sort -u)
    release=$(dirname "$zip")
    names=$(grep -o -E '[A-Za-z0-9_.~+-]+\.zip|hinded-[A-Za-z0-9_.~+-]*[A-Za-z0-9]' <<<"$text" | sort -u)
    [[ -n $names ]] || fail "names neither the zip nor its folder"
    for name in $names; do
        [[ $name == "$(basename "$zip")" || $name == "$top_folder" ]] ||
            fail "names $name; the zip is $(basename "$zip"), its folder $top_folder"
    done
    for name in $(grep -o -w -E '[A-Z][A-Z0-9]*\.txt|hinded\.exe' <<<"$text" | sort -u); do
        [[ -f $top/$name ]] || fail "names $name, which is not in the zip's folder"
    done
    if grep -q -w SHA256SUMS <<<"$text"; then
        (cd "$release" && grep " $(basename "$zip")\$" SHA256SUMS | sha256sum --quiet -c) ||
            fail "SHA256SUMS beside the zip does not hold the zip's sum"
    fi
    # The example's prompt is the folder that the cd line goes to.
    line=$(sed -n 's/^ *cd //p' <<<"$text")
    shown=$(sed -n 's/^ *\(C:\\.*\)>hinded$/\1/p' <<<"$text" | sed 's/^C:\\Users\\[^\\]*/%USERPROFILE%/')
    [[ -n $line && $line == "$shown" ]] || fail "the cd line goes to '$line', the example's prompt is '$shown'"

    # Numbers: the exponent, the bounds, each example of input and its grades.
    value=$(sed -n 's/.*one million is \([^ ]*[^ .]\).*/\1/p' <<<"$flat")
    got=$(exe_writes '1000000 1000000 1000000 1000000 1000000' | sed -n 's/.*Keskmine = //p')
    [[ -n $value && $value == "$got" ]] || fail "one million is '$value'; hinded.exe writes $got"
    if [[ $flat =~ beyond\ (-?[0-9]+)\ \.\.\.\ (-?[0-9]+) ]]; then
        low=${BASH_REMATCH[1]} high=${BASH_REMATCH[2]}
        got=$(exe_writes '-99999999999999999999' | grades_of)
        [[ $got == "$low, $low, $low, $low, $low" ]] || fail "the lower bound is $low; hinded.exe gives $got"
        got=$(exe_writes '99999999999999999999' | grades_of)
        [[ $got == "$high, $high, $high, $high, $high" ]] || fail "the upper bound is $high; hinded.exe gives $got"
    else
        fail "gives no range of grades"
    fi
    while IFS= read -r fact; do
        [[ $fact =~ ^\"([^\"]*)\".*gives\ the\ grades\ (.*)$ ]]
        input=${BASH_REMATCH[1]} grades=${BASH_REMATCH[2]}
        got=$(exe_writes "$input" | grades_of)
        [[ $got == "$grades" ]] || fail "\"$input\" gives the grades $grades; hinded.exe gives $got"
    done < <(grep -o -E '"[^"]*"[^".]*gives the grades -?[0-9]+(, -?[0-9]+){4}' <<<"$flat")
    grep -q 'gives the grades' <<<"$flat" || fail "has no example of input and its grades"
    # The grades file, and the screen with it: the prompts run together.
    line=$(grep -E '^    -?[0-9]+( +-?[0-9]+)+$' <<<"$text" | head -n 1 | sed 's/^ *//')
    sed -n '/^    Sisesta 1\. hinne: Sisesta 2\./,/^$/p' <<<"$text" | sed '/^$/d;s/^    //' >"$work/shown"
    exe_writes "$line\r\n" >"$work/got"
    if [[ -z $line ]] || ! cmp -s "$work/shown" "$work/got"; then
        fail "the screen with the grades file '$line':"
        show_difference "$work/shown" "$work/got" "README.txt's screen" "what hinded.exe writes" | sed 's/^/  /'
    fi
    for bom in '\xef\xbb\xbf' '\xff\xfe'; do
        got=$(exe_writes "$bom$line\r\n" | grades_of)
        [[ $got == "0, 0, 0, 0, 0" ]] || fail "a file that begins with $bom gives $got, not five grades of 0"
    done
    got=$(exe_writes '7 7 7 7 7')
    [[ $flat == *'line "Mustad lambad on" is left out, when all five grades are the same'* && $got != *Mustad* ]] ||
        fail "says the line \"Mustad lambad on\" is left out when all grades are the same; hinded.exe writes: $got"
    # The oldest Windows: Windows starts no program whose header asks for a later
    # Windows than itself, and 6.0 is Windows Vista.
    got=$(i686-w64-mingw32-objdump -p "$top/hinded.exe" |
        sed -n 's/^MajorSubsystemVersion[[:space:]]*//p; s/^MinorSubsystemVersion[[:space:]]*//p' | paste -s -d .)
    [[ $flat == *'runs on Windows Vista and every later Windows'* && $got == 6.0 ]] ||
        fail "the oldest Windows it names is not the one of hinded.exe's header (subsystem version $got)"
    return $status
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
step "LICENSE.txt is $license, CR LF aside" is_license
step "README.txt is the Windows user's" for_windows_user
step 'hinded.exe is stripped' stripped
step "version resource $version, PE32 console, KERNEL32 and msvcrt only" "$python" "$here/version_resource.py" "$top/hinded.exe" "$version"
step 'a Wine server for the runs' bash "$here/wine_server.sh" start "$wine" "$wineserver"
step 'transcripts under Wine' bash "$here/transcripts.sh" --crlf "$wine" "$top/hinded.exe"
step 'streams under Wine' bash "$here/streams.sh" --crlf "$wine" "$top/hinded.exe"
step "README.txt's example is what hinded.exe writes" readme_example
step "README.txt's file names and numbers are the release's and hinded.exe's" readme_facts
bash "$here/wine_server.sh" stop "$wine" "$wineserver"
finish
