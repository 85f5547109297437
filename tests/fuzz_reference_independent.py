#!/usr/bin/env python3
"""The fuzz check's reference, dialogue_reference.cpp, uses nothing of the
program, so that the program is never checked against itself: by the
compiler's own account of its translation unit (-H, added to the build's own
compile command of it), it includes no header of the project but the tests'
own; and by nm's, no symbol that its object leaves undefined is one that a
part of the program defines. A fault in the program's number format or input
would otherwise be its own truth. Usage: fuzz_reference_independent.py
COMPILE-COMMANDS SOURCE-DIR NM REFERENCE-OBJECT PART-LIBRARY..."""

import json
import os
import re
import shlex
import subprocess
import sys

commands, source, nm, reference, *parts = sys.argv[1:]
source = os.path.realpath(source)
tests = os.path.join(source, "tests")
failed = False


def fail(why):
    global failed
    print(f"FAIL: {why}")
    failed = True


def within(path, folder):
    return os.path.commonpath([path, folder]) == folder


if not os.path.isfile(commands):
    print(f"FAIL: no {commands}: configure with CMAKE_EXPORT_COMPILE_COMMANDS=ON, as every preset does")
    sys.exit(1)
entries = [entry for entry in json.load(open(commands))
           if os.path.realpath(os.path.join(entry["directory"], entry["file"])) == os.path.join(tests, "dialogue_reference.cpp")]
if len(entries) != 1:
    print(f"FAIL: {commands} has {len(entries)} compile commands of tests/dialogue_reference.cpp, not one")
    sys.exit(1)
entry = entries[0]
words = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
# The compile command as the build runs it, preprocessing only, with its
# output and the build's dependency file left out.
command = []
skip = False
for word in words:
    if skip:
        skip = False
    elif word in ("-o", "-MT", "-MQ", "-MF"):
        skip = True
    elif word not in ("-c", "-MD", "-MMD"):
        command.append(word)
run = subprocess.run(command + ["-E", "-H", "-o", os.devnull], cwd=entry["directory"], capture_output=True, text=True)
if run.returncode != 0:
    print(f"FAIL: {shlex.join(command)} -E -H failed:\n{run.stderr}")
    sys.exit(1)
included = [os.path.realpath(os.path.join(entry["directory"], match.group(1)))
            for match in re.finditer(r"^\.+ (.*)$", run.stderr, re.MULTILINE)]
ours = sorted({path for path in included if within(path, source)})
if os.path.join(tests, "dialogue_reference.h") not in ours:
    fail(f"the compiler names no tests/dialogue_reference.h among what the reference includes: {included}")
for path in ours:
    if within(path, tests):
        print(f"the reference includes {os.path.relpath(path, source)}, the tests' own")
    else:
        fail(f"the reference includes {os.path.relpath(path, source)}, a file of the program")


# symbols(ARGS, FILE): the symbols of FILE that nm with ARGS lists, each with
# its type, by name and by the name that nm demangles it to.
def symbols(args, file):
    listing = []
    for demangle in [], ["-C"]:
        run = subprocess.run([nm, "-P", *demangle, *args, file], capture_output=True, text=True, check=True)
        # Lines "NAME TYPE [VALUE [SIZE]]", and for an archive a line "ARCHIVE[MEMBER]:" before each member's.
        listing.append([line.strip() for line in run.stdout.splitlines() if line.strip() and not line.endswith(":")])
    found = []
    for line, shown in zip(*listing):
        # A mangled name has no space; the demangled one has the same fields after it.
        name, kind, *rest = line.split()
        found.append((name, kind, shown.rsplit(None, 1 + len(rest))[0]))
    return found


needed = {name: shown for name, _, shown in symbols(["-u"], reference)}
if not needed:
    fail(f"nm lists no undefined symbol in the reference's object {reference}")
for part in parts:
    # Strong definitions only: the weak ones are the standard library's
    # inline functions and templates, which every object may carry.
    defined = {name: shown for name, kind, shown in symbols(["--defined-only"], part) if kind.isupper() and kind not in "VW"}
    if not defined:
        fail(f"nm lists no symbol that {part} defines")
    shared = sorted(set(needed) & set(defined))
    for name in shared:
        fail(f"the reference uses {defined[name]}, which {os.path.basename(part)} defines")
    if defined and not shared:
        print(f"the reference uses none of the {len(defined)} symbols that {os.path.basename(part)} defines")
sys.exit(failed)
