#!/usr/bin/env bash
# The sanitize preset's run has the sanitizers live and holds the fuzz test.
# A program built with the options of the project's own code, hinded_options,
# is given a planted fault of each kind: a heap buffer overflow, which
# AddressSanitizer must report, a block never freed, which its LeakSanitizer
# must report, and a signed int overflow and an index out of an array's
# bounds, which UndefinedBehaviorSanitizer must report, each ending the
# program with a status other than 0; the same program without the fault must
# run clean.
# Every object of the tree, as ninja runs its command (no launcher), must
# be compiled with the sanitizers' every check, as clang has them, with no
# function taken out of them or out of the optimiser (optnone, #pragma clang
# optimize off), no hook of their runtime defined, and no call of
# the program's own that ends the run, catches a signal (but SIGPIPE ignored),
# sets the terminate handler or calls their runtime, as nm lists the object's
# undefined names. The tests
# that ctest's sanitize preset runs, read from CMakePresets.json by ctest
# itself (in a copy of the project's files, and this tree's through a folder
# of the check's own, so that no listing writes over the outer run's log in
# the tree), must be this
# tree's, with fuzz_dialogue and this test, and every
# other test of the tree but every_float, which its own preset runs; the fuzz
# test must fuzz for a time above 0 and not for a number of runs, inputs up to
# a whole buffer of the input, failing on what it finds and showing it, with
# no flag of libFuzzer's but those known to keep it so, each checked, and no
# test may have sanitizer options other than those known to leave every check
# on and every report fatal and shown: not in its properties or command, in
# the sanitize presets' environments, in what a tracked script or CMake file
# or the tree's CTestCustom.cmake sets, nor in this check's own environment;
# the planted faults are also run through the whole-program tests' helper.
# In the end, in two copies of the project configured as this tree is (its
# cache) and built whole, but for a fault planted in the program that the
# sanitizers report and its output does not show (a block never freed; a heap
# read one past a block, its value unused), every test that starts the
# program, by what the copy's program itself logs at its start, whatever name,
# link or loader it is started by, must fail, each showing the sanitizer's
# report of the fault's line in that tree's copy, and the same tests pass in
# this tree.
# Arguments: PLANTED-OVERFLOW PROGRAM SOURCE-DIR TREE CTEST CMAKE
set -u
planted=$1 hinded=$2 source=$3 tree=$4 ctest=$5 cmake=$6
python3=$(command -v python3) || {
    echo "FAIL: python3 is missing, and this test reads the tree's compile commands and tests with it"
    exit 1
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
# Any of this script's own commands that fails, outside a condition, fails the
# check: a part's status is not left to an "|| failed=1" of its own, which an
# edit can lose; a pipeline fails where any of its commands does.
set -o pipefail
trap 'failed=1' ERR

# planted WHAT N REPORT: the program's run on WHAT N must say REPORT and fail;
# with REPORT empty, it must say nothing on standard error and pass. The
# program is run as the array program says.
program=("$planted")
planted() {
    local what=$1 n=$2 report=$3 status
    "${program[@]}" "$what" "$n" >"$work/out" 2>"$work/err"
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
# The same faults, run as the whole-program tests run the program: in a shell
# that has sourced their helper, with whatever it sets and exports.
(
    set -- "$planted"
    # shellcheck source=tests/common.sh
    source "$source/tests/common.sh"
    program=("${prog[@]}")
    planted buffer 1 'ERROR: AddressSanitizer: heap-buffer-overflow'
    planted int 1 'runtime error: signed integer overflow'
    planted index 1 'runtime error: index 1 out of bounds'
    planted leak 1 'ERROR: LeakSanitizer: detected memory leaks'
    exit "$failed"
) 2>&1 | sed 's/^/through common.sh: /' | tee "$work/helper"
grep -q '^through common.sh: FAIL' "$work/helper" && failed=1

# Every object that the tree compiles, as ninja runs its
# command, must have the sanitizers that the preset claims, in full: every
# check of AddressSanitizer and of UndefinedBehaviorSanitizer, each report
# fatal. What a command gives is clang's own answer, the compiler's command
# (cc1) that its driver makes of it (-###), whatever spelling turned a check
# off (-fno-sanitize=, -fsanitize-recover=, -fsanitize-trap=, an ignorelist,
# a backend option, -fwrapv, which makes a signed overflow no fault); the
# claim is the compiler's command that the driver makes of
# -fsanitize=address,undefined -fno-sanitize-recover=all alone, at the
# optimisation level of the preset's build type, with the fuzzer's coverage
# (fuzzer-no-link) on each object of the parts that fuzz_dialogue links.
# No source may take a function out of the sanitizers (no_sanitize and the
# like, as the compiler's syntax tree has them, whatever macro wrote them),
# nor define the runtime's hooks (__asan_default_options and the like, by
# which a program sets its own options): no object may define a name of the
# sanitizers' interface, as nm lists them, and no program another hook than
# the runtime's own weak ones.
TMPDIR=$work "$python3" - "$tree" "$source" <<'PYTHON' || failed=1
import concurrent.futures
import json
import os
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile

claimed = ["-fsanitize=address,undefined", "-fno-sanitize-recover=all"]
tree, source = sys.argv[1:3]
failed = False

def fail(why):
    global failed
    print(f"FAIL: {why}")
    failed = True

# The commands that the build really runs, as ninja has them (-t commands),
# not as compile_commands.json lists them, which leaves out a launcher
# (CMAKE_CXX_COMPILER_LAUNCHER, RULE_LAUNCH_COMPILE): each compile is run by
# the compiler itself, or by CMake's runner of clang-tidy beside it, given
# nothing but the tool and the source. The link commands may not wrap or
# define a name (--wrap, --defsym), link a runtime of their own
# (-shared-libasan) or turn a check off (-fno-sanitize...).
cache = dict(re.findall(r"^([^#/\n][^:=\n]*)(?::[A-Z]+)?=(.*)$", open(os.path.join(tree, "CMakeCache.txt")).read(), re.M))
compiler = shutil.which(cache.get("CMAKE_CXX_COMPILER", "")) or cache.get("CMAKE_CXX_COMPILER", "")
entries = []
listing = subprocess.run(["ninja", "-C", tree, "-t", "commands"], capture_output=True, text=True)
if listing.returncode != 0:
    sys.exit(f"FAIL: ninja -C {tree} -t commands fails: {listing.stderr.strip()}")
dependency_words = {"-MT", "-MF", "-MQ"}
for line in listing.stdout.splitlines():
    run_words = shlex.split(line)
    steps, step = [], []
    for word in run_words + ["&&"]:
        if word == "&&":
            steps.append(step)
            step = []
        else:
            step.append(word)
    for step in steps:
        if not step or step == [":"]:
            continue
        runner = step
        if len(step) > 2 and step[1:3] == ["-E", "__run_co_compile"]:
            given = step[3:step.index("--")] if "--" in step else step[3:]
            for word in given:
                if not word.startswith(("--tidy=", "--source=")):
                    fail(f"the build runs a compile with {word}, a launcher or tool that compile_commands.json does not show: {line}")
            runner = step[step.index("--") + 1:] if "--" in step else []
        if any(os.path.realpath(word) == os.path.realpath(compiler) for word in runner[1:]):
            fail(f"the build runs the compiler through {runner[0]}, a launcher: {line}")
        if not runner or os.path.realpath(runner[0]) != os.path.realpath(compiler):
            continue
        if "-c" in runner:
            command = [word for i, word in enumerate(runner)
                       if word not in dependency_words | {"-MD", "-MMD"} and (i == 0 or runner[i - 1] not in dependency_words)]
            entries.append({"directory": tree, "arguments": command, "file": runner[runner.index("-c") + 1]})
            continue
        for word in runner:
            if re.search(r"(^|,)--?(wrap|defsym)([=,]|$)", word) or word.startswith(("-shared-libasan", "-shared-libsan")) \
                    or word.startswith("-fno-sanitize") and not word.startswith("-fno-sanitize-recover"):
                fail(f"a link command has {word}, by which a check or a report can be undone: {shlex.join(runner)}")
if not entries:
    sys.exit(f"FAIL: ninja -C {tree} -t commands runs no compile with {compiler}")

def words(entry):
    return entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])

