#!/usr/bin/env python3
"""The fuzz check's reference, dialogue_reference.cpp, uses nothing of the
program, so that the program is never checked against itself: by the
compiler's own account of its translation unit (-H, added to the build's own
compile command of it), it includes no file of the project, at any depth, but
the tests' own; and by nm's, no symbol that its object leaves undefined is one
that an object of the program defines, the objects being those that ninja
says the program hinded is linked from. A fault in the program's number
format or input would otherwise be its own truth. Nor is it given what the
program computed: in the fuzz target's function, by the compiler's syntax
tree of it, its one call comes before every use of a name that an object of
the program defines. The check is first given
references of its own, compiled with the same command, that it must pass or
fail. Usage: fuzz_reference_independent.py COMPILE-COMMANDS SOURCE-DIR NM
NINJA BUILD-DIR REFERENCE-OBJECT"""

import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile

commands, source, nm, ninja, build, reference = sys.argv[1:]
source = os.path.realpath(source)
tests = os.path.join(source, "tests")
failed = False


def fail(why):
    global failed
    print(f"FAIL: {why}")
    failed = True


def within(path, folder):
    return os.path.commonpath([path, folder]) == folder


# The program's objects, as ninja has them among everything that hinded is
# made from.
run = subprocess.run([ninja, "-C", build, "-t", "inputs", "hinded"], capture_output=True, text=True)
if run.returncode != 0:
    print(f"FAIL: ninja names no inputs of hinded in {build}:\n{run.stdout}{run.stderr}")
    sys.exit(1)
parts = sorted({os.path.join(build, path) for path in run.stdout.split() if path.endswith(".o")})
if not parts:
    print(f"FAIL: ninja names no object among what hinded is made from: {run.stdout}")
    sys.exit(1)

if not os.path.isfile(commands):
    print(f"FAIL: no {commands}: configure with CMAKE_EXPORT_COMPILE_COMMANDS=ON, as every preset does")
    sys.exit(1)
own = os.path.join(tests, "dialogue_reference.cpp")
entries = [entry for entry in json.load(open(commands))
           if os.path.realpath(os.path.join(entry["directory"], entry["file"])) == own]
if len(entries) != 1:
    print(f"FAIL: {commands} has {len(entries)} compile commands of tests/dialogue_reference.cpp, not one")
    sys.exit(1)
entry = entries[0]
directory = entry["directory"]
words = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])


# compiling(FILE): the reference's compile command as the build runs it, for
# FILE in its place, with its output and the build's dependency file left out.
def compiling(file):
    command = []
    skip = False
    for word in words:
        if skip:
            skip = False
        elif word in ("-o", "-MT", "-MQ", "-MF"):
            skip = True
        elif word in ("-c", "-MD", "-MMD"):
            pass
        elif os.path.realpath(os.path.join(directory, word)) == own:
            command.append(file)
        else:
            command.append(word)
    return command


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


# Strong definitions only: the weak ones are the standard library's inline
# functions and templates, which every object may carry.
defined = {part: {name: shown for name, kind, shown in symbols(["--defined-only"], part) if kind.isupper() and kind not in "VW"}
           for part in parts}
for part in parts:
    if not defined[part]:
        fail(f"nm lists no symbol that {part} defines")


# verdict(FILE, OBJECT, SAY): what of the program the reference FILE, compiled
# into OBJECT, uses: each file of the project outside tests/ that it includes
# at any depth, and each symbol that it needs and a part of the program
# defines; SAY is given what it includes and what it needs.
def verdict(file, obj, say):
    command = compiling(file)
    run = subprocess.run(command + ["-E", "-H", "-o", os.devnull], cwd=directory, capture_output=True, text=True)
    if run.returncode != 0:
        return [f"{shlex.join(command)} -E -H failed:\n{run.stderr}"]
    found = []
    included = sorted({os.path.realpath(os.path.join(directory, match.group(1)))
                       for match in re.finditer(r"^\.+ (.*)$", run.stderr, re.MULTILINE)})
    say("included", included)
    for path in included:
        if within(path, source) and not within(path, tests):
            found.append(f"it includes {os.path.relpath(path, source)}, a file of the program")
    needed = {name for name, _, _ in symbols(["-u"], obj)}
    say("needed", needed)
    for part in parts:
        for name in sorted(needed & set(defined[part])):
            found.append(f"it uses {defined[part][name]}, which {os.path.relpath(part, build)} defines")
    return found


