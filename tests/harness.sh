#!/usr/bin/env bash
# The shared machinery of the tests, given cases that must fail: the helpers of
# common.sh, each failing case through each of them, must make the test that
# uses them fail; a skip must be reported as one, and under CI=true as a
# failure; nested_suite.sh must fail on a tree whose test fails or that has no
# tests, and report skipped, with the reason, a tree whose test skipped. This
# test keeps its own count, not common.sh's. Arguments: CMAKE CTEST.
set -u
cmake=$1 ctest=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
# The skips below are the cases', not this test's.
unset HINDED_SKIP_REASON

# expect VERDICT NAME COMMAND...: COMMAND must pass (exit 0), fail (exit with
# another status than 0 and 77) or skip (77); its output goes to $work/out.
expect() {
    local verdict=$1 name=$2 got
    shift 2
    "$@" >"$work/out" 2>&1
    case $? in
    0) got=pass ;;
    77) got=skip ;;
    *) got=fail ;;
    esac
    if [[ $got == "$verdict" ]]; then
        echo "ok: $name ($got)"
    else
        echo "FAIL: $name: it did $got, it should $verdict; its output:"
        sed 's/^/    /' "$work/out"
        failed=1
    fi
}
# script [COMMON-ARGS...] -- BODY: a whole-program test that sources common.sh
# with COMMON-ARGS, then runs BODY.
script() {
    local args=()
    while [[ $1 != -- ]]; do
        args+=("$1")
        shift
    done
    env -u CI bash -c "source '$here/common.sh' \"\$@\"; $2" script "${args[@]}"
}

printf 'a\n' >"$work/lf"
printf 'b\n' >"$work/other"
expect pass 'check: a pass passes' script cat -- 'check one 0; finish'
expect fail 'check: a failure fails' script cat -- 'check one 1; finish'
expect fail 'check: a failure then a pass fails' script cat -- 'check one 1; check two 0; finish'
expect pass 'same_bytes: the same bytes pass' script cat -- "same_bytes one $work/lf $work/lf; finish"
expect fail 'same_bytes: other bytes fail' script cat -- "same_bytes one $work/lf $work/other; finish"
# A failing same_bytes shows both files as text: the line of the first
# difference, and a unified diff in which tabs (^I), CRs (^M) and line ends ($)
# are seen. Each case: what it is, the actual bytes (printf's %b) against the
# expected report, and lines that the case's output must hold, indented as
# same_bytes indents them.
# shows NAME LINE: the output of the last case holds LINE.
shows() {
    grep -q -x -F -e "    $2" "$work/out" && return
    echo "FAIL: $1: no line '    $2' in its output:"
    sed 's/^/    /' "$work/out"
    failed=1
}
# shown NAME EXPECTED ACTUAL LINES...: same_bytes, given EXPECTED and ACTUAL
# (printf's %b), must fail, and its output must hold each of LINES.
shown() {
    local name="same_bytes shows: $1" line
    printf '%b' "$2" >"$work/expected"
    printf '%b' "$3" >"$work/actual"
    expect fail "$name" script cat -- "same_bytes one $work/expected $work/actual; finish"
    for line in "${@:4}"; do
        shows "$name" "$line"
    done
}
report='Keskmine = 3\n1.\t5\t2\n2.\t4\t1\n'
shown_report=(
    'a CR before a line end|Keskmine = 3\r\n1.\t5\t2\n2.\t4\t1\n|first difference: line 1, byte 13 of the line|--- expected|+++ actual|-Keskmine = 3$|+Keskmine = 3^M$| 1.^I5^I2$'
    'a byte fewer in the first line, the later lines alike|Keskmine: 3\n1.\t5\t2\n2.\t4\t1\n|first difference: line 1, byte 9 of the line|-Keskmine = 3$|+Keskmine: 3$| 2.^I4^I1$'
    'a tab made a blank in the last line|Keskmine = 3\n1.\t5\t2\n2.\t4 1\n|first difference: line 3, byte 5 of the line|-2.^I4^I1$|+2.^I4 1$'
    'tabs expanded to the tab stops|Keskmine = 3\n1.      5       2\n2.\t4\t1\n|first difference: line 2, byte 3 of the line|-1.^I5^I2$|+1.      5       2$'
    'the last line missing|Keskmine = 3\n1.\t5\t2\n|first difference: line 3, byte 1 of the line|-2.^I4^I1$'
    'the last line end missing|Keskmine = 3\n1.\t5\t2\n2.\t4\t1|first difference: line 3, byte 7 of the line|-2.^I4^I1$|+2.^I4^I1<no line end>'
    'an extra empty line|Keskmine = 3\n1.\t5\t2\n2.\t4\t1\n\n|first difference: line 4, byte 1 of the line|+$'
    'a NUL before a line end|Keskmine = 3\0000\n1.\t5\t2\n2.\t4\t1\n|first difference: line 1, byte 13 of the line|+Keskmine = 3^@$'
    'nothing at all||first difference: line 1, byte 1 of the line|-Keskmine = 3$'
)
for case in "${shown_report[@]}"; do
    IFS='|' read -r -a fields <<<"$case"
    shown "${fields[0]}" "$report" "${fields[1]}" "${fields[@]:2}"