def compiler_command(command, directory):
    """The compiler's (cc1's) words that the driver makes of COMMAND."""
    run = subprocess.run(command + ["-###"], cwd=directory, capture_output=True, text=True)
    jobs = [shlex.split(line) for line in run.stderr.splitlines() if '"-cc1"' in line]
    if run.returncode != 0 or len(jobs) != 1:
        sys.exit(f"FAIL: {shlex.join(command)} -### gives no one compiler command:\n{run.stderr}")
    return jobs[0]

def sanitizing(cc1):
    """What of cc1's words say what is checked and how: each -fsanitize... and
    -fno-sanitize... word, a list as a set; each backend option; -fwrapv."""
    said = {}
    for i, word in enumerate(cc1):
        if word.startswith(("-fsanitize", "-fno-sanitize")):
            option, _, value = word.partition("=")
            said.setdefault(option, set()).update(value.split(","))
        elif word == "-mllvm":
            said.setdefault(word, set()).add(cc1[i + 1])
        elif word == "-fwrapv":
            said[word] = {""}
    return said

def shown(said):
    return " ".join(option + ("=" + ",".join(sorted(values)) if values != {""} else "") for option, values in sorted(said.items()))

# The level that the claim is made at: that of the build type that the
# sanitize preset declares (through what it inherits), as the tree's cache
# gives that type's flags, not an object's own, which a change can lower;
# and that level must be one with the optimiser on, which some checks need
# (object-size). The fuzzer's coverage (fuzzer-no-link) is due on each object
# that the build puts in a library that fuzz_dialogue links (ninja -t inputs):
# the program's parts, whose code leads the fuzzer.
def preset_chain(name):
    presets = {preset["name"]: preset for preset in json.load(open(os.path.join(source, "CMakePresets.json")))["configurePresets"]}
    found, names = [], [name]
    while names:
        preset = presets.get(names.pop(0))
        if preset:
            found.append(preset)
            inherits = preset.get("inherits", [])
            names = ([inherits] if isinstance(inherits, str) else list(inherits)) + names
    return found

build_type = next((preset["cacheVariables"]["CMAKE_BUILD_TYPE"] for preset in preset_chain("sanitize")
                   if "CMAKE_BUILD_TYPE" in preset.get("cacheVariables", {})), "")
if isinstance(build_type, dict):
    build_type = build_type.get("value", "")
type_flags = shlex.split(cache.get(f"CMAKE_CXX_FLAGS_{build_type.upper()}", "") + " " + cache.get("CMAKE_CXX_FLAGS", ""))
level = [word for word in type_flags if re.fullmatch(r"-O.*", word)][-1:] or ["-O0"]

def claim_at(level, fuzzer):
    return sanitizing(compiler_command([compiler, "-x", "c++", "-c", os.devnull, "-o", os.devnull] + level + claimed + fuzzer, tree))

type_level = [word for word in compiler_command([compiler, "-x", "c++", "-c", os.devnull, "-o", os.devnull] + level, tree)
              if re.fullmatch(r"-O.*", word)]
print(f"the sanitize preset's build type {build_type or '(none)'} compiles at {level[0]}")
lost = {option: values - claim_at(level, []).get(option, set()) for option, values in claim_at(["-O2"], []).items()}
lost = {option: values for option, values in lost.items() if values}
if lost:
    fail(f"the sanitize preset's build type {build_type or '(none)'} compiles at {level[0]}, where clang leaves out {shown(lost)}")

