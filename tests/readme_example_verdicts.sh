#!/usr/bin/env bash
# readme_example_verdicts.sh README COMMAND...: readme_example.sh given README
# with one more block in "How it behaves", or with a block made another: a
# block that shows what the program writes must be what it writes, and one
# that nothing can check is refused, wherever the block stands, and with a
# line that names it. COMMAND as in common.sh.
set -u
readme=$1
shift
prog=("$@")
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/skip.sh
source "$here/skip.sh"
for tool in cmark-gfm python3; do
    command -v $tool >/dev/null || skip "$tool is missing (Debian's $tool)"
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# expect VERDICT NAME [TEXT]: readme_example.sh must pass or fail on README
# with TEXT (printf's %b) as a paragraph of its own after its line on the exit
# status; without TEXT, on $work/README.md as it is. VERDICT is pass, or fail
# followed by where the block stands (as ", in a list item"), which its first
# line of failure must name, with a line of TEXT.
expect() {
    local verdict=${1%%,*} place=${1#fail} name=$2 got=fail first=0 last=0 line
    if (($# > 2)); then
        printf '%b\n' "$3" >"$work/text"
        awk -v text="$work/text" '{ print } /^\*\*Exit status\*\*/ { print ""; while ((getline line <text) > 0) print line }' \
            "$readme" >"$work/README.md"
        first=$(($(grep -n -m 1 '^\*\*Exit status\*\*' "$readme" | cut -d : -f 1) + 2))
        last=$((first + $(wc -l <"$work/text") - 1))
    fi
    env -u CI bash "$here/readme_example.sh" "$work/README.md" "${prog[@]}" >"$work/out" 2>&1 && got=pass
    line=$(grep -m 1 '^FAIL' "$work/out")
    if [[ $verdict == fail && $got == fail ]] && ((first > 0)) &&
        ! { [[ $line =~ \ at\ line\ ([0-9]+)(.*)\ (is|shows)\  ]] && [[ ${BASH_REMATCH[2]} == "$place" ]] &&
            ((BASH_REMATCH[1] >= first && BASH_REMATCH[1] <= last)); }; then
        echo "FAIL: $name: readme_example.sh's first failure does not name the block at lines $first to $last$place; its output:"
        sed 's/^/    /' "$work/out"
        failed=1
    elif [[ $got == "$verdict" ]]; then
        echo "ok: $name ($got)"
        [[ -n $line ]] && echo "    $line"
    else
        echo "FAIL: $name: readme_example.sh did $got, it should $verdict; its output:"
        sed 's/^/    /' "$work/out"
        failed=1
    fi
}

cp "$readme" "$work/README.md"
expect pass "$(basename "$readme") as it is"
# Five equal grades, whose report is written out here by hand.
equal='Sisesta 1. hinne: 5\nSisesta 2. hinne: 5\nSisesta 3. hinne: 5\nSisesta 4. hinne: 5\nSisesta 5. hinne: 5'
equal+='\nKeskmine = 5\n1.\t5\t0\n2.\t5\t0\n3.\t5\t0\n4.\t5\t0\n5.\t5\t0\nMax erinevus = 0'
# The same, its mean wrong.
wrong=${equal/Keskmine = 5/Keskmine = 5.2}
# The grades 1 to 5, whose report ends with two black sheep, each followed by
# two blanks.
sheep='Sisesta 1. hinne: 1\nSisesta 2. hinne: 2\nSisesta 3. hinne: 3\nSisesta 4. hinne: 4\nSisesta 5. hinne: 5'
sheep+='\nKeskmine = 3\n1.\t1\t-2\n2.\t2\t-1\n3.\t3\t0\n4.\t4\t1\n5.\t5\t2\nMax erinevus = 2\nMustad lambad on 1  5  '
prompts='Sisesta 1. hinne: Sisesta 2. hinne: Sisesta 3. hinne: Sisesta 4. hinne: Sisesta 5. hinne: '
# A grade above the 32-bit range: the program reads no more, and writes the
# later prompts at once, each grade the bound.
bound='Sisesta 1. hinne: 2147483648\nSisesta 2. hinne: Sisesta 3. hinne: Sisesta 4. hinne: Sisesta 5. hinne: '
bound+='Keskmine = 2.14748e+009\n1.\t2147483647\t-1\n2.\t2147483647\t-1\n3.\t2147483647\t-1\n4.\t2147483647\t-1'
bound+='\n5.\t2147483647\t-1\nMax erinevus = 1\nMustad lambad on 1  2  3  4  5  '
# The same report after later grades that the block shows typed, each after
# its prompt, though the program waits for none of them.
bound_typed=${bound/Sisesta 2. hinne: Sisesta 3. hinne: Sisesta 4. hinne: Sisesta 5. hinne: /}
bound_typed=${bound_typed/\\nKeskmine/\\nSisesta 2. hinne: 1\\nSisesta 3. hinne: 1\\nSisesta 4. hinne: 1\\nSisesta 5. hinne: 1\\nKeskmine}
# 7.5: the grade 7, and then 0, as the full stop is no number.
fraction='Sisesta 1. hinne: 7.5\nSisesta 2. hinne: Sisesta 3. hinne: Sisesta 4. hinne: Sisesta 5. hinne: Keskmine = 1.4'
fraction+='\n1.\t7\t5.6\n2.\t0\t-1.4\n3.\t0\t-1.4\n4.\t0\t-1.4\n5.\t0\t-1.4\nMax erinevus = 5.6\nMustad lambad on 1  '
# The five grades typed on one line, after the first prompt.
one_line=${sheep/1\\nSisesta 2. hinne: 2\\nSisesta 3. hinne: 3\\nSisesta 4. hinne: 4\\nSisesta 5. hinne: 5\\n/1 2 3 4 5\\nSisesta 2. hinne: Sisesta 3. hinne: Sisesta 4. hinne: Sisesta 5. hinne: }
while IFS='|' read -r verdict name text; do
    expect "$verdict" "$name" "$text"
done <<EOF
pass|a second dialogue, with its own grades|\`\`\`\n$equal\n\`\`\`
fail|a second dialogue, its mean wrong|\`\`\`\n$wrong\n\`\`\`
pass|a second dialogue with black sheep|\`\`\`\n$sheep\n\`\`\`
fail|a second dialogue, a black sheep wrong|\`\`\`\n${sheep/on 1  5  /on 1  4  }\n\`\`\`
fail|a second dialogue, its last blanks lost|\`\`\`\n${sheep/on 1  5  /on 1  5}\n\`\`\`
fail|a second dialogue, a blank for a tab|\`\`\`\n${equal/3.\\t5\\t0/3. 5 0}\n\`\`\`
fail|a second dialogue, grades typed after a grade out of range, for which hinded waits no more|\`\`\`\n$bound_typed\n\`\`\`
pass|a second dialogue of a grade out of range, the later prompts at once|\`\`\`\n$bound\n\`\`\`
pass|a second dialogue of 7.5, the later prompts at once|\`\`\`\n$fraction\n\`\`\`
pass|a second dialogue, the five grades typed on one line|\`\`\`\n$one_line\n\`\`\`
fail|a second dialogue that stops before its last line|\`\`\`\n${sheep%\\nMustad*}\n\`\`\`
fail|a second dialogue that stops before its report|\`\`\`\n${equal%%\\nKeskmine*}\n\`\`\`
fail|a second dialogue that stops before its fifth grade|\`\`\`\n${equal%%\\nSisesta 5*}\n\`\`\`
pass|a second dialogue after the command that starts it|\`\`\`\n\$ build/default/hinded\n$equal\n\`\`\`
fail|a second dialogue after the command that starts it, its mean wrong|\`\`\`\n\$ build/default/hinded\n$wrong\n\`\`\`
fail|a second dialogue after a command that gives hinded a file|\`\`\`\n\$ build/default/hinded < grades.txt\n$equal\n\`\`\`
fail|a second dialogue, fenced with ~~~|~~~\n${equal/Max erinevus = 0/Max erinevus = 1}\n~~~
fail|a second dialogue, fenced with a language|\`\`\`text\n${equal/Max erinevus = 0/Max erinevus = 1}\n\`\`\`
pass|a second dialogue, indented, checked as a fenced one is|    ${equal//\\n/\\n    }
fail|a second dialogue, indented, its mean wrong|    ${wrong//\\n/\\n    }
fail|a second dialogue, fenced with four backticks|\`\`\`\`\n$wrong\n\`\`\`\`
fail|a second dialogue, its fence indented by three blanks|   \`\`\`\n   ${wrong//\\n/\\n   }\n   \`\`\`
pass|a second dialogue in a list item|- Five equal grades:\n\n  \`\`\`\n  ${equal//\\n/\\n  }\n  \`\`\`
fail, in a list item|a second dialogue in a list item, its mean wrong|- Five equal grades:\n\n  \`\`\`\n  ${wrong//\\n/\\n  }\n  \`\`\`
fail, in a block quote|a second dialogue in a block quote, its mean wrong|> \`\`\`\n> ${wrong//\\n/\\n> }\n> \`\`\`
fail, in a block quote in a list item|a second dialogue in a block quote in a list item, its mean wrong|- > \`\`\`\n  > ${wrong//\\n/\\n  > }\n  > \`\`\`
fail, in a task list item|a second dialogue in a task list item, its mean wrong|- [x] Five equal grades:\n\n  \`\`\`\n  ${wrong//\\n/\\n  }\n  \`\`\`
pass|a second dialogue in a footnote|Five equal grades.[^9]\n\n[^9]: Their report:\n\n    \`\`\`\n    ${equal//\\n/\\n    }\n    \`\`\`
fail, in a footnote|a second dialogue in a footnote, its mean wrong|Five equal grades.[^9]\n\n[^9]: Their report:\n    \`\`\`\n    ${wrong//\\n/\\n    }\n    \`\`\`
pass|a second dialogue in HTML's <pre>|<pre>\n$equal\n</pre>
fail|a second dialogue in HTML's <pre>, its mean wrong|<pre>\n$wrong\n</pre>
pass|a second dialogue in HTML's <pre>, its lines parted by <br>|<pre>${equal//\\n/<br>}</pre>
fail|a second dialogue in HTML's <pre>, its lines parted by <br>, its mean wrong|<pre>${wrong//\\n/<br>}</pre>
fail|the grades from a file in HTML's <pre> in <details>, its last line after a blank line, the end of the HTML block|<details><summary>From a file</summary>\n<pre>\n${prompts}Keskmine = 7.8\n\nMax erinevus = 3.9\n</pre></details>
pass|the grades from a file in HTML's <pre> in <details>, all after a blank line, the end of the HTML block|<details><summary>From a file</summary>\n<pre>\n\n${prompts}Keskmine = 7.8\n</pre></details>
pass|the grades from a file in HTML's <pre>, its second line in a <div>, which starts a line|<pre>${prompts}Keskmine = 7.8<div>1.\t8\t0.2</div></pre>
fail|the mean alone in HTML's <pre>, its first letter a character reference|<pre>&#75;eskmine = 7.8\n</pre>
fail|the report alone in HTML's <pre>, its words in tags|<pre><b>Keskmine</b> = 5\n</pre>
fail, in a table cell|the report alone in HTML's <pre> in a table cell|| Grades | Report |\n|---|---|\n| 5 5 5 5 5 | <pre>Keskmine = 5</pre> |
fail|the report alone, which nothing checks|\`\`\`\nKeskmine = 7.8\nMax erinevus = 3.8\n\`\`\`
fail|a line of the report alone, which nothing checks|\`\`\`\n4.\t10\t2.2\n\`\`\`
fail|the black sheep alone, which nothing checks|\`\`\`\nMustad lambad on 5  \n\`\`\`
fail|rows alone, blanks for tabs, which nothing checks|\`\`\`\n1. 8 0.2\n2. 9 1.2\n\`\`\`
fail|a row alone, indented, which nothing checks|\`\`\`\n  4.\t10\t2.2\n\`\`\`
fail|a prompt alone, without its colon, which nothing checks|\`\`\`\nSisesta 1. hinne\n\`\`\`
fail|the mean alone, in small letters, which nothing checks|\`\`\`\nkeskmine = 7.8\n\`\`\`
fail|a row alone, a minus sign before its grade, which nothing checks|\`\`\`\n1.\t\u22128\t0.2\n\`\`\`
fail|a row alone, no-break spaces for tabs, which nothing checks|\`\`\`\n1.\u00a08\u00a00.2\n\`\`\`
fail|the mean alone, a soft hyphen in its word, which nothing checks|\`\`\`\nKesk\u00admine = 7.8\n\`\`\`
fail|the largest deviation alone, a zero-width space in its word, which nothing checks|\`\`\`\nMax eri\u200bnevus = 3.8\n\`\`\`
fail|a second dialogue, a minus sign for a deviation's, its bytes another|\`\`\`\n${sheep/-2/\u22122}\n\`\`\`
pass|the report's words in code spans of prose|The report begins with \`Keskmine = 7.8\` and ends with \`Mustad lambad on 5\`.
fail|the report in <samp> runs joined by <br>, which nothing checks|<samp>Keskmine = 5.2</samp><br><samp>Max erinevus = 0</samp>
fail|the report in <kbd> runs in an HTML block, joined by <br>, which nothing checks|<p><kbd>Keskmine = 5.2</kbd><br>\n<kbd>Max erinevus = 0</kbd></p>
fail|the report in code spans of prose, parted by hard line breaks, which nothing checks|The report:  \n\`Keskmine = 5.2\`  \n\`Max erinevus = 0\`
fail, in a list item|a row in prose in a list item, after a hard line break, which nothing checks|- The fourth row:  \n  4. 5 0
pass|a phrase of the report in a code span of prose, a hard line break after it|The mean's line begins with \`Keskmine = \`,  \nthen the mean.
fail|the mean as a heading, which nothing checks|### Keskmine = 7.8
fail|the largest deviation as a heading, which nothing checks|### Max erinevus = 3.9
fail|the black sheep as a heading, which nothing checks|### Mustad lambad on 4
fail|a prompt and a grade as a heading, which nothing checks|### Sisesta 1. hinne: 9
fail|the mean as an image's alt text, which nothing checks|![Keskmine = 7.8](report.png)
fail|the mean as a link's title, which nothing checks|[The report](#how-it-behaves "Keskmine = 7.8")
pass|the grades from a file, again|\`\`\`\n${prompts}Keskmine = 7.8\n\`\`\`
pass|the grades from a file, two lines|\`\`\`\n${prompts}Keskmine = 7.8\n1.\t8\t0.2\n\`\`\`
fail|the grades from a file, the mean wrong|\`\`\`\n${prompts}Keskmine = 7.6\n\`\`\`
fail|the grades from a file, two lines, the second wrong|\`\`\`\n${prompts}Keskmine = 7.8\n1.\t8\t0.3\n\`\`\`
fail|rows of the report in a table, which nothing checks|| Position | Grade | Deviation |\n|---|---|---|\n| 5. | 4 | -3.8 |
fail|rows of the report in an HTML table, which nothing checks|<table>\n<tr><td>5.</td><td>4</td><td>-3.8</td></tr>\n</table>
fail|the mean in a table's cell, which nothing checks|| Line | Example |\n|---|---|\n| the mean | Keskmine = 7.8 |
fail|a row of the report in a table from its second cell on, which nothing checks|| Where | Position | Grade | Deviation |\n|---|---|---|---|\n| the fifth row | 5. | 4 | -3.8 |
pass|a table of the program's words, a glossary|| Estonian | English |\n|---|---|\n| hinne | grade |\n| keskmine | mean |
pass|a table of other text|| Preset | What it builds |\n|---|---|\n| default | the program |
pass|a block of the shell|\`\`\`sh\nbuild/default/hinded < grades.txt\n\`\`\`
EOF
# The first block's last line made another: its black sheep, its blanks.
sed 's/^Mustad lambad on 5  $/Mustad lambad on 4  /' "$readme" >"$work/README.md"
expect fail "the first block, its black sheep wrong"
sed 's/^\(Mustad lambad on 5\)  $/\1/' "$readme" >"$work/README.md"
expect fail "the first block, its last blanks lost"
sed '/^Mustad lambad on 5  $/d' "$readme" >"$work/README.md"
expect fail "the first block, which stops before its last line"
# The block under "**Input.**" made another kind: it is no longer checked as
# what the program writes from a file.
sed '/^\*\*Input\.\*\*/,/^```$/{/^```$/{n;s/^Sisesta 1\. hinne: Sisesta 2\. hinne: .*/Keskmine = 7.8/}}' "$readme" >"$work/README.md"
cmp -s "$readme" "$work/README.md" || expect fail 'the block under **Input.** the mean alone'
grep -v '^Sisesta 1\. hinne: Sisesta 2\. hinne: ' "$readme" >"$work/README.md"
expect fail 'the block under **Input.** empty'

((failed == 0)) && echo "readme_example.sh checks every block that shows what hinded writes"
exit $failed