done
# Blanks that only their number tells apart, and blanks at the end of a last
# line that has no line end, as a prompt is.
shown 'a blank fewer after each black sheep' 'Max erinevus = 2\nMustad lambad on 1  5  \n' \
    'Max erinevus = 2\nMustad lambad on 1 5 \n' 'first difference: line 2, byte 20 of the line' \
    '-Mustad lambad on 1  5  $' '+Mustad lambad on 1 5 $'
shown 'the blank after a prompt lost' 'Sisesta 1. hinne: ' 'Sisesta 1. hinne:' \
    'first difference: line 1, byte 18 of the line' '-Sisesta 1. hinne: <no line end>' '+Sisesta 1. hinne:<no line end>'
# Two differences far apart in a file of some KiB, as big as no report is but
# small enough to be diffed whole: both are shown.
for i in $(seq 400); do printf 'Sisesta %d. hinne: %d\n' "$i" "$i"; done >"$work/long"
sed 's/^Sisesta 10\. hinne: 10$/Sisesta 10. hinne: 1/; s/^Sisesta 390\. hinne: 390$/Sisesta 390. hinne: 39/' \
    "$work/long" >"$work/long_actual"
expect fail 'same_bytes shows: two differences in some KiB' script cat -- "same_bytes one $work/long $work/long_actual; finish"
for line in 'first difference: line 10, byte 21 of the line' '-Sisesta 10. hinne: 10$' '+Sisesta 10. hinne: 1$' \
    '-Sisesta 390. hinne: 390$' '+Sisesta 390. hinne: 39$'; do
    shows 'same_bytes shows: two differences in some KiB' "$line"
done
# A line of megabytes, as a program that echoed huge input would write, is not
# diffed whole: only the lines around the first difference, each long one cut
# to 200 bytes around that byte, and what is cut said.
printf '%b' "$report" >"$work/report"
{
    printf 'Keskmine = 3\n'
    head -c 2000000 /dev/zero | tr '\0' 7
    printf '\n2.\t4\t1\n'
} >"$work/actual"
expect fail 'same_bytes shows: a line of 2 MB' script cat -- "same_bytes one $work/report $work/actual; finish"
shows 'same_bytes shows: a line of 2 MB' 'first difference: line 2, byte 1 of the line'
shows 'same_bytes shows: a line of 2 MB' '+++ actual, lines 1-5'
shows 'same_bytes shows: a line of 2 MB' ' Keskmine = 3$'
shows 'same_bytes shows: a line of 2 MB' "+$(printf '7%.0s' {1..200})…[cut: 1999800 bytes]\$"
size=$(wc -c <"$work/out")
((size < 4096)) || { echo "FAIL: same_bytes shows a line of 2 MB in $size bytes"; failed=1; }
# The same, with a last line that has no line end.
truncate -s -1 "$work/actual"
expect fail 'same_bytes shows: a line of 2 MB, the last line end missing' script cat -- "same_bytes one $work/report $work/actual; finish"
shows 'same_bytes shows: a line of 2 MB, the last line end missing' '+2.^I4^I1<no line end>'
# Two lines of 2 MB that first differ at their byte 2000001: both are shown
# around it.
sevens() { head -c "$1" /dev/zero | tr '\0' 7; }
{
    printf 'Keskmine = 3\n'
    sevens 2000200
    printf '\n2.\t4\t1\n'
} >"$work/long_lines"
{
    printf 'Keskmine = 3\n'
    sevens 2000000
    printf 8
    sevens 199
    printf '\n2.\t4\t1\n'
} >"$work/long_lines_actual"
expect fail 'same_bytes shows: two lines of 2 MB' script cat -- "same_bytes one $work/long_lines $work/long_lines_actual; finish"
for line in 'first difference: line 2, byte 2000001 of the line' \
    "-[cut: 1999900 bytes]…$(sevens 200)…[cut: 100 bytes]\$" \
    "+[cut: 1999900 bytes]…$(sevens 100)8$(sevens 99)…[cut: 100 bytes]\$" ' 2.^I4^I1$'; do
    shows 'same_bytes shows: two lines of 2 MB' "$line"
