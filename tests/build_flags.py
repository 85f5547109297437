#!/usr/bin/env python3
"""The Debian package's program is compiled and linked with every flag that
dpkg-buildflags gives for its machine, with all hardening on, as Debian's
packages are: each compile command of hinded and its parts, as the build
tree's Ninja gives them, holds every one of CPPFLAGS and CXXFLAGS, and its
link command every one of LDFLAGS. dpkg-buildflags runs in the sources, as in a package's
build. Usage: build_flags.py BUILD-TREE MACHINE SOURCE-DIR"""

import os
import shlex
import subprocess
import sys

tree, machine, source = sys.argv[1:]
environment = dict(os.environ, DEB_HOST_ARCH=machine, DEB_BUILD_MAINT_OPTIONS="hardening=+all")
environment.pop("CC", None)
environment.pop("CXX", None)


def flags(kind):
    answer = subprocess.run(["dpkg-buildflags", "--get", kind], cwd=source, env=environment,
                            capture_output=True, text=True, check=True)
    return shlex.split(answer.stdout)


failed = 0


def holds(what, command, wanted):
    global failed
    missing = [flag for flag in wanted if flag not in command]
    if missing:
        failed = 1
        print(f"FAIL: {what} lacks {' '.join(missing)}")
    else:
        print(f"{what}: all of {' '.join(wanted)}")


# Ninja gives the commands that make a target when asked: the compiles of
# hinded and of its parts, their archives, and its link last.
answer = subprocess.run(["ninja", "-C", tree, "-t", "commands", "hinded"], capture_output=True, text=True, check=True)
commands = [shlex.split(line) for line in answer.stdout.splitlines()]
compiles = [command for command in commands if "-c" in command]
if not compiles:
    print(f"FAIL: no compile command in {tree}")
    failed = 1
compile_flags = flags("CPPFLAGS") + flags("CXXFLAGS")
for command in compiles:
    holds(f"compiling {os.path.relpath(command[command.index('-c') + 1], source)}", command, compile_flags)
holds("linking hinded", commands[-1], flags("LDFLAGS"))
sys.exit(failed)
