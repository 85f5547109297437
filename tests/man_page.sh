#!/usr/bin/env bash
# The man page: mandoc's lint finds nothing in it, man renders it, with the
# version, both man and mandoc give it the header and footer of a program's
# page of its own version, and each of its displays (.EX or .nf, as mandoc's
# parser finds them) that shows what the program writes shows, as mandoc
# renders it alone and as it renders it in the whole page, a command that
# gives it input and then what it writes for that, the command run by sh; at
# least one is; no tbl table shows it; no request makes text of a name or
# other text of text; and, as man renders with groff where the check reads
# mandoc, no condition (.if, .ie, .el, .while) stands in the page and no
# display moves, draws or interpolates by an escape (\h, \l, \n, ...).
# Arguments: PAGE (hinded.1, or hinded.1.gz) VERSION COMMAND..., COMMAND being
# the program or an emulator followed by it.
set -u
# shellcheck source=tests/skip.sh
source "$(dirname "$0")/skip.sh"
# shellcheck source=tests/show_difference.sh
source "$(dirname "$0")/show_difference.sh"
page=$1 version=$2
shift 2
program=("$@")
# The examples are of the program's own number format, which the environment
# would change.
unset PRINTF_EXPONENT_DIGITS
for tool in mandoc man python3; do
    command -v $tool >/dev/null || skip "$tool is missing (Debian's mandoc, man-db and python3)"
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
# Each display is rendered alone, and read in its source, below: a request that
# changes what text shows for other text (.tr, .char), or that makes text of
# a name (a string, a macro), makes a display show what neither its source nor
# it alone shows. The page uses none; one is refused.
zcat -f "$page" | grep -n -E "^[.'][[:space:]]*(tr|trin|trnt|tranf|char|fchar|schar|fschar|ds|ds1|as|as1|de|de1|dei|dei1|am|am1|ami|ami1|rn|als|rm)([[:space:]]|$)" |
    while IFS=: read -r line request; do
        echo "FAIL: the request at line $line of the page's source, $request, would make the page's displays show other text than their source and they alone do: nothing checks what they show"
    done >"$work/requests"
# man renders the page with groff, and the check reads mandoc's rendering: a
# condition (on the output device, a register, a string) can take another
# branch in each, so none is allowed.
zcat -f "$page" | grep -n -E "^[.'][[:space:]]*(if|ie|el|while)([[:space:]\\]|$)" |
    while IFS=: read -r line request; do
        echo "FAIL: the request at line $line of the page's source, $request, makes what the page shows hang on a condition that man's groff and mandoc can answer apart: nothing checks what man shows"
    done >>"$work/requests"
if [[ -s $work/requests ]]; then
    cat "$work/requests"
    failed=1
fi
# The page's displays, each as mandoc's parser delimits it (.EX to .EE, .nf to
# .fi), the number of its first line and of its last, one a line; a display
# left open runs to the page's end.
zcat -f "$page" >"$work/source"
mandoc -Ttree "$page" | awk -v end="$(wc -l <"$work/source")" '
    match($0, /^ *(EX|nf|EE|fi) \(elem\) \*?[0-9]+:/) {
        line = substr($0, RSTART, RLENGTH)
        sub(/^.*\(elem\) \*?/, "", line)
        sub(/:$/, "", line)
        if ($1 == "EX" || $1 == "nf") {
            if (!first) first = line
        } else if (first) {
            print first, line
            first = ""
        }
    }
    END { if (first) print first, end + 1 }' >"$work/displays"
