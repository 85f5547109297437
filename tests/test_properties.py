#!/usr/bin/env python3
"""test_properties.py [--may-be-empty] TESTS-JSON SKIP-SH WHAT: the tests
that ctest lists in TESTS-JSON (its --show-only=json-v1), of the tree that
WHAT names, each with the properties that CMake gives it: none may be judged by its output
(PASS_REGULAR_EXPRESSION, SKIP_REGULAR_EXPRESSION, but GoogleTest's own skip
of a case), pass where it fails (WILL_FAIL) or never run (DISABLED), and one
may be skipped (SKIP_RETURN_CODE) only on 77, and only where its script
sources SKIP-SH, the tree's tests/skip.sh, by which a skip is a failure under
CI=true, at its top level (as shfmt's parser reads it). A refusal names the
test and the property alone, no part of a value, so that an expression set on
a test and on the test that guards it cannot match the other's refusal by
quoting itself. A tree with no test fails, but with --may-be-empty. test_properties.sh
reads the sanitize tree with it, which holds tests; ci_run.sh every tree that
CI's stages run, some of which build none (the default preset's)."""
import json
import os
import re
import shutil
import subprocess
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

shfmt = shutil.which("shfmt")

def sourced(script, seen):
    """SCRIPT and the scripts that it sources, at any depth, each named by its
    path's last part, beside the one that sources it. Only a source (or .)
    that is a statement of the script's top level, as shfmt's parser reads
    it, counts: one in a subshell, a function, a condition or a loop, or
    after && or ||, need not run, or sets skip for a part of the script
    alone, whose skip is no status of the script's."""
    if script in seen or not os.path.isfile(script) or shfmt is None:
        return seen
    seen.add(script)
    text = open(script, "rb").read()
    parse = subprocess.run([shfmt, "-ln", "bash", "--to-json"], input=text, capture_output=True)
    statements = json.loads(parse.stdout).get("Stmts", []) if parse.returncode == 0 else []
    for statement in statements:
        command = statement.get("Cmd", {})
        words = [text[word["Pos"]["Offset"]:word["End"]["Offset"]].decode(errors="replace") for word in command.get("Args", [])]
        if command.get("Type") != "CallExpr" or statement.get("Negated") or statement.get("Background") \
                or len(words) < 2 or words[0] not in ("source", "."):
            continue
        for file in re.findall(r"[\w.-]+\.sh\b", words[1])[-1:]:
            sourced(os.path.join(os.path.dirname(script), file), seen)
    return seen

if shfmt is None:
    fail("shfmt is missing, with whose shell parser the tests' scripts are read")

false = ("0", "OFF", "FALSE", "NO", "N", "IGNORE", "NOTFOUND", "")
for test in tests:
    name = test["name"]
    properties = {item["name"]: item["value"] for item in test.get("properties", [])}
    # gtest_discover_tests's own skip, on GoogleTest's word for a skipped case.
    if properties.get("SKIP_REGULAR_EXPRESSION") == ["\\[  SKIPPED \\]"]:
        del properties["SKIP_REGULAR_EXPRESSION"]
    # A refusal names the test and the property, but no value: an expression
    # that its own words matched, set on this test too, would turn this
    # test's failure into a pass or a skip.
    for option in "PASS_REGULAR_EXPRESSION", "SKIP_REGULAR_EXPRESSION":
        if option in properties:
            fail(f"{what}: {name} has {option}, by which its output, not its status, decides its verdict")
    for option, why in ("WILL_FAIL", "by which its verdict is turned over"), ("DISABLED", "by which it never runs"):
        value = str(properties.get(option, "")).upper()
        if value not in false and not value.endswith("-NOTFOUND"):
            fail(f"{what}: {name} has {option} set, {why}")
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
            fail(f"{what}: {name} has a SKIP_RETURN_CODE other than 77, the status of tests/skip.sh")
        elif not skips:
            fail(f"{what}: {name} has SKIP_RETURN_CODE 77, but its script does not source tests/skip.sh "
                 "at its top level, which fails it under CI=true")
if not tests and not may_be_empty:
    fail(f"{what} has no test")
if not failed:
    print(f"every test of {what}: none judged by its output, "
          "passing where it fails, disabled, or skipped but by tests/skip.sh")
sys.exit(failed)
