#!/usr/bin/env bash
# The tests of the sanitize preset's tree, each with the properties that CMake
# gives it, in that tree configured afresh (configure only) in a copy of the
# project: none may be judged by its output (PASS_REGULAR_EXPRESSION,
# SKIP_REGULAR_EXPRESSION, but GoogleTest's own skip of a case), pass where it
# fails (WILL_FAIL) or never run (DISABLED), and one may be skipped
# (SKIP_RETURN_CODE) only on 77, and only where its script sources
# tests/skip.sh at its top level, by which a skip is a failure under CI=true.
# The sanitizers check reads the same properties, but a property of its own
# test (a SKIP_REGULAR_EXPRESSION that its failure matches) undoes its verdict
# where it cannot see it: so they are read here, in another preset's run. A
# refusal quotes no value, so that one expression on both tests cannot match
# the other's refusal.
# Arguments: SOURCE-DIR CMAKE CTEST
set -u
source=$1 cmake=$2 ctest=$3
# shellcheck source=tests/skip.sh
source "$(dirname "$0")/skip.sh"
python3=$(command -v python3) || skip "python3 is missing, and this test reads ctest's list of tests with it"
command -v clang++ >/dev/null || skip "clang is missing, with which the sanitize preset builds"
command -v shfmt >/dev/null || skip "shfmt is missing, and this test reads the tests' scripts with its shell parser"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The project as it is here, but for its build trees, so that the preset's
# tree, as CMakePresets.json names it, is the copy's, and holds what the
# sanitize preset's tree here holds (the sanitizers check is only in that one).
mkdir "$work/source"
tar -C "$source" --exclude=./.git --exclude-tag-all=CMakeCache.txt -cf - . | tar -C "$work/source" -xf - || exit 1
if ! (cd "$work/source" && "$cmake" --preset sanitize) >"$work/configure.log" 2>&1; then
    echo "FAIL: the sanitize preset does not configure in a copy of $source:"
    sed 's/^/    /' "$work/configure.log"
    exit 1
fi
tree=$(cd "$work/source" && "$ctest" --preset sanitize -N | sed -n 's/^Test project //p')
if [[ -z $tree ]] || ! "$ctest" --test-dir "$tree" --show-only=json-v1 >"$work/tests.json"; then
    echo "FAIL: ctest lists no tests of the sanitize preset's tree, ${tree:-none}"
    exit 1
fi

"$python3" "$(dirname "$0")/test_properties.py" "$work/tests.json" "$work/source/tests/skip.sh" "the sanitize preset's tree"