# The check's own cases: a reference of the files given (case.cpp the one
# compiled, written where the project is not) and what one of the verdict's
# findings must name (none: it must find nothing). Each part of the program
# is used by one, by a declaration of its own.
cases = [
    ("the standard library alone",
     {"case.cpp": "#include <string>\nstd::string shown(int n);\nstd::string shown(int n) { return std::to_string(n) + '\\n'; }\n"},
     None),
    ("a program header, included directly",
     {"case.cpp": f'#include "{source}/dialoog.h"\n'},
     "dialoog.h, a file of the program"),
    ("a program header, through a header of its own",
     {"through.h": f'#include "{source}/number_format.h"\n', "case.cpp": '#include "through.h"\n'},
     "number_format.h, a file of the program"),
    ("the dialogue, declared by the reference itself",
     {"case.cpp": "#include <iosfwd>\nvoid dialoog(std::istream& in, std::ostream& out);\n"
                  "void run(std::istream& in, std::ostream& out);\nvoid run(std::istream& in, std::ostream& out) { dialoog(in, out); }\n"},
     "dialoog.cpp.o defines"),
    ("the exponent digits, declared by the reference itself",
     {"case.cpp": "int exponent_digits(const char* setting);\nint digits();\nint digits() { return exponent_digits(nullptr); }\n"},
     "number_format.cpp.o defines"),
    ("the Ctrl-Z input, declared by the reference itself",
     {"case.cpp": "#include <cstddef>\nclass text_mode_input {\npublic:\n    text_mode_input(int fd, std::size_t chunk);\n};\n"
                  "text_mode_input* input();\ntext_mode_input* input() { return new text_mode_input(0, 1); }\n"},
     "text_mode_input.cpp.o defines"),
    ("the console's set-up, declared by the reference itself",
     {"case.cpp": "void console_init();\nvoid start();\nvoid start() { console_init(); }\n"},
     "console.cpp.o defines"),
]


# compiled(FOLDER, FILES): the case of FILES, written in FOLDER, and its object.
def compiled(folder, files):
    os.mkdir(folder)
    for file, text in files.items():
        with open(os.path.join(folder, file), "w") as out:
            out.write(text)
    file, obj = os.path.join(folder, "case.cpp"), os.path.join(folder, "case.o")
    run = subprocess.run(compiling(file) + ["-c", "-o", obj], cwd=directory, capture_output=True, text=True)
    return file, obj, run


with tempfile.TemporaryDirectory() as scratch, concurrent.futures.ThreadPoolExecutor() as compiler:
    builds = [compiler.submit(compiled, os.path.join(scratch, str(number)), files) for number, (_, files, _) in enumerate(cases)]
    for (name, _, due), build_of_case in zip(cases, builds):
        file, obj, run = build_of_case.result()
        found = verdict(file, obj, lambda what, names: None) if run.returncode == 0 else [f"it does not compile:\n{run.stderr}"]
        if due is None and found:
            fail(f"a reference of {name} is refused: {'; '.join(found)}")
        elif due is not None and not any(due in finding for finding in found):
            fail(f"a reference of {name} passes: nothing found says \"{due}\", but {found or 'nothing is found'}")
        else:
            print(f"a reference of {name}: {'; '.join(found) or 'passes'}")


# The reference itself, and the object of it that the build links into the fuzz target.
def shown(what, names):
    if what == "included":
        if os.path.join(tests, "dialogue_reference.h") not in names:
            fail(f"the compiler names no tests/dialogue_reference.h among what the reference includes: {names}")
        for path in names:
            if within(path, tests):
                print(f"the reference includes {os.path.relpath(path, source)}, the tests' own")
    elif not names:
        fail(f"nm lists no undefined symbol in the reference's object {reference}")


found = verdict(own, reference, shown)
for finding in found:
    fail(f"the reference: {finding}")
