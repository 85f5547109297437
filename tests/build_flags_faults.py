#!/usr/bin/env python3
"""build_flags.py catches a build whose later arguments undo a flag of
Debian's: for each fault of the table, a build tree of one compile and one
link, with MACHINE's compiler, Debian's flags as dpkg-buildflags gives them
and the fault after them, as a target's options or debian/rules'
DEB_CXXFLAGS_MAINT_APPEND would put it. build_flags.py must fail there,
naming the source and the flag undone; without a fault it must pass.
-fstack-clash-protection, -fcf-protection on x86 and
-mbranch-protection=standard on arm64, which Debian 12's dpkg-buildflags
does not give, are added through its own DEB_CXXFLAGS_MAINT_APPEND, so that
their undoing is asked about too.
Usage: build_flags_faults.py MACHINE SOURCE-DIR"""

import concurrent.futures
import os
import re
import shlex
import subprocess
import sys
import tempfile

machine, source = sys.argv[1:]
here = os.path.dirname(os.path.abspath(__file__))
x86 = machine in ("amd64", "i386")
appended = ["-fstack-clash-protection"] + (["-fcf-protection"] if x86 else [])
appended += ["-mbranch-protection=standard"] if machine == "arm64" else []
environment = dict(os.environ, DEB_HOST_ARCH=machine, DEB_CXXFLAGS_MAINT_APPEND=" ".join(appended))
environment.pop("CC", None)
environment.pop("CXX", None)
triplet = subprocess.run(["dpkg-architecture", "-a", machine, "-qDEB_HOST_GNU_TYPE"], env=environment,
                         capture_output=True, text=True, check=True).stdout.strip()
compiler = f"{triplet}-g++"


def dpkg_flags(kind):
    rules = subprocess.run(["make", "-s", "--no-print-directory", "-f", "debian/rules", "--eval",
                            ".options: ; @echo '$(DEB_BUILD_MAINT_OPTIONS)'", ".options"],
                           cwd=source, env=environment, capture_output=True, text=True, check=True)
    answer = subprocess.run(["dpkg-buildflags", "--get", kind], cwd=source,
                            env=dict(environment, DEB_BUILD_MAINT_OPTIONS=rules.stdout.strip()),
                            capture_output=True, text=True, check=True)
    return shlex.split(answer.stdout)


# Each fault: the arguments after Debian's in the compile command, the
# machines it applies to (None: all), and the flag that build_flags.py must
# name as undone ("" for none). -Wno-format is none of them: the compiler
# refuses -Werror=format-security without -Wformat, so no such build is made.
FAULTS = [
    ("", None, ""),
    ("-U_FORTIFY_SOURCE", None, "-D_FORTIFY_SOURCE="),
    ("-D_FORTIFY_SOURCE=1", None, "-D_FORTIFY_SOURCE="),
    ("-O0", None, "-D_FORTIFY_SOURCE="),
    ("-O0", None, "-O2"),
    ("-fno-stack-protector", None, "-fstack-protector-strong"),
    ("-fstack-protector", None, "-fstack-protector-strong"),
    ("-fno-PIE", None, "PIE"),
    ("-fPIC", None, "PIE"),
    ("-fno-stack-clash-protection", None, "-fstack-clash-protection"),
    ("-fcf-protection=none", ("amd64", "i386"), "-fcf-protection"),
    ("-fcf-protection=branch", ("amd64", "i386"), "-fcf-protection"),
    ("-mbranch-protection=none", ("arm64",), "-mbranch-protection=standard"),
    ("-mbranch-protection=pac-ret", ("arm64",), "-mbranch-protection=standard"),
    ("-Wno-format-security", None, "-Werror=format-security"),
    ("-Wno-error=format-security", None, "-Werror=format-security"),
    ("-Wno-date-time", None, "-Wdate-time"),
    ("-w", None, "-Wformat"),
    ("-w", None, "-Wdate-time"),
]
compile_flags = dpkg_flags("CPPFLAGS") + dpkg_flags("CXXFLAGS")
link_flags = dpkg_flags("LDFLAGS")


def check(work, name, fault, link):
    """build_flags.py's status and output on a tree that compiles a probe, with FAULT after
    Debian's flags, and links it with LINK."""
    tree = os.path.join(work, name)
    os.mkdir(tree)
    probe = os.path.join(work, "probe.cpp")
    compile_command = [compiler, *compile_flags, *shlex.split(fault),
                       "-MD", "-MT", "probe.o", "-MF", "probe.o.d", "-o", "probe.o", "-c", probe]
    link_command = [compiler, *compile_flags, *link, "probe.o", "-o", "hinded"]
    with open(os.path.join(tree, "build.ninja"), "w") as file:
        file.write(f"rule compile\n  command = {shlex.join(compile_command)}\n"
                   f"rule link\n  command = {shlex.join(link_command)}\n"
                   "build probe.o: compile\nbuild hinded: link probe.o\n")
    answer = subprocess.run([sys.executable, os.path.join(here, "build_flags.py"), tree, machine, source],
                            env=environment, capture_output=True, text=True)
    return answer.returncode, answer.stdout + answer.stderr


def names(said, pattern):
    return re.search(pattern, said, re.MULTILINE) is not None


cases = [case for case in FAULTS if not case[1] or machine in case[1]]
failed = 0
with tempfile.TemporaryDirectory() as work:
    with open(os.path.join(work, "probe.cpp"), "w") as file:
        file.write('#include <cstdio>\nint main() { std::puts("probe"); }\n')
    # The cases run side by side, as each waits mostly for make and the compiler.
    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        answers = list(pool.map(lambda numbered: check(work, str(numbered[0]), numbered[1][0], link_flags),
                                enumerate(cases)))
        answers.append(check(work, "link", "", []))
    for (fault, _, flag), (status, said) in zip(cases, answers):
        if flag:
            caught = status == 1 and names(said, rf"^FAIL: compiling \S*probe\.cpp: {re.escape(flag)}[^:]* undone: ")
            what = f"{machine}, {fault}: build_flags.py names {flag} undone"
        else:
            caught = status == 0
            what = f"{machine}, no fault: build_flags.py passes"
        print(("" if caught else "FAIL: ") + what)
        if not caught:
            failed = 1
            print(said, end="")
    status, said = answers[-1]
    if status == 1 and names(said, f"^FAIL: linking hinded lacks {re.escape(' '.join(link_flags))}$"):
        print(f"{machine}, a link without LDFLAGS: build_flags.py names them")
    else:
        failed = 1
        print(f"FAIL: {machine}, a link without LDFLAGS: build_flags.py does not name them\n{said}", end="")
sys.exit(failed)