done
size=$(wc -c <"$work/out")
((size < 4096)) || { echo "FAIL: same_bytes shows two lines of 2 MB in $size bytes"; failed=1; }
# A line of 900 KB, in a file small enough to be diffed whole, is cut too.
{
    printf 'Keskmine = 3\n'
    sevens 900000
    printf '\n2.\t4\t1\n'
} >"$work/line_of_900_kb"
expect fail 'same_bytes shows: a line of 900 KB' script cat -- "same_bytes one $work/report $work/line_of_900_kb; finish"
for line in 'first difference: line 2, byte 1 of the line' '+++ actual' "+$(sevens 200)…[cut: 899800 bytes]\$"; do
    shows 'same_bytes shows: a line of 900 KB' "$line"
done
size=$(wc -c <"$work/out")
((size < 4096)) || { echo "FAIL: same_bytes shows a line of 900 KB in $size bytes"; failed=1; }
# show_difference names the two as its caller does, whether it shows them
# whole or not, and reads cmp's answer in whatever language cmp would speak.
differ() {
    env -u LC_ALL LANGUAGE=de LANG=C.UTF-8 bash -c "source '$here/show_difference.sh'"' && show_difference "$@"' \
        show_difference "$@" | sed 's/^/    /'
}
printf 'Keskmine = 3\n1.\t5\t2\n2.\t4 1\n' >"$work/small"
expect pass 'show_difference: labels' differ "$work/report" "$work/small" "the page's example" 'what hinded writes'
for line in "--- the page's example" '+++ what hinded writes' 'first difference: line 3, byte 5 of the line' '+2.^I4 1$'; do
    shows 'show_difference: labels' "$line"
done
expect pass 'show_difference: labels, a line of 2 MB' differ "$work/report" "$work/actual" "the page's example" 'what hinded writes'
for line in "--- the page's example, lines 1-5" '+++ what hinded writes, lines 1-5'; do
    shows 'show_difference: labels, a line of 2 MB' "$line"
done
# A file of more than a MiB, of short lines, that first differs at line 10:
# shown from line 7 to line 13, not from its start, and so diff's first line is line 7.
seq 200000 | awk '{ printf "%d.\t4\t1\n", $1 }' >"$work/many_lines"
sed '10s/4/5/' "$work/many_lines" >"$work/many_lines_actual"
expect pass 'show_difference: a file of 1.6 MB, from line 7' differ "$work/many_lines" "$work/many_lines_actual"
for line in 'first difference: line 10, byte 5 of the line' '--- expected, lines 7-13' '+++ actual, lines 7-13' \
    '@@ -1,7 +1,7 @@' ' 7.^I4^I1$' '-10.^I4^I1$' '+10.^I5^I1$' ' 13.^I4^I1$'; do
    shows 'show_difference: a file of 1.6 MB, from line 7' "$line"
done
expect pass 'step: a command that succeeds passes' script cat -- 'step one true; finish'
expect fail 'step: a command that fails fails' script cat -- 'step one false; finish'
# expected writes the program's own line ends: LF, or CR LF under --crlf.
expect pass 'expected: LF' script cat -- "expected 'a\\n' >\$work/e; same_bytes one \$work/e $work/lf; finish"
expect fail 'expected: CR LF is not LF' script --crlf cat -- "expected 'a\\n' >\$work/e; same_bytes one \$work/e $work/lf; finish"
expect pass 'expected: CR LF' script --crlf cat -- "expected 'a\\nb' >\$work/e; [[ \$(od -An -c \$work/e | tr -d ' \\n') == 'a\\r\\nb' ]]"
# The program named in the arguments is the one that runs.
expect pass 'the program given' script printf -- '[[ $("${prog[@]}" x) == x ]]'
expect skip 'skip: skipped' env -u CI HINDED_SKIP_REASON="$work/reason" bash "$here/skip.sh" 'no frobnicator'
expect pass 'skip: the reason kept' grep -q -x 'no frobnicator' "$work/reason"
expect fail 'skip: under CI=true, a failure' env CI=true bash "$here/skip.sh" 'no frobnicator'