if not found:
    print(f"the reference uses none of the symbols that {', '.join(os.path.relpath(part, build) for part in parts)} define")


# Nor is it given anything that the program computed: in the fuzz target's
# function, as the compiler's syntax tree of it has it (with the build's own
# command), the one call of the reference comes before every use of a name
# that an object of the program defines (a function, a class, as nm
# demangles them), so that nothing of the program has run when the reference
# is given the input.
fuzz_target = os.path.join(tests, "fuzz_dialogue.cpp")
fuzz_entries = [entry for entry in json.load(open(commands))
                if os.path.realpath(os.path.join(entry["directory"], entry["file"])) == fuzz_target]
demangler = {"vtable", "for", "typeinfo", "name", "guard", "variable", "VTT", "construction", "std", "__cxx11", "operator"}
program_names = {word for part in parts for shown_name in defined[part].values()
                 for word in re.findall(r"[A-Za-z_]\w*", re.sub(r"<.*>", "", shown_name.split("(")[0])) if word not in demangler}


def uses(node, found):
    """Each name in NODE that the program defines, and each call of the reference, with its offsets."""
    kind = node.get("kind", "")
    name = ""
    if kind == "DeclRefExpr":
        name = node.get("referencedDecl", {}).get("name", "")
    elif kind == "MemberExpr":
        name = node.get("name", "")
    elif kind in ("CXXConstructExpr", "CXXTemporaryObjectExpr", "CXXNewExpr"):
        name = re.findall(r"[A-Za-z_]\w*", re.sub(r"<.*>", "", node.get("type", {}).get("qualType", "")))[-1:] or [""]
        name = name[0]
    where = node.get("range", {})

    def offset(end):
        location = where.get(end, {})
        return location.get("expansionLoc", location).get("offset", -1)

    if kind == "CallExpr" and any(inner.get("kind") == "ImplicitCastExpr" and any(
            leaf.get("referencedDecl", {}).get("name") == "dialogue_reference" for leaf in inner.get("inner", []))
            for inner in node.get("inner", [])[:1]):
        found.append(("call", offset("begin"), offset("end")))
    elif name in program_names:
        found.append((name, offset("begin"), offset("end")))
    for inner in node.get("inner", []):
        uses(inner, found)


if len(fuzz_entries) != 1:
    fail(f"{commands} has {len(fuzz_entries)} compile commands of tests/fuzz_dialogue.cpp, not one")
else:
    fuzz_entry = fuzz_entries[0]
    command = fuzz_entry["arguments"] if "arguments" in fuzz_entry else shlex.split(fuzz_entry["command"])
    output = command.index("-o")
    syntax = [word for word in command[:output] + command[output + 2:] if word != "-c"]
    run = subprocess.run(syntax + ["-fsyntax-only", "-Xclang", "-ast-dump=json", "-Xclang", "-ast-dump-filter=LLVMFuzzerTestOneInput"],
                         cwd=fuzz_entry["directory"], capture_output=True, text=True)
    found, decoder, text, at = [], json.JSONDecoder(), run.stdout, 0
    while run.returncode == 0 and text.find("{", at) >= 0:
        tree, at = decoder.raw_decode(text, text.find("{", at))
        if tree.get("kind") == "FunctionDecl" and tree.get("name") == "LLVMFuzzerTestOneInput" and "inner" in tree:
            uses(tree, found)
    calls = [use for use in found if use[0] == "call"]
    if run.returncode != 0 or len(calls) != 1:
        fail(f"the fuzz target's function has {len(calls)} calls of dialogue_reference, as clang's syntax tree has it, not one"
             f"{': ' + run.stderr if run.returncode else ''}")
    else:
        before = sorted({name for name, begin, _ in found if name != "call" and begin < calls[0][2]})
        if before:
            fail(f"the fuzz target uses {', '.join(before)}, of the program, before or in its call of the reference,"
                 " which can so be given what the program computed")
        else:
            print(f"the fuzz target calls the reference before it uses anything of the program "
                  f"({', '.join(sorted({name for name, _, _ in found if name != 'call'}))})")
sys.exit(failed)
