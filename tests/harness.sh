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
    "$cmake" -S "$work/$name" -B "$work/$name/build" >"$work/$name.log" 2>&1 || cat "$work/$name.log"
}
tree passing 'one=true' 'two=true'
tree failing 'one=true' 'two=echo broken; exit 1'
tree empty
tree skipping 'one=true' "two=bash $here/skip.sh 'no frobnicator'"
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

((failed == 0)) && echo "the harness fails on every failing case"
exit $failed
