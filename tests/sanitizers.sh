#!/usr/bin/env bash
# The sanitize preset's run has the sanitizers live and holds the fuzz test.
# A program built with the options of the project's own code, hinded_options,
# is given a planted fault of each kind: a heap buffer overflow, which
# AddressSanitizer must report, a block never freed, which its LeakSanitizer
# must report, and a signed int overflow and an index out of an array's
# bounds, which UndefinedBehaviorSanitizer must report, each ending the
# program with a status other than 0; the same program without the fault must
# run clean.
# Every other object of the tree, as compile_commands.json gives its command,
# must be compiled with the same sanitizers. The tests that ctest's sanitize
# preset runs, read from CMakePresets.json by ctest itself, must be this
# tree's, with fuzz_dialogue and this test, and every other test of the tree
# but every_float, which its own preset runs; the fuzz test must run for a
# time above 0 and not for a number of runs, with no skip code and no WILL_FAIL,
# and no test with sanitizer options that pass on a report or go on after it.
# Arguments: PLANTED-OVERFLOW SOURCE-DIR TREE CTEST.
set -u
planted=$1 source=$2 tree=$3 ctest=$4
python3=$(command -v python3) || {
    echo "FAIL: python3 is missing, and this test reads the tree's compile commands and tests with it"
    exit 1
}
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
planted index 0 ''
planted index 1 'runtime error: index 1 out of bounds'
planted leak 0 ''
planted leak 1 'ERROR: LeakSanitizer: detected memory leaks'

# The planted program is one object of the tree; every object of the project's
# own parts, tests and fuzzer must be compiled with the sanitizers it has, and
# no sanitizer taken away, or a fault there would go unreported. The fuzzer's
# coverage (fuzzer-no-link) is the parts' own addition.
"$python3" - "$tree/compile_commands.json" "$source" <<'PYTHON' || failed=1
import json
import os
import shlex
import sys

def sanitizers(entry):
    words = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    return [word for word in words
            if word.startswith(("-fsanitize", "-fno-sanitize")) and not word.startswith("-fsanitize=fuzzer")]

entries = json.load(open(sys.argv[1]))
name = lambda entry: os.path.relpath(os.path.join(entry["directory"], entry["file"]), sys.argv[2])
planted = [sanitizers(entry) for entry in entries if name(entry) == "tests/planted_overflow.cpp"]
if not planted or not planted[0]:
    print("FAIL: compile_commands.json compiles tests/planted_overflow.cpp with no sanitizer")
    sys.exit(1)
failed = False
for entry in entries:
    if sanitizers(entry) == planted[0]:
        print(f"{name(entry)}: {' '.join(planted[0])}")
    else:
        print(f"FAIL: {name(entry)} is compiled with {' '.join(sanitizers(entry)) or 'no sanitizer'}, not {' '.join(planted[0])}")
        failed = True
sys.exit(failed)
PYTHON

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

# The fuzz test as ctest runs it: for a time, not for a number of runs that
# may be none, and failing on what it finds; and no test of the run told to
# pass on a sanitizer's report, or to go on after one.
(cd "$source" && "$ctest" --preset sanitize --show-only=json-v1) >"$work/tests.json" || failed=1
"$python3" - "$work/tests.json" <<'PYTHON' || failed=1
import json
import re
import sys

tests = json.load(open(sys.argv[1]))["tests"]
failed = False

def fail(why):
    global failed
    print(f"FAIL: {why}")
    failed = True

for test in tests:
    properties = {item["name"]: item["value"] for item in test.get("properties", [])}
    settings = properties.get("ENVIRONMENT", []) + properties.get("ENVIRONMENT_MODIFICATION", [])
    for setting in settings:
        if re.match(r"(ASAN|UBSAN|LSAN)_OPTIONS[=:]", setting) and re.search(r"\b(exitcode|halt_on_error)=0\b", setting):
            fail(f"{test['name']} runs with {setting}")
fuzz = [test for test in tests if test["name"] == "fuzz_dialogue"]
if fuzz:
    command = fuzz[0].get("command", [])
    properties = {item["name"]: item["value"] for item in fuzz[0].get("properties", [])}
    times = [arg.split("=", 1)[1] for arg in command if arg.startswith("-max_total_time=")]
    if times and all(re.fullmatch(r"[0-9]+", time) and int(time) > 0 for time in times):
        print(f"fuzz_dialogue: runs for {times[-1]} seconds")
    else:
        fail(f"fuzz_dialogue is given no time to run for, or none above 0: {times}")
    for arg in command:
        if arg.startswith("-runs="):
            fail(f"fuzz_dialogue is given {arg}")
    # A skip code, whichever, turns a failure into a skip.
    if "SKIP_RETURN_CODE" in properties:
        fail(f"fuzz_dialogue has SKIP_RETURN_CODE {properties['SKIP_RETURN_CODE']}")
    for name in "WILL_FAIL", "DISABLED":
        if name in properties and str(properties[name]).upper() not in ("0", "OFF", "FALSE", "NO", "N", ""):
            fail(f"fuzz_dialogue has {name} {properties[name]}")
    if not failed:
        print("fuzz_dialogue: no -runs, fails on what it finds")
sys.exit(failed)
PYTHON
exit $failed
