#!/usr/bin/env python3
"""test_properties.py [--may-be-empty] TESTS-JSON SKIP-SH WHAT: the tests
that ctest lists in TESTS-JSON (its --show-only=json-v1), of the tree that
WHAT names, each with the properties that CMake gives it: none may be judged by its output
(PASS_REGULAR_EXPRESSION, SKIP_REGULAR_EXPRESSION, but GoogleTest's own skip
of a case), pass where it fails (WILL_FAIL) or never run (DISABLED), and one
may be skipped (SKIP_RETURN_CODE) only on 77, and only where its script
sources SKIP-SH, the tree's tests/skip.sh, by which a skip is a failure under
CI=true. A tree with no test fails, but with --may-be-empty. test_properties.sh
reads the sanitize tree with it, which holds tests; ci_run.sh every tree that
CI's stages run, some of which build none (the default preset's)."""
import json
import os
import re
import sys

args = sys.argv[1:]
may_be_empty = args[:1] == ["--may-be-empty"]
if may_be_empty:
    args = args[1:]
tests = json.load(open(args[0]))["tests"]
skip, what = args[1], args[2]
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
            fail(f"{what}: {name} has {option} {properties[option]}, and so passes or is skipped whatever its status")
    for option in "WILL_FAIL", "DISABLED":
        value = str(properties.get(option, "")).upper()
        if value not in false and not value.endswith("-NOTFOUND"):
            fail(f"{what}: {name} has {option} {properties[option]}, and so passes where it fails, or never runs")
    if "SKIP_RETURN_CODE" in properties:
        code = str(properties["SKIP_RETURN_CODE"])
        scripts = [word for word in test.get("command", []) if word.endswith(".sh") and os.path.isfile(word)]
        skips = any(os.path.samefile(file, skip) for script in scripts for file in sourced(script, set()))
        # A Python script skips as skip.sh does: it fails under CI=true
        # before its exit with 77.
        pythons = [word for word in test.get("command", []) if word.endswith(".py") and os.path.isfile(word)]
        scripts += pythons
        skips = skips or any(re.search(r'environ\.get\("CI"\) == "true".*sys\.exit\(1\).*sys\.exit\(77\)',
                                       open(script, errors="replace").read(), re.S) for script in pythons)
        if code != "77":
            fail(f"{what}: {name} has SKIP_RETURN_CODE {code}, not 77, the status by which tests/skip.sh skips")
        elif not skips:
            fail(f"{what}: {name} has SKIP_RETURN_CODE 77, but its script ({' '.join(scripts) or 'none'}) "
                 "does not source tests/skip.sh, which fails a skip under CI=true")
if not tests and not may_be_empty:
    fail(f"{what} has no test")
if not failed:
    print(f"every test of {what}: none judged by its output, "
          "passing where it fails, disabled, or skipped but by tests/skip.sh")
sys.exit(failed)
