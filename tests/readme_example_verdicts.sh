#!/usr/bin/env bash
# readme_example_verdicts.sh README COMMAND...: readme_example.sh given README
# with one more block in "How it behaves", or with a block made another: a
# block that shows what the program writes must be what it writes, and one
# that nothing can check is refused. COMMAND as in common.sh.
set -u
readme=$1
shift
prog=("$@")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# expect VERDICT NAME [TEXT]: readme_example.sh must pass or fail on README
# with TEXT (printf's %b) as a paragraph of its own after its line on the exit
# status; without TEXT, on $work/README.md as it is.
expect() {
    local verdict=$1 name=$2 got=fail
    if (($# > 2)); then
        printf '%b\n' "$3" >"$work/text"
        awk -v text="$work/text" '{ print } /^\*\*Exit status\*\*/ { print ""; while ((getline line <text) > 0) print line }' \
            "$readme" >"$work/README.md"
    fi
    env -u CI bash "$here/readme_example.sh" "$work/README.md" "${prog[@]}" >"$work/out" 2>&1 && got=pass
    if [[ $got == "$verdict" ]]; then
        echo "ok: $name ($got)"
        grep -m 1 '^FAIL' "$work/out" | sed 's/^/    /'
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
prompts='Sisesta 1. hinne: Sisesta 2. hinne: Sisesta 3. hinne: Sisesta 4. hinne: Sisesta 5. hinne: '
while IFS='|' read -r verdict name text; do
    expect "$verdict" "$name" "$text"
done <<EOF
pass|a second dialogue, with its own grades|\`\`\`\n$equal\n\`\`\`
fail|a second dialogue, its mean wrong|\`\`\`\n${equal/Keskmine = 5/Keskmine = 5.2}\n\`\`\`
fail|a second dialogue, a blank for a tab|\`\`\`\n${equal/3.\\t5\\t0/3. 5 0}\n\`\`\`
fail|a second dialogue, fenced with ~~~|~~~\n${equal/Max erinevus = 0/Max erinevus = 1}\n~~~
fail|a second dialogue, fenced with a language|\`\`\`text\n${equal/Max erinevus = 0/Max erinevus = 1}\n\`\`\`
fail|a second dialogue, indented|    ${equal//\\n/\\n    }
fail|the report alone, which nothing checks|\`\`\`\nKeskmine = 7.8\nMax erinevus = 3.8\n\`\`\`
fail|a line of the report alone, which nothing checks|\`\`\`\n4.\t10\t2.2\n\`\`\`
fail|the black sheep alone, which nothing checks|\`\`\`\nMustad lambad on 5  \n\`\`\`
pass|the grades from a file, again|\`\`\`\n${prompts}Keskmine = 7.8\n\`\`\`
pass|the grades from a file, two lines|\`\`\`\n${prompts}Keskmine = 7.8\n1.\t8\t0.2\n\`\`\`
fail|the grades from a file, the mean wrong|\`\`\`\n${prompts}Keskmine = 7.6\n\`\`\`
pass|a block of the shell|\`\`\`sh\nbuild/default/hinded < grades.txt\n\`\`\`
EOF
# The block under "**Input.**" made another kind: it is no longer checked as
# what the program writes from a file.
sed '/^\*\*Input\.\*\*/,/^```$/{/^```$/{n;s/^Sisesta 1\. hinne: Sisesta 2\. hinne: .*/Keskmine = 7.8/}}' "$readme" >"$work/README.md"
cmp -s "$readme" "$work/README.md" || expect fail 'the block under **Input.** the mean alone'
grep -v '^Sisesta 1\. hinne: Sisesta 2\. hinne: ' "$readme" >"$work/README.md"
expect fail 'the block under **Input.** empty'

((failed == 0)) && echo "readme_example.sh checks every block that shows what hinded writes"
exit $failed
