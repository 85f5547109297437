#!/usr/bin/env bash
# man_page_verdicts.sh PAGE VERSION COMMAND...: man_page.sh given PAGE with one
# more paragraph at its end, or with its example made another: each display
# that shows what the program writes must be what it writes after the command
# that gives it input, and one that nothing checks, a table among them, is
# refused, with a line that names the display or table. COMMAND as in
# man_page.sh.
set -u
page=$1 version=$2
shift 2
program=("$@")
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/skip.sh
source "$here/skip.sh"
for tool in mandoc man python3; do
    command -v $tool >/dev/null || skip "$tool is missing (Debian's mandoc, man-db and python3)"
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# expect VERDICT NAME [TEXT]: man_page.sh must pass or fail on PAGE with TEXT
# (printf's %b) as a paragraph at its end; without TEXT, on $work/hinded.1 as
# it is. VERDICT fail-page: the failure is that the page has no checked
# example. Any other failure must name a display or table that begins on the line FROM
# or later: the first line of TEXT, or else the line of the page's own example.
expect() {
    local verdict=${1%-page} name=$2 got=fail from=$example line
    if (($# > 2)); then
        { zcat -f "$page" && echo .PP && printf '%b\n' "$3"; } >"$work/hinded.1"
        from=$(($(zcat -f "$page" | wc -l) + 2))
    fi
    env -u CI bash "$here/man_page.sh" "$work/hinded.1" "$version" "${program[@]}" >"$work/out" 2>&1 && got=pass
    line=$(grep -m 1 '^FAIL' "$work/out")
    if [[ $1 == fail-page && $got == fail && $line != *"the page has no "* ]]; then
        echo "FAIL: $name: man_page.sh's first failure is not that the page has no checked example; its output:"
        sed 's/^/    /' "$work/out"
        failed=1
    elif [[ $1 == fail && $got == fail ]] && ! { [[ $line =~ (display|table|request)\ at\ line\ ([0-9]+) ]] && ((BASH_REMATCH[2] >= from)); }; then
        echo "FAIL: $name: man_page.sh's first failure does not name a display, table or request at line $from or later; its output:"
        sed 's/^/    /' "$work/out"
        failed=1
    elif [[ $got == "$verdict" ]]; then
        echo "ok: $name ($got)"
        [[ -n $line ]] && echo "    $line"
    else
        echo "FAIL: $name: man_page.sh did $got, it should $verdict; its output:"
        sed 's/^/    /' "$work/out"
        failed=1
    fi
}

example=$(zcat -f "$page" | grep -n -m 1 '^\.EX' | cut -d : -f 1)
zcat -f "$page" >"$work/hinded.1"
expect pass "$(basename "$page") as it is"
# Five equal grades, given and written out here by hand, as the page's source has them.
command="\$ printf '5 5 5 5 5\\\\en' | hinded"
equal='Sisesta 1. hinne: Sisesta 2. hinne: Sisesta 3. hinne: Sisesta 4. hinne: Sisesta 5. hinne: Keskmine = 5'
equal+='\n1.\t5\t0\n2.\t5\t0\n3.\t5\t0\n4.\t5\t0\n5.\t5\t0\nMax erinevus = 0'
wrong=${equal/Keskmine = 5/Keskmine = 5.2}
# Its first line, the prompts and the mean, and the rest.
equal_mean=${equal%%\\n*} equal_rows=${equal#*\\n}
# Five grades 0, what hinded writes for input that is no number from the start.
zeros=${equal//\\t5\\t0/\\t0\\t0}
zeros=${zeros/Keskmine = 5/Keskmine = 0}
# A command whose printf makes the input 0 9 8 10 4 of its %d, where its text,
# given as it is, gives five grades 0.
percent="\$ printf '%d 9 8 10 4\\\\en' | hinded"
# A command whose printf, as sh runs it, takes its text's leading - for an
# option, and the report that the text given as it is would have.
dash="\$ printf '-2147483649\\\\en' | hinded"
low=${zeros//\\t0\\t0/\\t-2147483648\\t0}
low=${low/Keskmine = 0/Keskmine = -2.14748e+009}
# A row with a motion by \h'1n', which mandoc's HTML drops.
motion=${equal/3.\\t5\\t0/"3.\\t5\\\\h'1n'\\t0"}
# Input that is no number after a grade, 6, 0, 0, 0, 0.
no_number="\$ printf '6 x\\\\en' | hinded"
no_number+='\nSisesta 1. hinne: Sisesta 2. hinne: Sisesta 3. hinne: Sisesta 4. hinne: Sisesta 5. hinne: Keskmine = 1.2'
no_number+='\n1.\t6\t4.8\n2.\t0\t-1.2\n3.\t0\t-1.2\n4.\t0\t-1.2\n5.\t0\t-1.2\nMax erinevus = 4.8\nMustad lambad on 1\\ \\ '
# Its last line, the black sheep, without the unpaddable blanks that the
# source writes for the two blanks after each.
blanks_lost=${no_number%'\\ \\ '}
while IFS='|' read -r verdict name text; do
    expect "$verdict" "$name" "$text"
done <<CASES
pass|a second example, with its own grades|.EX\n$command\n$equal\n.EE
fail|a second example, its mean wrong|.EX\n$command\n$wrong\n.EE
fail|a second example that stops before its last line|.EX\n$command\n${equal%\\nMax*}\n.EE
fail|a second example that stops after its first line|.EX\n$command\n$equal_mean\n.EE
fail|a second example, in .RS, a blank for a tab|.RS 4\n.EX\n$command\n${equal/3.\\t5\\t0/3. 5 0}\n.EE\n.RE
fail|a second example, without its command|.EX\n$equal\n.EE
fail|a second example, its command another program's|.EX\n${command/hinded/cat}\n$equal\n.EE
pass|a second example, its lines bold, which shows the same text|.EX\n$command\n.B ${equal//\\n/\\n.B }\n.EE
fail|a second example, its lines bold, its mean wrong|.EX\n$command\n.B ${wrong//\\n/\\n.B }\n.EE
pass|a second example, its words bold by font escapes|.EX\n\\\\fB${command}\\\\fR\n${equal//Keskmine/\\\\fBKeskmine\\\\fR}\n.EE
fail|a second example, its words bold by font escapes, its mean wrong|.EX\n$command\n${wrong//Keskmine/\\\\fBKeskmine\\\\fR}\n.EE
pass|a second example, its font set by .ft first, which shows the same text|.EX\n.ft CW\n$command\n$equal\n.ft\n.EE
fail|a second example, its font set by .ft first, its mean wrong|.EX\n.ft CW\n$command\n$wrong\n.ft\n.EE
pass|a second example, with a comment line|.EX\n$command\n.\\\\" the report\n$equal\n.EE
fail|a second example, with a comment line, its mean wrong|.EX\n$command\n.\\\\" the report\n$wrong\n.EE
pass|a second example, of input that is no number|.EX\n$no_number\n.EE
fail|a second example, of input that is no number, a deviation wrong|.EX\n${no_number/2.\\t0\\t-1.2/2.\\t0\\t1.2}\n.EE
fail|a second example, of input that is no number, its black sheep wrong|.EX\n${no_number/lambad on 1/lambad on 2}\n.EE
fail|a second example, of input that is no number, its last blanks lost|.EX\n$blanks_lost\n.EE
fail|a second example, its command with a % in it|.EX\n${command/5 5 5 5 5/5 5 5 5 %d}\n$equal\n.EE
fail|a second example, its command's % making the shell's input other than its text|.EX\n$percent\n$zeros\n.EE
fail|a second example, its command's printf failing on a leading -, the report that of its text|.EX\n$dash\n$low\n.EE
fail|a second example, its command piping hinded on to another program|.EX\n$command | grep Max\n$equal\n.EE
pass|a display of the shell|.nf\n\$ man hinded\n.fi
fail|the report alone in .nf, which nothing checks|.nf\nKeskmine = 5\nMax erinevus = 0\n.fi
fail|the mean alone in .nf, its one word capitalised, which nothing checks|.nf\nKeskmine = 7.8\n.fi
fail|the mean alone in .nf, its word split by \\&, which nothing checks|.nf\nK\\\\&eskmine = 7.6\n.fi
fail|an example in .nf, its mean wrong|.nf\n$command\n$wrong\n.fi
fail|an example in 'nf, its mean wrong|'nf\n$command\n$wrong\n'fi
fail|rows alone in .nf, blanks for tabs, which nothing checks|.nf\n1. 8 0.2\n2. 9 1.2\n.fi
fail|a row alone in .nf, indented, which nothing checks|.nf\n  4.\t10\t2.2\n.fi
fail|a row alone in .nf, roff's \\t for its tabs, which nothing checks|.nf\n4.\\\\t10\\\\t2.2\n.fi
fail|a prompt alone in .nf, without its colon, which nothing checks|.nf\nSisesta 1. hinne\n.fi
fail|a row alone in .nf, a minus sign before its grade, which nothing checks|.nf\n1.\t\\\\(mi8\t0.2\n.fi
fail|the mean alone in .nf, a soft hyphen in its word, which nothing checks|.nf\nKesk\\\\[u00AD]mine = 7.8\n.fi
fail|the largest deviation alone in .nf, a zero-width space in its word, which nothing checks|.nf\nMax eri\\\\[u200B]nevus = 3.8\n.fi
fail|an example, a minus sign for a deviation's, its text another|.EX\n${no_number/2.\\t0\\t-1.2/2.\\t0\\t\\\\\\\\(mi1.2}\n.EE
fail|an example, roff's \\t for its tabs|.EX\n$command\n${equal//\\t/\\\\t}\n.EE
fail|rows of the report in a table, which nothing checks|.TS\nl l l.\n1.\t5\t0\n2.\t5\t0\n.TE
fail|a row of the report in a table, its cells parted by ;, which nothing checks|.TS\ntab(;);\nl l l.\n1.;5;0\n.TE
pass|a table of other text|.TS\nl l.\nA\tB\n.TE
fail|a line of the report in .nf left open, which nothing checks|.nf\n4.\t10\t2.2
fail|a string of the report made by .ds, shown in .nf, which nothing checks|.ds XM Keskmine = 7.6\n.nf\n\\\\*(XM\n.fi
fail|a display in a macro made by .de, which nothing checks|.de XR\n.nf\nKeskmine = 7.6\n.fi\n..\n.XR
fail|the mean in .nf, shown only where a register that the page sets is set|.nr XN 1\n.nf\n.if \\\\n(XN K\\\\&eskmine = 7.6\n.fi
fail|an example, \\h'1n' in a row, which man's groff shows as a blank and mandoc drops|.EX\n$command\n$motion\n.EE
fail|an example, \\l'1n' in a row, which man's groff shows as a line and mandoc drops|.EX\n$command\n${motion/\\\\h/\\\\l}\n.EE
fail|an example whose mean hangs on the output device, which man's groff and mandoc answer apart|.EX\n$command\n.ie '\\\\*[.T]'utf8' ${equal_mean}.2\n.el $equal_mean\n$equal_rows\n.EE
fail|the mean in .nf, its word one only where the page's .ec makes a bar the escape character|.ec |\n.nf\nK|&eskmine = 7.6\n.fi\n.ec
fail|a macro renamed by .rn|.rn EE XE\n.EX\n\$ man hinded\n.XE
fail|an example whose mean hangs on a number register, wrong in the whole page|.nr XN 1\n.EX\n$command\n.ie \\\\n(XN ${equal_mean}.2\n.el $equal_mean\n$equal_rows\n.EE
CASES

# A million, whose mean the program writes 1e+006 wherever the environment
# has no PRINTF_EXPONENT_DIGITS that says otherwise, as in the check's own.
million=${zeros//\\t0\\t0/\\t1000000\\t0}
million=${million/Keskmine = 0/Keskmine = 1e+006}
PRINTF_EXPONENT_DIGITS=2 expect pass 'an example of a million, run with PRINTF_EXPONENT_DIGITS=2' \
    ".EX\n\$ printf '1000000 1000000 1000000 1000000 1000000\\\\en' | hinded\n$million\n.EE"

# The page's own example made another.
zcat -f "$page" | sed 's/Keskmine = 7\.8$/Keskmine = 7.6/' >"$work/hinded.1"
expect fail 'the example, its mean wrong'
zcat -f "$page" | sed 's/^\.EX$/.tr 79\n&/' >"$work/hinded.1"
expect fail 'the example, after a .tr that makes man show another mean'
zcat -f "$page" | sed '/^\.EX$/,/^\.EE$/{/^\$ printf/d}' >"$work/hinded.1"
expect fail 'the example, without its command'
zcat -f "$page" | sed 's/^Mustad lambad on 5\\ \\ $/&4\\ \\ /' >"$work/hinded.1"
expect fail 'the example, a black sheep too many'
zcat -f "$page" | sed 's/^\(Mustad lambad on 5\)\\ \\ $/\1/' >"$work/hinded.1"
expect fail 'the example, its last blanks lost'
zcat -f "$page" | sed '/^\.RS 4$/,/^\.RE$/c\
For the grades 8 9 8 10 4 the report ends with Mustad lambad on 5.' >"$work/hinded.1"
expect fail-page 'the page with its example told in prose'

((failed == 0)) && echo "man_page.sh checks every display that shows what hinded writes"
exit $failed
