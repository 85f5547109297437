#!/usr/bin/env python3
"""The Debian package's program is compiled and linked with every flag that
dpkg-buildflags gives for its machine, with all hardening on, as Debian's
packages are: each compile command of the build tree (compile_commands.json)
holds every one of CPPFLAGS and CXXFLAGS, and the link command of hinded
every one of LDFLAGS. dpkg-buildflags runs in the sources, as in a package's
build. Usage: build_flags.py BUILD-TREE MACHINE SOURCE-DIR"""

import json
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


compile_flags = flags("CPPFLAGS") + flags("CXXFLAGS")
with open(os.path.join(tree, "compile_commands.json"), encoding="utf-8") as file:
    commands = json.load(file)
if not commands:
    print(f"FAIL: no compile command in {tree}")
    failed = 1
for entry in commands:
    command = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    holds(f"compiling {os.path.relpath(entry['file'], source)}", command, compile_flags)
# Ninja gives the commands that make a target when asked, its link last;
# Makefile generators write each target's link command into its own file.
link = os.path.join(tree, "CMakeFiles", "hinded.dir", "link.txt")
if os.path.exists(os.path.join(tree, "build.ninja")):
    answer = subprocess.run(["ninja", "-C", tree, "-t", "commands", "hinded"],
                            capture_output=True, text=True, check=True)
    holds("linking hinded", shlex.split(answer.stdout.splitlines()[-1]), flags("LDFLAGS"))
elif os.path.exists(link):
    with open(link, encoding="utf-8") as file:
        holds("linking hinded", shlex.split(file.read()), flags("LDFLAGS"))
else:
    print(f"FAIL: no link command of hinded: {link}")
    failed = 1
sys.exit(failed)