# Build trees of one or two tests each, configured as this project configures
# its own, with the reasons for skips.
# tree NAME TESTS...: each of TESTS is NAME=SHELL-COMMAND.
tree() {
    local name=$1 test
    shift
    mkdir -p "$work/$name"
    {
        echo 'cmake_minimum_required(VERSION 3.25)'
        echo "project($name NONE)"
        echo 'include(CTest)'
        for test in "$@"; do
            echo "add_test(NAME ${test%%=*} COMMAND bash -c [[${test#*=}]])"
            echo "set_tests_properties(${test%%=*} PROPERTIES SKIP_RETURN_CODE 77)"
        done
        echo "include($here/skip_reasons.cmake)"
    } >"$work/$name/CMakeLists.txt"
    # Ninja, as the project's presets build: make is only a Recommends of
    # cmake's, which a newcomer's apt-get need not install.
    "$cmake" -G Ninja -S "$work/$name" -B "$work/$name/build" >"$work/$name.log" 2>&1 || cat "$work/$name.log"
}
tree passing 'one=true' 'two=true'
tree failing 'one=true' 'two=echo broken; exit 1'
tree empty
tree skipping 'one=true' "two=bash $here/skip.sh 'no frobnicator'"
keep='mkdir -p "${HINDED_KEPT_PASS%/*}" && echo shown again >"$HINDED_KEPT_PASS"'
tree keeping "one=$keep" "two=bash $here/skip.sh 'no frobnicator'"
tree keeping_both "one=$keep" "two=$keep"
nested() { env -u CI bash "$here/nested_suite.sh" "$ctest" "$work/$1/build"; }
expect pass 'nested_suite: all pass' nested passing
expect fail 'nested_suite: one fails' nested failing
grep -q 'broken' "$work/out" || { echo "FAIL: nested_suite does not show the failing test's output"; failed=1; }
expect fail 'nested_suite: no tests' nested empty
expect skip 'nested_suite: one skipped' nested skipping
grep -q 'skipped: in .*two: no frobnicator' "$work/out" || { echo "FAIL: nested_suite does not say why:"; cat "$work/out"; failed=1; }
expect fail 'nested_suite: one skipped, under CI=true' env CI=true bash "$here/nested_suite.sh" "$ctest" "$work/skipping/build"
# The reason is in the test command's own output, not only ctest -V's.
expect pass "ctest says why" env -u CI "$ctest" --test-dir "$work/skipping/build"
grep -q '^  two: no frobnicator$' "$work/out" || { echo "FAIL: ctest's output does not say why two was skipped:"; cat "$work/out"; failed=1; }
# A pass kept from an earlier run is a pass, even under CI=true, named after
# the tests; before the reasons for skips, which nested_suite.sh reads to the
# end, and only in the run that showed it.
mkdir -p "$work/keeping/build/Testing/kept"
echo 'from an earlier ctest' >"$work/keeping/build/Testing/kept/two"
expect pass 'ctest: a kept pass passes' env CI=true "$ctest" --test-dir "$work/keeping/build" -R '^one$'
kept=$(sed -n '/^Passes kept from an earlier run:$/,/^[^ ]/s/^  //p' "$work/out")
if ! grep -q 'Test #1: one \.* *Passed ' "$work/out" || [[ $kept != 'one: shown again' ]]; then
    echo "FAIL: ctest's output does not name one alone as a kept pass:"
    cat "$work/out"
    failed=1
fi
expect pass 'ctest: two kept passes pass' env CI=true "$ctest" --test-dir "$work/keeping_both/build"
kept=$(sed -n '/^Passes kept from an earlier run:$/,/^[^ ]/s/^  //p' "$work/out")
if [[ $kept != $'one: shown again\ntwo: shown again' ]]; then
    echo "FAIL: ctest's output does not name both one and two as kept passes:"
    cat "$work/out"
    failed=1
fi
expect skip 'nested_suite: one kept, one skipped' nested keeping
grep -q -x 'skipped: in .*/keeping/build, two: no frobnicator' "$work/out" || {
    echo "FAIL: nested_suite gives other reasons for the skip than two's:"
    cat "$work/out"
    failed=1
}

((failed == 0)) && echo "the harness fails on every failing case"
exit $failed
