#!/usr/bin/env bash
# The man page: mandoc's lint finds nothing in it, man renders it, with the
# version, both man and mandoc give it the header and footer of a program's
# page of its own version, and its example is what the program writes. Arguments: PAGE (hinded.1,
# or hinded.1.gz) VERSION COMMAND..., COMMAND being the program or an emulator
# followed by it.
set -u
# shellcheck source=tests/skip.sh
source "$(dirname "$0")/skip.sh"
# shellcheck source=tests/show_difference.sh
source "$(dirname "$0")/show_difference.sh"
page=$1 version=$2
shift 2
program=("$@")
for tool in mandoc man; do
    command -v $tool >/dev/null || skip "$tool is missing (Debian's mandoc and man-db)"
done
failed=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

lint=$(mandoc -Tlint "$page" 2>&1)
if [[ $? != 0 || -n $lint ]]; then
    echo "FAIL: mandoc -Tlint reports:"
    echo "$lint"
    failed=1
fi

# Wide enough that no line of the text is broken.
rendered=$(MANWIDTH=1000 man -l "$page" 2>"$work/warnings")
status=$?
warnings=$(<"$work/warnings")
if [[ $status != 0 || -n $warnings ]]; then
    echo "FAIL: man -l: status $status"
    echo "$warnings"
    failed=1
fi
for text in 'five grades, their mean' 'This manual describes hinded '"$version"'.' PRINTF_EXPONENT_DIGITS 'Mustad lambad on 5'; do
    if [[ $rendered != *"$text"* ]]; then
        echo "FAIL: the rendered page lacks '$text'"
        failed=1
    fi
done
# The header names the page and its section, the footer the program and version
# (man-db's groff would write "BSD General Commands Manual" for some macro sets).
header="HINDED(1) General Commands Manual HINDED(1)"
footer="hinded $version "
for renderer in man mandoc; do
    case $renderer in
    man) lines=$(MANWIDTH=80 man -l "$page" 2>/dev/null) ;;
    mandoc) lines=$(mandoc -Tascii "$page" | col -bx) ;;
    esac
    lines=$(grep -v '^ *$' <<<"$lines" | tr -s ' ')
    if [[ $(head -n 1 <<<"$lines") != "$header" ]]; then
        echo "FAIL: $renderer's header is not '$header': $(head -n 1 <<<"$lines")"
        failed=1
    fi
    if [[ $(tail -n 1 <<<"$lines") != "$footer"*" HINDED(1)" ]]; then
        echo "FAIL: $renderer's footer does not begin with '$footer': $(tail -n 1 <<<"$lines")"
        failed=1
    fi
done
# The example's command, and the output that follows it in the page's source,
# in files: a bash variable cannot hold a NUL, and $( ) drops the line ends at
# the end.
zcat -f "$page" | sed -n '/^\.EX/,/^\.EE/p' | sed '1d;$d' >"$work/example"
command=$(head -n 1 "$work/example")
if [[ $command != "\$ printf '8 9 8 10 4\\en' | hinded" ]]; then
    echo "FAIL: the example's command is now: $command"
    failed=1
fi
tail -n +2 "$work/example" | sed 's/\\ / /g' >"$work/shown"
printf '8 9 8 10 4\n' | "${program[@]}" >"$work/written"
status=$?
if ((status != 0)); then
    echo "FAIL: the example's run of hinded ends with status $status"
    failed=1
fi
if ! cmp -s "$work/shown" "$work/written"; then
    echo "FAIL: the example's output is not what hinded writes:"
    show_difference "$work/shown" "$work/written" "the page's example" "what hinded writes" | sed 's/^/  /'
    failed=1
fi

((failed == 0)) && echo "$page: lint clean, renders, version $version, header and footer, example exact"
exit $failed
