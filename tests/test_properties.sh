#!/usr/bin/env bash
# The tests of the sanitize preset's tree, each with the properties that CMake
# gives it, in that tree configured afresh (configure only) in a copy of the
# project: none may be judged by its output (PASS_REGULAR_EXPRESSION,
# SKIP_REGULAR_EXPRESSION, but GoogleTest's own skip of a case), pass where it
# fails (WILL_FAIL) or never run (DISABLED), and one may be skipped
# (SKIP_RETURN_CODE) only on 77, and only where its script sources
# tests/skip.sh, by which a skip is a failure under CI=true. The sanitizers
# check reads the same properties, but a property of its own test (a
# SKIP_REGULAR_EXPRESSION that its failure matches) undoes its verdict where
# it cannot see it: so they are read here, in another preset's run.
# Arguments: SOURCE-DIR CMAKE CTEST
set -u
source=$1 cmake=$2 ctest=$3
# shellcheck source=tests/skip.sh
source "$(dirname "$0")/skip.sh"
python3=$(command -v python3) || skip "python3 is missing, and this test reads ctest's list of tests with it"
command -v clang++ >/dev/null || skip "clang is missing, with which the sanitize preset builds"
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

"$python3" - "$work/tests.json" "$work/source/tests/skip.sh" <<'PYTHON'
import json
import os
import re
import sys

tests = json.load(open(sys.argv[1]))["tests"]
skip = sys.argv[2]
failed = False

def fail(why):
    global failed
    print(f"FAIL: {why}")
    failed = True

def sourced(script, seen):
    """SCRIPT and the scripts that it sources, at any depth, as each line that
    begins with source or . names one, by its path's last part, beside it."""
    if script in seen or not os.path.isfile(script):
        return seen
    seen.add(script)
    for line in open(script, errors="replace"):
        named = re.match(r"\s*(?:source|\.)\s+(.*)", line)
        for file in re.findall(r"[\w.-]+\.sh\b", named.group(1))[-1:] if named else []:
            sourced(os.path.join(os.path.dirname(script), file), seen)
    return seen

false = ("0", "OFF", "FALSE", "NO", "N", "IGNORE", "NOTFOUND", "")
for test in tests:
    name = test["name"]
    properties = {item["name"]: item["value"] for item in test.get("properties", [])}
    # gtest_discover_tests's own skip, on GoogleTest's word for a skipped case.
    if properties.get("SKIP_REGULAR_EXPRESSION") == ["\\[  SKIPPED \\]"]:
        del properties["SKIP_REGULAR_EXPRESSION"]
    for option in "PASS_REGULAR_EXPRESSION", "SKIP_REGULAR_EXPRESSION":
        if option in properties:
            fail(f"{name} has {option} {properties[option]}, and so passes or is skipped whatever its status")
    for option in "WILL_FAIL", "DISABLED":
        value = str(properties.get(option, "")).upper()
        if value not in false and not value.endswith("-NOTFOUND"):
            fail(f"{name} has {option} {properties[option]}, and so passes where it fails, or never runs")
    if "SKIP_RETURN_CODE" in properties:
        code = str(properties["SKIP_RETURN_CODE"])
        scripts = [word for word in test.get("command", []) if word.endswith(".sh") and os.path.isfile(word)]
        skips = any(os.path.samefile(file, skip) for script in scripts for file in sourced(script, set()))
        if code != "77":
            fail(f"{name} has SKIP_RETURN_CODE {code}, not 77, the status by which tests/skip.sh skips")
        elif not skips:
            fail(f"{name} has SKIP_RETURN_CODE 77, but its script ({' '.join(scripts) or 'none'}) "
                 "does not source tests/skip.sh, which fails a skip under CI=true")
if not tests:
    fail("the sanitize preset's tree has no test")
if not failed:
    print("every test of the sanitize preset's tree: none judged by its output, "
          "passing where it fails, disabled, or skipped but by tests/skip.sh")
sys.exit(failed)
PYTHON