# What a display shows is what mandoc renders of it, in a page of the page's
# title line and that display alone: comments and font changes show nothing,
# and an unpaddable blank (\ ) is a blank. It is read from mandoc's HTML, in
# whose <pre> a tab stays a tab and an unpaddable blank at a line's end stays
# there, where a terminal would show blanks for the one and nothing for the
# other.
# shown HTML...: for each file NAME.html of mandoc's HTML, the text of each
# <pre> of it into NAME.text, each ending with a line end, and into NAME.pre-N
# (N from 1) each alone, and that of each of
# its tbl tables into NAME.table-N (N from 1), a row a line, its cells parted
# by tabs. In one python3, as it is slow to start.
shown() {
    python3 - "$@" <<'PYTHON'
import html.parser
import sys


class Shown(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.depth, self.texts, self.just_opened = 0, [], False
        self.table, self.tables, self.cell = None, [], False

    def handle_starttag(self, tag, attrs):
        self.just_opened = False
        if tag == "pre":
            if self.depth == 0:
                self.texts.append("")
                self.just_opened = True
            self.depth += 1
        elif tag == "table" and ("class", "tbl") in attrs:
            self.table = []
            self.tables.append(self.table)
        elif tag == "tr" and self.table is not None:
            self.table.append([])
        elif tag == "td" and self.table:
            self.table[-1].append("")
            self.cell = True

    def handle_endtag(self, tag):
        self.just_opened = False
        if tag == "pre" and self.depth:
            self.depth -= 1
        elif tag == "td":
            self.cell = False
        elif tag == "table":
            self.table = None

    def handle_data(self, data):
        data = data.replace("\u00a0", " ")
        if self.depth:
            # A line end just after <pre> is not shown, as in a browser.
            if self.just_opened and data.startswith("\n"):
                data = data[1:]
            self.texts[-1] += data
        elif self.cell:
            self.table[-1][-1] += data
        self.just_opened = False


for path in sys.argv[1:]:
    shown = Shown()
    with open(path, encoding="utf-8") as file:
        shown.feed(file.read())
    shown.close()
    name = path.removesuffix(".html")
    with open(name + ".text", "w", encoding="utf-8") as file:
        file.writelines(text if text.endswith("\n") else text + "\n" for text in shown.texts if text)
    for n, text in enumerate(shown.texts, 1):
        with open(f"{name}.pre-{n}", "w", encoding="utf-8") as file:
            file.write(text if text.endswith("\n") or not text else text + "\n")
    for n, table in enumerate(shown.tables, 1):
        with open(f"{name}.table-{n}", "w", encoding="utf-8") as file:
            file.writelines("\t".join(cells) + "\n" for cells in table)
PYTHON
}
# Each display that shows what the program writes, by its text as in
# readme_example.sh, in its source or as it is shown, must show a command that
# gives the program its input, and then what it writes for it: printf of input
# with no quote, no % and no backslash but those of line ends, "\n", piped to
# hinded. The command is run as it is shown, by sh, with hinded the program:
# what the shell's printf does with its text is the input, and it must say
# nothing on standard error.
# seen FILE...: FILE as it is read for the program's text: without the
# characters that show nothing (a soft hyphen, a zero-width space, joiner or
# no-break, a byte order mark), a no-break space as a blank and a minus sign
# as a hyphen-minus, so that none of them hides a word or a number from it.
seen() {
    LC_ALL=C sed -e 's/\xc2\xad\|\xe2\x80\x8b\|\xe2\x80\x8c\|\xe2\x80\x8d\|\xe2\x81\xa0\|\xef\xbb\xbf//g' \
        -e 's/\xc2\xa0/ /g' -e 's/\xe2\x88\x92/-/g' "$@"
}
shows_program='hinne|keskmine|erinevus|lambad|^[[:space:]]*[1-5]\.([[:space:]]|\\t)+[-+]?[0-9]'
command_line="^\\\$ (printf '(([^'\\\\%]|\\\\n)*)' \\| hinded)\$"
# hinded, for the command, runs the program.
mkdir "$work/bin"
{
    printf '#!/bin/sh\nexec'
    for arg in "${program[@]}"; do
        printf " '%s'" "${arg//\'/\'\\\'\'}"
    done
    printf ' "$@"\n'
} >"$work/bin/hinded"
chmod +x "$work/bin/hinded"
title=$(grep -m 1 "^[.']TH" "$work/source")
# Display K's source lines go to $work/display-K, its HTML to display-K.html.
k=0 pages=("$work/page.html")
while read -r first last; do
    k=$((k + 1))
    sed -n "$((first + 1)),$((last - 1))p" "$work/source" >"$work/display-$k"
    { echo "$title" && sed -n "$first,${last}p" "$work/source"; } | mandoc -Thtml -Ofragment >"$work/display-$k.html"
    pages+=("$work/display-$k.html")
done <"$work/displays"
mandoc -Thtml -Ofragment "$page" >"$work/page.html"
# For the same reason no display moves, draws or interpolates by an escape
# (\h, \v, \l, \L, \D, \o, \z, \x, \k, \b, \w, \X, a register's \n or a
# string's \*): mandoc's HTML drops what groff shows of \h'1n' or \l'1n'.
k=0
while read -r first last; do
    k=$((k + 1))
    grep -n -E '(^|[^\\])(\\\\)*\\[hvlLDozxkbwXn*]' "$work/display-$k" | cut -d : -f 1 |
        while read -r line; do
            echo "FAIL: the display at line $first of the page's source moves, draws or interpolates by an escape at line $((first + line)), which man's groff renders otherwise than mandoc: nothing checks what man shows"
        done >"$work/escapes"
    if [[ -s $work/escapes ]]; then
        cat "$work/escapes"
        failed=1
    fi
done <"$work/displays"
shown "${pages[@]}"
checked=0 k=0
while read -r first last; do
    k=$((k + 1))
    text=$work/display-$k.text
    seen "$work/display-$k" "$text" | grep -q -i -E "$shows_program" || continue
    label="the display at line $first of the page's source"
    if [[ ! $(head -n 1 "$text") =~ $command_line ]]; then
        echo "FAIL: $label shows what hinded writes, but not after a command that gives it input, \$ printf 'INPUT' | hinded: nothing checks it; mandoc shows:"
        head -n 3 "$text" | cat -A | sed 's/^/  /'
        failed=1
        continue
    fi
    PATH=$work/bin:$PATH sh -c "${BASH_REMATCH[1]}" >"$work/written" 2>"$work/errors"
    status=$?
    if ((status != 0)) || [[ -s $work/errors ]]; then
        echo "FAIL: $label: its command, as sh runs it, must end with status 0 and write nothing on standard error; status $status, and:"
        sed 's/^/  /' "$work/errors"
        failed=1
    fi
    tail -n +2 "$text" >"$work/output"
    if cmp -s "$work/output" "$work/written"; then
        checked=$((checked + 1))
    else
        echo "FAIL: the output in $label, as mandoc shows it, is not what hinded writes:"
        show_difference "$work/output" "$work/written" "the page's example" "what hinded writes" | sed 's/^/  /'
        failed=1
    fi
done <"$work/displays"
# Each display is as the whole page shows it what it is alone, where it shows
# what the program writes: the page's <pre> are its displays, in order.
pres=("$work"/page.pre-*)
[[ -e ${pres[0]} ]] || pres=()
if ((${#pres[@]} != $(wc -l <"$work/displays"))); then
    echo "FAIL: mandoc's HTML of the page has ${#pres[@]} <pre>, its parse tree $(wc -l <"$work/displays") displays: which is which is not known"
    failed=1
else
    k=0
    while read -r first last; do
        k=$((k + 1))
        seen "$work/page.pre-$k" "$work/display-$k.text" | grep -q -i -E "$shows_program" || continue
        cmp -s "$work/page.pre-$k" "$work/display-$k.text" && continue
        echo "FAIL: the display at line $first of the page's source shows in the whole page other text than alone, which is what is checked:"
        show_difference "$work/page.pre-$k" "$work/display-$k.text" "in the page" "alone" | sed 's/^/  /'
        failed=1
    done <"$work/displays"
fi
# A tbl table sets the program's text in columns, which are not its lines:
# one that shows it is refused, as nothing checks it. The tables of mandoc's
# HTML of the page are those of its parse tree, in order, each named by the
# line of its first row.
mandoc -Ttree "$page" | awk '/ \(tbl options\) / { sub(/:.*/, "", $NF); print $NF }' >"$work/tables"
tables=("$work"/page.table-*)
[[ -e ${tables[0]} ]] || tables=()
if ((${#tables[@]} != $(wc -l <"$work/tables"))); then
    echo "FAIL: mandoc's HTML of the page has ${#tables[@]} tables, its parse tree $(wc -l <"$work/tables"): which is which is not known"
    failed=1
else
    n=0
    while read -r line; do
        n=$((n + 1))
        seen "$work/page.table-$n" | grep -q -i -E "$shows_program" || continue
        echo "FAIL: the table at line $line of the page's source shows what hinded writes, but in a table's columns, not as its lines: nothing checks it; mandoc shows:"
        head -n 3 "$work/page.table-$n" | cat -A | sed 's/^/  /'
        failed=1
    done <"$work/tables"
fi
if ((checked == 0)); then
    echo "FAIL: the page has no example of what hinded writes that is checked"
    failed=1
fi

((failed == 0)) && echo "$page: lint clean, renders, version $version, header and footer, example exact"
exit $failed