def run_ninja_lines(*args):
    run = subprocess.run(["ninja", "-C", tree, "-t", *args], capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit(f"FAIL: ninja -C {tree} -t {' '.join(args)} fails: {run.stderr.strip()}")
    return run.stdout.splitlines()

def run_ninja(*args):
    return " ".join(run_ninja_lines(*args)).split()

libraries = [path for path in run_ninja("inputs", "tests/fuzz_dialogue") if path.endswith(".a")]
covered = {os.path.normpath(os.path.join(tree, path)) for library in libraries for path in run_ninja("inputs", library)
           if path.endswith(".o")}
if not covered:
    fail("fuzz_dialogue links no library of the program's parts, as ninja says")

def objects_check(entry):
    """What is wrong with the object of ENTRY, as clang, its syntax tree and nm say."""
    command = words(entry)
    directory = entry["directory"]
    name = os.path.relpath(os.path.join(directory, entry["file"]), source)
    wrong = []
    output = command.index("-o")
    fuzzer = ["-fsanitize=fuzzer-no-link"] if os.path.normpath(os.path.join(directory, command[output + 1])) in covered else []
    due = claim_at(level, fuzzer)
    cc1 = compiler_command(command, directory)
    got = sanitizing(cc1)
    # The object's own level, which a per-source flag can lower below the
    # build type's, where a check that needs the optimiser is lost.
    own = [word for word in cc1 if re.fullmatch(r"-O.*", word)]
    if own != type_level:
        wrong.append(f"{name} is compiled at {' '.join(own) or '(no -O)'}, not at the build type's {' '.join(type_level)}")
    for option in sorted(due.keys() | got.keys()):
        lacking = due.get(option, set()) - got.get(option, set())
        added = got.get(option, set()) - due.get(option, set())
        if lacking:
            wrong.append(f"{name} is compiled without {shown({option: lacking})}")
        if added:
            wrong.append(f"{name} is compiled with {shown({option: added})}")
    # The syntax tree of the very command, but checked alone.
    syntax = [word for word in command[:output] + command[output + 2:] if word != "-c"] + ["-fsyntax-only", "-Xclang", "-ast-dump"]
    # A call of signal, as the tree has it: the call, the function's decay to
    # a pointer, its name, then its arguments, the deeper lines after it.
    calls, lines, call = [], [], None
    with subprocess.Popen(syntax, cwd=directory, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, errors="replace") as dump:
        function, file = "", ""
        for line in dump.stdout:
            node = line.strip(" |`-\n")
            # The dump names a location's file where it differs from the last.
            for named in re.findall(r"[<, ]([^<>:, ]+):[0-9]+:[0-9]+", node):
                if named not in ("line", "col"):
                    file = os.path.realpath(os.path.join(directory, named))
            depth = (len(line) - len(line.lstrip(" |`-"))) // 2
            if call is not None and depth <= call[0]:
                calls.append(call)
                call = None
            # clang 19 writes std::'s qualifier under the name; 14 does not.
            if call is not None and not node.startswith("NestedNameSpecifier"):
                call[1].append(re.sub(r" 0x[0-9a-f]+| <[^>]*>(?= )", "", node))
            if re.match(r"DeclRefExpr .* Function 0x[0-9a-f]+ 'signal' ", node):
                at_call = len(lines) == 2 and lines[0][:2] == (depth - 2, "CallExpr") \
                    and lines[1][:2] == (depth - 1, "ImplicitCastExpr") and lines[1][2].endswith("<FunctionToPointerDecay>")
                call = (depth - 2 if at_call else -1, [], function)
            lines = (lines + [(depth, node.split(" ")[0], node)])[-2:]
            if node.startswith(("FunctionDecl", "CXXMethodDecl", "CXXConstructorDecl", "CXXDestructorDecl")):
                function = node
            if re.match(r"\w*Sanitiz\w*Attr\b", node):
                wrong.append(f"{name} takes a function out of the sanitizers: {node}, in {function}")
            # optnone, or a function in a region of #pragma clang optimize
            # off, which clang marks alike: compiled without the optimiser,
            # it loses the checks that need it (object-size).
            if re.match(r"OptimizeNoneAttr\b", node):
                wrong.append(f"{name} has a function that the optimiser passes over, and with it checks: {node}, in {function}")
            # Assembly in the project's own code: what it reads and writes is
            # not checked, and a system call in it (exit_group) is one that
            # nm does not list.
            if re.match(r"(GCCAsmStmt|MSAsmStmt|FileScopeAsmDecl)\b", node) and file.startswith(os.path.realpath(source) + os.sep):
                wrong.append(f"{name} has assembly, unchecked and unseen by nm: {node}, in {function or os.path.relpath(file, source)}")
    if call is not None:
        calls.append(call)
    if dump.returncode != 0:
        wrong.append(f"{name}: {shlex.join(syntax)} fails")
    # The one use of signal that the program has: SIGPIPE ignored, so that a
    # closed pipe is a failed write. Any other call, or signal taken as a
    # pointer, can put a handler in place of the sanitizers' own.
    ignoring_sigpipe = [f"IntegerLiteral 'int' {signal.SIGPIPE}", "ParenExpr '__sighandler_t':'void (*)(int)'",
                        "CStyleCastExpr '__sighandler_t':'void (*)(int)' <IntegralToPointer>", "IntegerLiteral 'int' 1"]
    for depth, arguments, where in calls:
        if depth < 0 or arguments != ignoring_sigpipe:
            wrong.append(f"{name} calls signal other than to ignore SIGPIPE, in {where}: {' / '.join(arguments)}")
    obj = os.path.join(directory, command[output + 1])
    # The program's own code may not end the run (exit, _exit, or syscall, by
    # which exit_group or any other call is made unseen; the program needs
    # none of them, main returns), run another program or itself again (the
    # exec family, posix_spawn, system, popen: a run without the sanitizers,
    # or with other options, whose status is not the run's), or catch a
    # signal in place of the sanitizers, so that a report ends with status 0,
    # nor call their
    # runtime, as the linker is asked for it (nm): a name of the runtime's
    # interface that the object still asks for when compiled with the very
    # command but without the compiler's instrumenting passes is the source's
    # own call, save UndefinedBehaviorSanitizer's handlers and AddressSanitizer's
    # call before a function that does not return, which the compiler writes
    # before those passes.
    undefined = subprocess.run(["nm", "--undefined-only", obj], capture_output=True, text=True).stdout.split()
    for symbol in undefined:
        if re.fullmatch(r"(sigaction|bsd_signal|sysv_signal|__sysv_signal|ssignal|sigset|atexit|at_quick_exit|exit|_exit|_Exit|quick_exit|syscall"
                        r"|_ZSt1[34]set_(terminate|unexpected)\w*)(@.*)?", symbol) \
                or symbol.startswith("signal") and not calls:
            wrong.append(f"{name} calls {symbol}, by which a report can end with status 0 or none")
        elif re.fullmatch(r"(execl|execle|execlp|execv|execve|execvp|execvpe|fexecve|execveat|posix_spawnp?|system|popen)(@.*)?", symbol):
            wrong.append(f"{name} calls {symbol}, by which the run goes on in a program without the sanitizers")
        elif re.fullmatch(r"(dlopen|dlmopen|dlsym|dlvsym)(@.*)?", symbol):
            wrong.append(f"{name} calls {symbol}, by which it can call what nm does not list (_exit, execv...)")
    bare = os.path.join(scratch, name.replace(os.sep, "-") + ".o")
    uninstrumented = subprocess.run(command[:output] + ["-o", bare] + command[output + 2:] + ["-Xclang", "-disable-llvm-passes"],
                                    cwd=directory, capture_output=True, text=True)
    own = subprocess.run(["nm", "--undefined-only", bare], capture_output=True, text=True).stdout.split()
    if uninstrumented.returncode != 0:
        wrong.append(f"{name} does not compile without the instrumenting passes:\n{uninstrumented.stderr}")
    for symbol in own:
        if re.fullmatch(r"(__wrap_|__real_)?__(asan|lsan|ubsan|sanitizer|sancov|msan|tsan|hwasan|dfsan)_\w+", symbol) \
                and not re.fullmatch(r"__ubsan_(handle_\w+|vptr_type_cache)|__asan_handle_no_return", symbol):
            wrong.append(f"{name} calls the sanitizers' {symbol}")
    nm = subprocess.run(["nm", "--defined-only", "--extern-only", obj], capture_output=True, text=True)
    if nm.returncode != 0:
        wrong.append(f"{name}: nm cannot read its object {obj}: {nm.stderr.strip()}")
    for line in nm.stdout.splitlines():
        if re.search(r" (__wrap_|__real_)?__(asan|ubsan|lsan|sanitizer|sancov|msan|tsan|hwasan|dfsan)_\w+$", line):
            wrong.append(f"{name} defines the sanitizers' {line.split()[-1]}")
    return name, shown(got), wrong

scratch = tempfile.mkdtemp()  # in the shell's work folder, which it removes
with concurrent.futures.ThreadPoolExecutor(os.cpu_count()) as pool:
    for name, said, wrong in pool.map(objects_check, entries):
        for why in wrong:
            fail(why)
        if not wrong:
            print(f"{name}: {said}")
# And the pragma itself, in the text of every C++ source and header that git
# tracks: its region may hold no function yet, but the next edit's.
listing = subprocess.run(["git", "-C", source, "ls-files", "-z"], capture_output=True, text=True)
sources = listing.stdout.split("\0") if listing.returncode == 0 else \
    [os.path.relpath(os.path.join(folder, file), source) for folder, _, files in os.walk(source) for file in files]
pragma = re.compile(r"""(#\s*pragma|_Pragma\s*\(\s*")\s*clang\s+optimize\s+off""")
for file in sources:
    path = os.path.join(source, file)
    if not file.endswith((".cpp", ".cc", ".cxx", ".h", ".hpp", ".hh", ".inc")) or not os.path.isfile(path):
        continue
    for number, line in enumerate(open(path, errors="replace"), 1):
        if pragma.search(line):
            fail(f"{file}:{number} turns the optimiser off, and with it the checks that need it: {line.strip()}")
if not any(os.path.basename(entry["file"]) == "planted_overflow.cpp" for entry in entries):
    fail("the build does not compile tests/planted_overflow.cpp, as ninja lists its commands")

# The objects as the build itself makes them (ninja's targets), not as
# compile_commands.json lists them, which a target can leave out: each must be
# listed there, so that its command was checked above, and carry what the
# instrumenting passes write, as nm lists what it asks for (their words on
# the command can stay while a backend option skips the passes): the call of
# AddressSanitizer's runtime that each instrumented object's constructor
# makes, and on the fuzz target's parts the fuzzer's coverage counters.
listed = {os.path.normpath(os.path.join(entry["directory"], words(entry)[words(entry).index("-o") + 1])) for entry in entries}
built = [line.rpartition(": ")[0] for line in run_ninja_lines("targets", "all") if re.search(r"\.(o|obj): ", line)]
for path in built:
    obj = os.path.normpath(os.path.join(tree, path))
    if obj not in listed:
        fail(f"{path} is built but by no compile command that ninja lists, and so was not checked")
    asked = subprocess.run(["nm", "--undefined-only", obj], capture_output=True, text=True).stdout.split()
    if not any(re.fullmatch(r"__asan_version_mismatch_check_v[0-9]+", symbol) for symbol in asked):
        fail(f"{path} asks nothing of AddressSanitizer's runtime (no __asan_version_mismatch_check_v*), and so is not instrumented")
    if obj in covered and not any(symbol.startswith("__sanitizer_cov_") for symbol in asked):
        fail(f"{path}, a part that fuzz_dialogue links, asks for no __sanitizer_cov_* of the fuzzer, and so has no coverage")
if not built:
    fail(f"ninja -C {tree} -t targets all lists no object")
else:
    print("every object that the build makes has its compile command checked and is instrumented, as nm says")

# The runtime defines its hooks of options as weak symbols, which a program's
# own take the place of; that which turns LeakSanitizer off, not at all.
for folder, _, files in os.walk(tree):
    for file in files:
        program = os.path.join(folder, file)
        # Whatever its mode: a test can run one without the execute bit
        # through the loader, or load it as a library.
        if os.path.islink(program) or not os.path.isfile(program) or open(program, "rb").read(4) != b"\x7fELF":
            continue
        nm = subprocess.run(["nm", "--defined-only", program], capture_output=True, text=True)
        for line in nm.stdout.splitlines():
            kind, symbol = line.split()[-2:]
            if re.fullmatch(r"__\w*san\w*_default_(options|suppressions)", symbol) and kind not in "WwVv" \
                    or re.fullmatch(r"__\w*san\w*_is_turned_off", symbol):
                fail(f"{os.path.relpath(program, tree)} defines its own {symbol} ({kind})")
sys.exit(failed)
PYTHON

# This tree's tests, listed and run by a ctest given a folder of its own that
# holds them (subdirs), each run in its own folder as here: ctest writes its
# log (Testing/Temporary/LastTest.log) in the tree that it reads, even for a
# listing (-N, --show-only), and runs the CTestCustom.cmake there, which in
# this tree is the outer run's. The sanitize preset is read by ctest in a
# copy of the project's files without their trees, so that no listing writes
# over the outer run's log here: the folder where ctest puts its log there is
# the preset's tree, which must stand for this one, and is then made a view
# of it, whose tests ctest lists with the preset's filters.
view=$work/view
mkdir "$view" && printf 'subdirs([=[%s]=])\n' "$tree" >"$view/CTestTestfile.cmake"
"$ctest" --test-dir "$view" --show-only=json-v1 >"$work/here.json" || failed=1
presets=$work/presets
mkdir "$presets" &&
    tar -C "$source" --exclude=./.git --exclude-tag-all=CMakeCache.txt -cf - . | tar -C "$presets" -xf - || failed=1
(cd "$presets" && "$ctest" --preset sanitize -N) >/dev/null 2>&1
project=$(cd "$presets" && find . -path '*/Testing/Temporary' -type d -printf '%h\n' | sed 's,/Testing$,,')
if [[ -n $project && $project != *$'\n'* && $source/$project -ef $tree ]]; then
    echo "the sanitize preset runs the tests of this tree"
    printf 'subdirs([=[%s]=])\n' "$tree" >"$presets/$project/CTestTestfile.cmake"
    (cd "$presets" && "$ctest" --preset sanitize --show-only=json-v1) >"$work/tests.json" || failed=1
else
    echo "FAIL: the sanitize preset runs the tests of ${project:-no folder of the project}, not of $tree"
    echo '{"tests": []}' >"$work/tests.json"
    failed=1
fi
# names LISTING: the names of the tests of ctest's LISTING (json-v1).
names() {
    "$python3" -c 'import json, sys; print(*(test["name"] for test in json.load(open(sys.argv[1]))["tests"]), sep="\n")' "$1"
}
run=$(names "$work/tests.json")
here=$(names "$work/here.json")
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

# The fuzz test as ctest runs it, with libFuzzer's flags as libFuzzer reads
# them (-NAME=VALUE, the last one of a name holding, a number its leading
# digits): fuzzing, for a time above 0 and not for a number of runs, and for
# inputs up to a whole read of the input's buffer (text_mode_input's
# buffer_size, as the compiler has it) after the longest head that the first
# bytes can give (a length byte, up to 255 bytes of PRINTF_EXPONENT_DIGITS's
# value, two bytes of read size); failing, with its report, on what it finds,
# a hang within the run and a leak too; with the tracked dictionary, inputs
# of any bytes, its finds written in the build tree's folder, as many
# fuzzers as HINDED_FUZZ_PROCESSES says; and no skip code, no WILL_FAIL, no
# output that stands for a pass, no repeat until it passes. No test of the
# run may be given sanitizer options, in its environment or on its command,
# from a preset, a script or this check's own environment, other than those
# known to leave every check on and every report fatal and shown, as the
# runtime reads them (separated by spaces, commas or colons; a number in
# decimal); and the planted faults must still be reported with each test's
# options.
cat >"$work/buffer_size.cpp" <<'CPP'
#include <cstdio>

#include "text_mode_input.h"

int main() { std::printf("%zu\n", text_mode_input::buffer_size); }
CPP
"$python3" - "$work/tests.json" "$tree/compile_commands.json" "$source" "$work" "$planted" "$hinded" <<'PYTHON' || failed=1
import json
import os
import re
import shlex
import subprocess
import sys

tests = json.load(open(sys.argv[1]))["tests"]
entries = json.load(open(sys.argv[2]))
source, work, planted, hinded = sys.argv[3:7]
tree = os.path.dirname(sys.argv[2])
failed = False

def fail(why):
    global failed
    print(f"FAIL: {why}")
    failed = True

def properties_of(test):
    return {item["name"]: item["value"] for item in test.get("properties", [])}

def options(text):
    """The sanitizers' options in TEXT as their runtime reads them: NAME=VALUE,
    separated by white space, commas or colons, a value in quotes whole."""
    return re.findall(r"""([^\s,:=]+)=("[^"]*"|'[^']*'|[^\s,:]*)""", text)

# The options known to leave every check on and every report fatal and shown,
# each with the values that do; any other option, or value, is refused.
true = {"1", "yes", "true"}
harmless = {
    "abort_on_error": true, "halt_on_error": true, "detect_leaks": true, "leak_check_at_exit": true,
    "print_stacktrace": true, "symbolize": true, "print_summary": true, "detect_stack_use_after_return": true,
    "detect_container_overflow": true, "check_initialization_order": true, "strict_init_order": true,
    "strict_string_checks": true, "detect_invalid_pointer_pairs": {"1", "2"},
    "color": {"always", "never", "auto"}, "log_path": {"stderr"},
}
# The statuses that a report can end a run with: 1, the runtimes' own, and
# each exitcode that an option anywhere gives.
exitcodes = {1}
skip_codes = {int(properties_of(test)["SKIP_RETURN_CODE"]) for test in tests if "SKIP_RETURN_CODE" in properties_of(test)}

def softening(name, value, skip_code=None):
    """Why option NAME=VALUE may soften or hide a report, or None. An exit code
    must be one that fails a test, and not the SKIP_CODE of its test (every
    test's where None)."""
    value = value.strip("'\"")
    if name == "verbosity":
        return None if re.fullmatch(r"[0-9]+", value) else "a verbosity that the runtime cannot read"
    if name == "exitcode":
        if re.fullmatch(r"[+-]?[0-9]+", value):
            exitcodes.add(int(value) % 256)
        if not (re.fullmatch(r"[+-]?[0-9]+", value) and int(value) % 256 != 0):
            return "a report ends with status 0, or one that the runtime cannot read"
        if int(value) % 256 in (skip_codes if skip_code is None else {skip_code}):
            return "a report ends with the status by which ctest skips the test"
        return None
    if name not in harmless:
        return "an option not known to leave every check on and every report fatal and shown"
    if value.lower() not in harmless[name]:
        return f"a value other than {', '.join(sorted(harmless[name]))}"
    return None

variables = re.compile(r"[A-Z]*SAN_OPTIONS")
# Any name of the sanitizers' variables: their options, and the symbolizer,
# which one of a test's own can keep from the report the lines it shows.
mentions = re.compile(r"[A-Z]*SAN_OPTIONS|[A-Z]*_SYMBOLIZER_PATH")
assignment = re.compile(r"""(?<![\w$])([A-Z]*SAN_OPTIONS)\+?=("[^"]*"|'[^']*'|[^\s;)]*)""")
loader = re.compile(r"(?<![A-Za-z0-9])LD_(PRELOAD|LIBRARY_PATH|AUDIT)(?![A-Za-z0-9_])")
environments = {}
for test in tests:
    properties = properties_of(test)
    # ENVIRONMENT sets, then ENVIRONMENT_MODIFICATION changes (OPERATION:VALUE);
    # the command may set more, with env or cmake -E env.
    settings = {}
    for setting in properties.get("ENVIRONMENT", []):
        variable, _, value = setting.partition("=")
        settings[variable] = value
    # reset: gives back the value before every change, ENVIRONMENT's.
    unchanged = dict(settings)
    for setting in properties.get("ENVIRONMENT_MODIFICATION", []):
        variable, _, change = setting.partition("=")
        operation, _, value = change.partition(":")
        if operation == "set":
            settings[variable] = value
        elif operation == "unset":
            settings.pop(variable, None)
        elif operation == "reset":
            if variable in unchanged:
                settings[variable] = unchanged[variable]
            else:
                settings.pop(variable, None)
        else:
            # string_ joins with nothing between: exitcode=2 and 56 make
            # exitcode=256, a status of 0; a list puts its separator
            # between the two where both are there.
            current = settings.get(variable, "")
            separator = "" if operation.startswith("string_") else ";" if operation.startswith("cmake_list_") else os.pathsep
            separator = separator if current and value else ""
            settings[variable] = current + separator + value if operation.endswith("append") else value + separator + current
    # Every word of the command: a shell's string (sh -c 'export ...') too.
    for arg in test.get("command", []):
        found = assignment.findall(arg)
        for variable, value in found:
            settings[variable] = value.strip("\"'")
        if len(mentions.findall(arg)) > len(found):
            fail(f"{test['name']}'s command has {arg}, which names a sanitizer's variable in a way that this check cannot read")
    # The dynamic loader's variables put a library of the test's own before
    # the runtime (its hooks, its exit), or in its place.
    named = set(settings) | {setting.partition("=")[0] for setting in properties.get("ENVIRONMENT_MODIFICATION", [])}
    for variable in sorted(named):
        if loader.fullmatch(variable):
            fail(f"{test['name']} runs with {variable} in its environment, which can put another library before the sanitizers' runtime")
    for arg in test.get("command", []):
        if loader.search(arg):
            fail(f"{test['name']}'s command has {arg}, which can put another library before the sanitizers' runtime")
    settings = {variable: value for variable, value in settings.items() if variables.fullmatch(variable)}
    skip_code = int(properties["SKIP_RETURN_CODE"]) if "SKIP_RETURN_CODE" in properties else -1
    for variable, value in settings.items():
        for name, option in options(value):
            why = softening(name, option, skip_code)
            if why:
                fail(f"{test['name']} runs with {variable} {name}={option}: {why}")
    if settings:
        environments.setdefault(tuple(sorted(settings.items())), []).append(test["name"])

def refuse(where, variable, value):
    for name, option in options(value):
        why = softening(name, option)
        if why:
            fail(f"{where} sets {variable} {name}={option}: {why}")

# What reaches every test from elsewhere: this check's own environment, which
# ctest passes on to every test; the sanitize presets' environments, which
# ctest --preset gives them, from every preset that they inherit, and from
# the configure preset unless the test preset says not; and what the tracked
# scripts and CMake files, and the tree's CTestCustom.cmake, which ctest
# reads, set.
for variable, value in os.environ.items():
    if variables.fullmatch(variable):
        refuse("this check's environment", variable, value)
    if loader.fullmatch(variable):
        fail(f"this check's environment, which every test gets, has {variable}={value}")

def presets_of(file, seen):
    if file in seen or not os.path.exists(file):
        return {}
    seen.add(file)
    text = json.load(open(file))
    found = {}
    for included in text.get("include", []):
        for kind, presets in presets_of(os.path.join(os.path.dirname(file), included), seen).items():
            found.setdefault(kind, {}).update(presets)
    for kind in "configurePresets", "testPresets":
        found.setdefault(kind, {}).update({preset["name"]: preset for preset in text.get(kind, [])})
    return found

presets = {}
for file in "CMakePresets.json", "CMakeUserPresets.json":
    for kind, named in presets_of(os.path.join(source, file), set()).items():
        presets.setdefault(kind, {}).update(named)

def chain(kind, name):
    """The preset NAME of KIND and every preset that it inherits, nearest first."""
    preset = presets.get(kind, {}).get(name)
    if preset is None:
        return []
    inherits = preset.get("inherits", [])
    found = [preset]
    for parent in [inherits] if isinstance(inherits, str) else inherits:
        found += chain(kind, parent)
    return found

def field(presets_chain, name, default=None):
    return next((preset[name] for preset in presets_chain if name in preset), default)

test_chain = chain("testPresets", "sanitize")
reaching = [("test preset " + preset["name"], preset) for preset in test_chain]
if field(test_chain, "inheritConfigureEnvironment", True) is not False:
    reaching += [("configure preset " + preset["name"], preset)
                 for preset in chain("configurePresets", field(test_chain, "configurePreset", ""))]
for where, preset in reaching:
    for variable, value in preset.get("environment", {}).items():
        if variables.fullmatch(variable) and value is not None:
            refuse(f"the {where} in CMakePresets.json", variable, value)
        if loader.fullmatch(variable) and value is not None:
            fail(f"the {where} in CMakePresets.json sets {variable}, which can put another library before the sanitizers' runtime")
# The environment that ctest --preset sanitize gives every test, the nearest
# preset's word holding, for the whole-program tests of the planted programs.
environment = {}
for where, preset in reversed(reaching):
    environment.update({variable: (where, value) for variable, value in preset.get("environment", {}).items()})
with open(os.path.join(work, "preset_environment"), "w") as given:
    for variable, (where, value) in sorted(environment.items()):
        if value is not None and re.search(r"\$", value):
            fail(f"the {where} in CMakePresets.json sets {variable} to {value}, which this check cannot read")
        elif value is not None:
            given.write(f"{variable}={value}\0")

listed = subprocess.run(["git", "-C", source, "ls-files", "-z"], capture_output=True, text=True)
tracked = listed.stdout.split("\0") if listed.returncode == 0 else \
    [os.path.relpath(os.path.join(folder, file), source) for folder, _, files in os.walk(source) for file in files]
cmake_setting = re.compile(r"""ENV\{([A-Z]*SAN_OPTIONS)\}\s*("[^"]*"|\[\[.*?\]\]|[^\s)]*)""", re.S)
files = [(file, assignment) for file in tracked if file.endswith((".sh", ".bash")) or file.startswith(".ci/")]
files += [(file, cmake_setting) for file in tracked if file.endswith((".cmake", "CMakeLists.txt"))]
files += [(os.path.relpath(os.path.join(tree, "CTestCustom.cmake"), source), cmake_setting)]
# And every text file under tests/, whatever its kind, this check itself
# aside: no test needs a sanitizer's options of its own, and a setting of
# them there, in whatever form (a Python script's os.environ, cmake -E env in
# a script of CMake's), is refused, at its line; each name of the
# symbolizer's variable must be in a setting that this check reads. CI's
# self-test aside too: it names them in the faults that it plants in its
# copies' presets, and what it sets itself is read with the scripts' above.
for file in tracked:
    path = os.path.join(source, file)
    if not file.startswith("tests/") or file in ("tests/sanitizers.sh", "tests/ci_run.sh") or not os.path.isfile(path):
        continue
    text = open(path, "rb").read()
    if b"\0" in text:
        continue
    text = text.decode(errors="replace")
    for number, line in enumerate(text.splitlines(), 1):
        if variables.search(line):
            fail(f"{file}:{number} sets a sanitizer's options, which no test may set: {line.strip()}")
    read = len(assignment.findall(text)) + len(cmake_setting.findall(text))
    if len(mentions.findall(text)) > read:
        fail(f"{file} names a sanitizer's variable other than in a setting that this check reads: "
             f"{', '.join(sorted(set(mentions.findall(text))))}")
for file, setting in files:
    path = os.path.join(source, file)
    if not os.path.isfile(path):
        continue
    for variable, value in setting.findall(open(path, errors="replace").read()):
        if re.search(r"[$`]", value):
            fail(f"{file} sets {variable} to {value}, which this check cannot read")
        refuse(file, variable, value.strip("\"'[]"))

# No test may be skipped on a status that a report ends with
# (SKIP_RETURN_CODE), pass where it fails (WILL_FAIL), be judged by its output
# and not its status (PASS_REGULAR_EXPRESSION; SKIP_REGULAR_EXPRESSION, which
# a report's own words can match), or not run (DISABLED).
# FAIL_REGULAR_EXPRESSION only adds a way to fail, and a skip on 77 is sound.
for test in tests:
    properties = properties_of(test)
    code = properties.get("SKIP_RETURN_CODE")
    if code is not None and int(code) % 256 in exitcodes:
        fail(f"{test['name']} has SKIP_RETURN_CODE {code}, a status that a sanitizer's report ends with "
             f"({', '.join(map(str, sorted(exitcodes)))}), and so is skipped on a report")
    # gtest_discover_tests's own skip, on GoogleTest's word for a skipped
    # case, is no sanitizer's.
    if properties.get("SKIP_REGULAR_EXPRESSION") == ["\\[  SKIPPED \\]"]:
        del properties["SKIP_REGULAR_EXPRESSION"]
    for name in "PASS_REGULAR_EXPRESSION", "SKIP_REGULAR_EXPRESSION":
        if name in properties:
            fail(f"{test['name']} has {name}, by which its output, not its status, decides its verdict")
    for name in "WILL_FAIL", "DISABLED":
        if name in properties and str(properties[name]).upper() not in ("0", "OFF", "FALSE", "NO", "N", "IGNORE", "NOTFOUND", ""):
            fail(f"{test['name']} has {name} set, and so passes on a report, or never runs")

# The runtime's own word: the planted faults, with each test's options.
faults = {"buffer": "AddressSanitizer", "int": "runtime error", "index": "runtime error", "leak": "LeakSanitizer"}
for settings, names in environments.items():
    for fault, report in faults.items():
        run = subprocess.run([planted, fault, "1"], env=dict(os.environ, **dict(settings)), capture_output=True, text=True)
        if run.returncode == 0 or report not in run.stderr:
            fail(f"with the sanitizer options of {', '.join(names)}, {dict(settings)}, planted {fault} 1 "
                 f"ends with status {run.returncode}, and no {report} report")
        else:
            print(f"with the options of {', '.join(names)}: planted {fault} 1 reported, status {run.returncode}")

# The buffer's size, from a program that the tree's compiler builds with the input's header.
compiler = entries[0]["arguments"][0] if "arguments" in entries[0] else shlex.split(entries[0]["command"])[0]
probe = os.path.join(work, "buffer_size")
build = subprocess.run([compiler, "-std=c++17", "-iquote", source, "-o", probe, probe + ".cpp"], capture_output=True, text=True)
if build.returncode != 0:
    sys.exit(f"FAIL: the program that gives the input's buffer size does not build:\n{build.stderr}")
buffer_size = int(subprocess.run([probe], capture_output=True, text=True, check=True).stdout)
longest = buffer_size + 1 + 255 + 2

cache = dict(re.findall(r"^([^#/\n][^:=\n]*)(?::[A-Z]+)?=(.*)$", open(os.path.join(tree, "CMakeCache.txt")).read(), re.M))

# A failed fuzz run may not be run again until it passes, nor one that timed
# out: not by the test preset (execution.repeat), nor by the ctest that runs
# this check (--repeat), as its command line says.
for preset in test_chain:
    mode = preset.get("execution", {}).get("repeat", {}).get("mode")
    if mode in ("until-pass", "after-timeout"):
        fail(f"the test preset {preset['name']} repeats a test {mode}, and so passes a fuzz run that failed")
process = os.getppid()
while process > 1:
    try:
        arguments = open(f"/proc/{process}/cmdline", "rb").read().decode(errors="replace").split("\0")
        process = int(open(f"/proc/{process}/stat").read().rpartition(")")[2].split()[1])
    except (OSError, ValueError, IndexError):
        break
    if os.path.basename(arguments[0]) == "ctest":
        for i, argument in enumerate(arguments):
            mode = arguments[i + 1] if argument == "--repeat" and i + 1 < len(arguments) else argument.partition("=")[2]
            if argument.startswith(("--repeat-until-pass", "--repeat-after-timeout")) \
                    or argument.startswith("--repeat") and re.match(r"(until-pass|after-timeout)", mode):
                fail(f"this check's ctest is run with {' '.join(arguments[i:i + 2])}, which passes a fuzz run that failed")

fuzz = [test for test in tests if test["name"] == "fuzz_dialogue"]
if fuzz:
    command = fuzz[0].get("command", [])
    properties = properties_of(fuzz[0])
    flags = {}
    positional = []
    for arg in command[1:]:
        if re.match(r"-[^-=]+=", arg):
            name, _, value = arg[1:].partition("=")
            flags[name] = value
        elif arg.startswith("-"):
            fail(f"fuzz_dialogue is given {arg}, no flag as libFuzzer reads one (-NAME=VALUE)")
        else:
            positional.append(arg)
    # The flags that the fuzz test may have, each checked for its sound values
    # below or here; any other flag can end the fuzzing early with status 0
    # (-exit_on_src_pos=, -runs=, -fork=...) or pass over what it finds.
    checked = {"jobs", "workers", "dict", "max_total_time", "max_len", "timeout", "error_exitcode", "timeout_exitcode",
               "detect_leaks", "rss_limit_mb", "close_fd_mask", "only_ascii"}
    # Length control off, so that inputs grow past a few KiB to a whole buffer;
    # the value profile on, which leads the fuzzer past the input's comparisons.
    either = {"use_value_profile": {"1"}, "print_final_stats": {"0", "1"}, "len_control": {"0"}}
    for name, value in flags.items():
        if name in either and value not in either[name]:
            fail(f"fuzz_dialogue is given -{name}={value}, not one of {', '.join(sorted(either[name]))}")
        elif name not in checked and name not in either:
            fail(f"fuzz_dialogue is given -{name}={value}, a flag that the fuzz test may not have, "
                 f"as it may end the fuzzing early or pass over what it finds")

    if flags.get("len_control") != "0":
        fail("fuzz_dialogue is not given -len_control=0, and libFuzzer's length control keeps its inputs to a few KiB")
    if flags.get("use_value_profile") != "1":
        fail("fuzz_dialogue is not given -use_value_profile=1, and so is not led past a comparison by how close it came")

    def number(name):
        digits = re.match(r"-?[0-9]*", flags.get(name, "")).group()
        return int(digits) if digits not in ("", "-") else 0

    if number("max_total_time") > 0:
        print(f"fuzz_dialogue: runs for {number('max_total_time')} seconds")
    else:
        fail(f"fuzz_dialogue is given no time to run for, or none above 0: {flags.get('max_total_time')}")
    if number("max_len") < longest:
        fail(f"fuzz_dialogue is given -max_len={flags.get('max_len', '(none: the corpus decides)')}, not at least "
             f"{longest}, a read of the whole {buffer_size} bytes of the input's buffer after the longest head")
    else:
        print(f"fuzz_dialogue: inputs of up to {number('max_len')} bytes, a read of the whole buffer after the longest head")
    for name in "error_exitcode", "timeout_exitcode":
        if name in flags and number(name) % 256 == 0:
            fail(f"fuzz_dialogue is given -{name}={flags[name]}, and so passes on what it finds")
    if not 0 < number("timeout") < number("max_total_time"):
        fail(f"fuzz_dialogue is given -timeout={flags.get('timeout', '(none: 1200)')}, and so finds no hang within its run")
    for name in "detect_leaks", "rss_limit_mb":
        if name in flags and number(name) == 0:
            fail(f"fuzz_dialogue is given -{name}={flags[name]}, and so finds no leak, or no input that takes all memory")
    if number("close_fd_mask") & 2:
        fail(f"fuzz_dialogue is given -close_fd_mask={flags['close_fd_mask']}, and so shows no sanitizer's report")
    # A file among them is run as an input, in place of fuzzing.
    folder = properties.get("WORKING_DIRECTORY", ".")
    for path in positional:
        if not os.path.isdir(os.path.join(folder, path)):
            fail(f"fuzz_dialogue is given {path}, no folder of inputs, and so runs it in place of fuzzing")
    # libFuzzer writes what it finds in its first folder: the build tree's,
    # not the tracked seeds.
    first = os.path.realpath(os.path.join(folder, positional[0])) if positional else ""
    if not first.startswith(os.path.realpath(tree) + os.sep):
        fail(f"fuzz_dialogue's first folder of inputs, where it writes what it finds, is {first or 'none'}, not in {tree}")
    # The input's tokens from the tracked dictionary, and inputs of any bytes.
    dictionary = os.path.join(source, "tests", "fuzz_dialogue.dict")
    given = os.path.join(folder, flags.get("dict", ""))
    if "dict" not in flags or not os.path.isfile(given) or not os.path.samefile(given, dictionary) \
            or "tests/fuzz_dialogue.dict" not in tracked:
        fail(f"fuzz_dialogue is given -dict={flags.get('dict', '(none)')}, not the tracked {dictionary}")
    if number("only_ascii") != 0:
        fail(f"fuzz_dialogue is given -only_ascii={flags['only_ascii']}, and so never tries other bytes")
    # The tracked seeds, every one that git has in tests/fuzz_seeds, in a
    # folder that the fuzz test starts from, as git, not the folder, says.
    seeds = os.path.join(source, "tests", "fuzz_seeds")
    if not any(os.path.isdir(os.path.join(folder, path)) and os.path.samefile(os.path.join(folder, path), seeds)
               for path in positional):
        fail(f"fuzz_dialogue is not given the tracked seeds, {seeds}, to start from: {' '.join(positional) or 'no folder'}")
    git = subprocess.run(["git", "-C", source, "ls-files", "-z", "--", "tests/fuzz_seeds"], capture_output=True, text=True)
    if git.returncode != 0:
        fail(f"git ls-files fails in {source}, and so says not which seeds the fuzz test must start from: {git.stderr.strip()}")
    tracked_seeds = [file for file in git.stdout.split("\0") if file]
    if git.returncode == 0 and not tracked_seeds:
        fail("git tracks no seed in tests/fuzz_seeds")
    for file in tracked_seeds:
        if not os.path.isfile(os.path.join(source, file)):
            fail(f"fuzz_dialogue's seeds lack {file}, which git tracks")
    # As many fuzzers as CMake says (HINDED_FUZZ_PROCESSES), each its own job.
    processes = cache.get("HINDED_FUZZ_PROCESSES", "")
    for name in "jobs", "workers":
        if flags.get(name) != processes:
            fail(f"fuzz_dialogue is given -{name}={flags.get(name, '(none)')}, not HINDED_FUZZ_PROCESSES, {processes or '(unset)'}")
    # A skip code, whichever, turns a failure into a skip; an expression of the
    # output, into a pass or a skip, whatever the status.
    for name in "SKIP_RETURN_CODE", "PASS_REGULAR_EXPRESSION", "SKIP_REGULAR_EXPRESSION":
        if name in properties:
            fail(f"fuzz_dialogue has {name}")
    for name in "WILL_FAIL", "DISABLED":
        if name in properties and str(properties[name]).upper() not in ("0", "OFF", "FALSE", "NO", "N", ""):
            fail(f"fuzz_dialogue has {name} set")
    if not failed:
        print("fuzz_dialogue: only known flags, fails on what it finds and shows it")
sys.exit(failed)
PYTHON

given=()
[[ -f $work/preset_environment ]] && mapfile -d '' given <"$work/preset_environment"

# The faults, planted at the program's start: NAME, then the text put before
# the dialogue.
declare -A plants=(
    [leak]=$'    static char *volatile lost;\n    lost = new char[1];\n    *lost = 0;\n    lost = nullptr;\n'
    [overread]=$'    char *block = new char[1];\n    static_cast<void>(*static_cast<volatile char *>(block + 1));\n    delete[] block;\n'
)
start='    dialoog(std::cin, std::cout);'
# Each copy's program, at its start, appends a line to the log of starts: its
# pid, its ancestors' pids (as /proc has each one's parent), each with the
# time it started, and the test that the environment names, if any; a test is
# one that starts the program where it is among them, by whatever name, link
# or loader it starts the program. A pid alone is not a process: on a busy
# machine a runner's pid is soon another's, and the starts of one test were
# taken for another's.
starts=$work/starts.log
: >"$starts"
# Writable by a test's other user too.
chmod 0711 "$work" && chmod 0622 "$starts"
logging=$'#include <cstdlib>\n#include <fstream>\n#include <sstream>\n#include <string>\n#include <unistd.h>\n'
logging_start="    // NOLINTBEGIN
    {
        std::ofstream starts(\"$(sed 's/[\\"]/\\&/g' <<<"$starts")\", std::ios::app);
        starts << ::getpid() << '\\t';
        for (long pid = ::getppid(); pid > 1;) {
            std::ifstream stat(\"/proc/\" + std::to_string(pid) + \"/stat\");
            std::string line;
            std::getline(stat, line);
            std::istringstream rest(line.substr(line.rfind(')') + 1));
            std::string field[20];
            for (auto &value : field)
                rest >> value;
            if (!rest)
                break;
            starts << pid << ':' << field[19] << ' ';
            pid = std::atol(field[1].c_str());
        }
        const char *test = std::getenv(\"HINDED_SANITIZERS_TEST\");
        starts << '\\t' << (test ? test : \"\") << std::endl;
    }
    // NOLINTEND
"

# The copies are configured as this tree is: its generator, and every entry of
# its cache that a preset or a user sets (all but INTERNAL and STATIC), so that
# an option of the sanitize preset's alone reaches them too.
configure=(-G "$(sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' "$tree/CMakeCache.txt")")
while IFS= read -r entry; do
    configure+=("-D$entry")
done < <(grep -E '^[^#/][^:=]*:(BOOL|STRING|FILEPATH|PATH|UNINITIALIZED)=' "$tree/CMakeCache.txt")

# verdicts LOG: each test's name and ctest's word on it, as ctest's LOG has them.
verdicts() {
    sed -n 's/^.*Test *#[0-9]*: \([^ ]*\) [ .]*\**\([A-Za-z][A-Za-z ]*[A-Za-z]\) *[0-9.]* sec$/\1 \2/p' "$1"
}

# plant NAME: the project copied, the fault NAME planted before the dialogue,
# configured as this tree is and all its targets built, in $work/NAME. Where
# the source is a git checkout, the copy is one too, with the files that git
# tracks here committed, so that a test that asks git for the sources (git
# ls-files) finds them there as here.
plant() {
    local dir=$work/$1 text
    mkdir -p "$dir/source"
    tar -C "$source" --exclude=./.git --exclude-tag-all=CMakeCache.txt -cf - . | tar -C "$dir/source" -xf - || return 1
    text=$(cat "$dir/source/main.cpp" && echo .) || return 1
    text=${text%.}
    if [[ $text != *"$start"* ]]; then
        echo "FAIL: $1: main.cpp no longer has the line to plant the fault before: $start"
        return 1
    fi
    printf '%s' "$logging${text%%"$start"*}$logging_start${plants[$1]}$start${text#*"$start"}" >"$dir/source/main.cpp"
    if git -C "$source" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git -C "$source" ls-files -z | (
            cd "$dir/source" &&
                while IFS= read -r -d '' file; do
                    [[ -e $file || -L $file ]] && printf '%s\0' "$file"
                done
        ) >"$dir/tracked" || return 1
        git -C "$dir/source" init -q &&
            git -C "$dir/source" add --pathspec-from-file="$dir/tracked" --pathspec-file-nul &&
            git -C "$dir/source" -c user.name=sanitizers -c user.email=sanitizers@localhost -c commit.gpgsign=false \
                commit -q --no-verify -m "the project, with the fault $1 planted" || {
            echo "FAIL: $1: the copy's files that git tracks here cannot be committed there"
            return 1
        }
    fi
    if ! "$cmake" -S "$dir/source" -B "$dir/build" "${configure[@]}" >"$dir/build.log" 2>&1 ||
        ! "$cmake" --build "$dir/build" >>"$dir/build.log" 2>&1; then
        echo "FAIL: $1: the project with the fault does not build:"
        sed 's/^/    /' "$dir/build.log"
        return 1
    fi
}

# file NAME: a test's NAME as a file's name (test names hold slashes).
file() {
    local name=${1//%/%25}
    printf '%s' "${name//\//%2F}"
}

# test_run TREE LOG NAME: the test NAME of TREE, alone, as ctest runs it with
# the preset's environment, which names it to the copies' programs; ctest's
# output in LOG.
test_run() {
    local tree=$1 log=$2 name=$3
    env "${given[@]}" HINDED_SANITIZERS_TEST="$name" \
        "$ctest" --test-dir "$tree" -R "^$(sed 's/[][\.^$*+?(){}|]/\\&/g' <<<"$name")\$" \
        --output-on-failure >"$log" 2>&1
}

# run_tests TREE LOG-PREFIX NAME...: the tests NAME of TREE, each alone and
# all at once; each one's output in LOG-PREFIX-NAME.
run_tests() {
    local tree=$1 prefix=$2 name
    shift 2
    for name; do
        test_run "$tree" "$prefix-$(file "$name")" "$name" &
    done
    wait
}

# The tests that run the program are found by what they do, not by how they
# name it: in the copy with the heap read past a block, every test that the
# sanitize preset runs is run, a few at a time, each by a shell whose pid and
# start time are kept; a test that the copy's program logs a start in (by that
# pid and time among the program's ancestors', or by the test that the
# environment names) must fail on the report. One that starts none may pass
# or fail. No test runs under a tracer, under which a sanitized program's
# LeakSanitizer fails its end and a test can stop before it starts the
# program.
begun=$EPOCHREALTIME
for fault in "${!plants[@]}"; do
    plant "$fault" >"$work/$fault.plant" 2>&1 &
done
wait
cat "$work/overread.plant" "$work/leak.plant"
mapfile -t every < <("$ctest" --test-dir "$work/overread/build" -N | sed -n 's/^ *Test *#[0-9]*: //p' | grep -x -F -f <(printf '%s\n' "$run"))
: >"$work/runners"
for name in "${every[@]}"; do
    while (($(jobs -r -p | wc -l) >= $(nproc))); do
        wait -n || true # a test's own verdict is read from its log
    done
    {
        started=$(</proc/$BASHPID/stat) && read -r -a field <<<"${started##*) }" &&
            printf '%s:%s\t%s\n' "$BASHPID" "${field[19]}" "$name" >>"$work/runners"
        test_run "$work/overread/build" "$work/overread.log-$(file "$name")" "$name"
    } &
done
wait
copied=$work/overread/build/$(realpath --relative-to="$tree" "$hinded")
"$python3" - "$work/runners" "$starts" >"$work/starting" <<'PYTHON'
import sys

runners, starts = sys.argv[1:3]
tests = dict(line.rstrip("\n").split("\t", 1) for line in open(runners))
for line in open(starts, errors="replace"):
    pid, ancestors, named = (line.rstrip("\n").split("\t", 2) + ["", ""])[:3]
    for runner in ancestors.split():
        if runner in tests:
            print(tests[runner])
    if named in tests.values():
        print(named)
PYTHON
mapfile -t whole < <(sort -u "$work/starting")
# Those that the project has had from the start must be among them, so that a
# test that stopped running the program is not left out unseen.
for name in transcripts dialogue streams huge_input readme_example man_page; do
    printf '%s\n' "${whole[@]}" | grep -q -x -F "$name" || {
        echo "FAIL: $name does not start $copied, as the program's log of its starts says"
        failed=1
    }
done
echo "the tests that start the program, as it logs its starts: ${whole[*]}"
run_tests "$work/leak/build" "$work/leak.log" "${whole[@]}" &
run_tests "$view" "$work/sound.log" "${whole[@]}"
wait
for name in "${whole[@]}"; do
    log=$work/sound.log-$(file "$name")
    word=$(verdicts "$log" | sed -n "s/^$name //p")
    if [[ $word == Passed ]]; then
        echo "$name: passes in this tree"
    else
        echo "FAIL: $name: ${word:-not run} in this tree, where it must pass; ctest said:"
        sed 's/^/    /' "$log"
        failed=1
    fi
done
# A planted test must fail on the report of its own tree's program: the
# report that shows the planted fault's line in the copy's main.cpp, or,
# where no llvm-symbolizer names the lines, the copy's program in its frames,
# or that the runtime makes under a pid that the copy's program logged a
# start under (a program started by the loader, whose frames the symbolizer
# cannot place).
built=$(realpath --relative-to="$tree" "$hinded")
cut -f1 "$starts" | sort -u >"$work/started"
declare -A reports=([leak]='ERROR: LeakSanitizer: detected memory leaks' [overread]='ERROR: AddressSanitizer: heap-buffer-overflow')
for fault in "${!plants[@]}"; do
    for name in "${whole[@]}"; do
        log=$work/$fault.log-$(file "$name")
        word=$(verdicts "$log" 2>/dev/null | sed -n "s/^$name //p")
        if [[ $word == Failed ]] && grep -q -F "${reports[$fault]}" "$log" &&
            { grep -q -F "$work/$fault/source/main.cpp:" "$log" || grep -q -F "($work/$fault/build/$built+0x" "$log" ||
                grep -F "${reports[$fault]}" "$log" | sed -n 's/^.*==\([0-9]*\)==ERROR: .*$/\1/p' | grep -x -F -f "$work/started" >/dev/null; }; then
            echo "$name: fails with the planted $fault, on its report"
        else
            echo "FAIL: $name: ${word:-not run} with the planted $fault, where it must fail on the report" \
                "'${reports[$fault]}' at $work/$fault/source/main.cpp; ctest said:"
            sed 's/^/    /' "$log" 2>/dev/null
            failed=1
        fi
    done
done
echo "the copies built and their tests run in $(awk -v a="$begun" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", b - a }') s"
exit $failed
