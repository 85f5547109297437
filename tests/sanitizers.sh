#!/usr/bin/env bash
# The sanitize preset's run has the sanitizers live and holds the fuzz test.
# A program built with the options of the project's own code, hinded_options,
# is given a planted fault of each kind: a heap buffer overflow, which
# AddressSanitizer must report, and a signed int overflow, which
# UndefinedBehaviorSanitizer must report, each ending the program with a
# status other than 0; the same program without the fault must run clean. The
# tests that ctest's sanitize preset runs, read from CMakePresets.json by ctest
# itself, must be this tree's, with fuzz_dialogue and this test, and every
# other test of the tree but every_float, which its own preset runs.
# Arguments: PLANTED-OVERFLOW SOURCE-DIR TREE CTEST.
set -u
planted=$1 source=$2 tree=$3 ctest=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# planted WHAT N REPORT: the program's run on WHAT N must say REPORT and fail;
# with REPORT empty, it must say nothing on standard error and pass.
planted() {
    local what=$1 n=$2 report=$3 status
    "$planted" "$what" "$n" >"$work/out" 2>"$work/err"
    status=$?
    if [[ -n $report ]] && ((status != 0)) && grep -q -F "$report" "$work/err"; then
        echo "$what $n: \"$report\", exit status $status"
    elif [[ -z $report ]] && ((status == 0)) && [[ ! -s $work/err ]]; then
        echo "$what $n: no report, exit status 0"
    else
        echo "FAIL: $what $n: exit status $status, where ${report:-no report} was due; standard error:"
        cat "$work/err"
        failed=1
    fi
}
planted buffer 0 ''
planted buffer 1 'ERROR: AddressSanitizer: heap-buffer-overflow'
planted int 0 ''
planted int 1 'runtime error: signed integer overflow'

# tests ARGS...: the names of the tests that ctest, run in the source folder, lists.
tests() {
    (cd "$source" && "$ctest" "$@" -N) | sed -n 's/^ *Test *#[0-9]*: //p'
}
project=$(cd "$source" && "$ctest" --preset sanitize -N | sed -n 's/^Test project //p')
if [[ $project -ef $tree ]]; then
    echo "the sanitize preset runs the tests of this tree"
else
    echo "FAIL: the sanitize preset runs the tests of ${project:-nothing}, not of $tree"
    failed=1
fi
run=$(tests --preset sanitize)
here=$(tests --test-dir "$tree")
for name in fuzz_dialogue sanitizers; do
    if grep -q -x -F "$name" <<<"$here"; then
        echo "in this tree: $name"
    else
        echo "FAIL: this tree has no test $name"
        failed=1
    fi
done
while IFS= read -r name; do
    [[ $name == every_float ]] && continue
    grep -q -x -F "$name" <<<"$run" || {
        echo "FAIL: the sanitize preset does not run $name"
        failed=1
    }
done <<<"$here"
exit $failed
