#!/usr/bin/env python3
"""build_flags.py catches a build that lacks or undoes a flag of Debian's:
for each fault of the table, a copy of debian/ and a build tree of one
compile and one link (two compiles where the fault is in the second alone),
built, with MACHINE's compiler, Debian's flags as dpkg-buildflags gives them
with the copy's DEB_BUILD_MAINT_OPTIONS, and the fault after them, as a
target's options or debian/rules' DEB_CXXFLAGS_MAINT_APPEND would put it, or
in the probe's source, in the link, in what the link reads, in the user's
settings of dpkg-buildflags, or in the copy of debian/rules, which then asks
for less than every hardening feature. build_flags.py must fail there, naming the
source and the flag undone, or the flag that differs, and debian/rules
where its options give less; without a fault it must pass.
-fstack-clash-protection, -fcf-protection on x86 and
-mbranch-protection=standard on arm64, which Debian 12's dpkg-buildflags
does not give, are added through the copy of debian/rules'
DEB_CXXFLAGS_MAINT_APPEND, so that their undoing is asked about too; the
same variables in the user's environment are a fault.
Usage: build_flags_faults.py MACHINE SOURCE-DIR"""

import concurrent.futures
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

machine, source = sys.argv[1:]
here = os.path.dirname(os.path.abspath(__file__))
x86 = machine in ("amd64", "i386")
appended = ["-fstack-clash-protection"] + (["-fcf-protection"] if x86 else [])
appended += ["-mbranch-protection=standard"] if machine == "arm64" else []
environment = dict(os.environ, DEB_HOST_ARCH=machine)
environment.pop("CC", None)
environment.pop("CXX", None)
triplet = subprocess.run(["dpkg-architecture", "-a", machine, "-qDEB_HOST_GNU_TYPE"], env=environment,
                         capture_output=True, text=True, check=True).stdout.strip()
compiler = f"{triplet}-g++"


def dpkg_flags(package, env):
    """dpkg-buildflags' flags of each kind in PACKAGE in the environment ENV, as
    dh's build has them: asked in a recipe of its debian/rules, with what the
    rules export (their options, their MAINT variables)."""
    answer = subprocess.run(["make", "-s", "--no-print-directory", "-f", "debian/rules", "--eval",
                             ".flags: ; @dpkg-buildflags --dump", ".flags"],
                            cwd=package, env=env, capture_output=True, text=True, check=True)
    lines = answer.stdout.splitlines()
    return {kind: shlex.split(value) for kind, _, value in (line.partition("=") for line in lines)}


PROBE = '#include <cstdio>\nint main() { std::puts("probe"); }\n'
RULES_OPTIONS = "export DEB_BUILD_MAINT_OPTIONS = hardening=+all\n"
# The flags that debian/rules adds to dpkg's in every case.
MAINT = f"export DEB_CXXFLAGS_MAINT_APPEND = {' '.join(appended)}\n"


def undone(flag):
    return rf"compiling \S*probe\.cpp: {re.escape(flag)}[^:]* undone: "


def differs(flag):
    return rf"compiling \S*probe\.cpp: {re.escape(flag)}[^:]* differs: .*not dpkg's"


def by_source(what, file="probe.cpp"):
    """What build_flags.py says of WHAT in FILE, in the sources by its relative
    path, or by its real path where FILE is a file of ELSEWHERE's."""
    where = rf"/\S*{re.escape(file)}" if file.startswith(ELSEWHERE) else re.escape(file)
    return rf"compiling \S*probe\.cpp: {where}:\d+ undoes dpkg's flags.*{what}"


def hidden_file(how, file):
    return rf"compiling \S*probe\.cpp: {re.escape(file)} {how}"


def hidden(how, file="probe.cpp"):
    return rf"compiling \S*probe\.cpp: {re.escape(file)}:\d+ {how}"


# A folder beside the package's, outside its sources, for the project's files
# that a build reads from elsewhere.
ELSEWHERE = "elsewhere"
BY_RULES = r".* \(debian/rules' DEB_BUILD_MAINT_OPTIONS=.* gives no "


def case(expected="", fault="", machines=None, probe=PROBE, rules=RULES_OPTIONS, first=False, headers=None,
         elsewhere=None, links=None, built=None, prebuilt=None, linked="{path}", archive=None, custom=False,
         library=None, link_fault="", environ=None, user_config=None, launcher="", link_launcher="",
         silent=False, driver_settings=None, maint=MAINT, tree_files=None):
    """A fault: the arguments after Debian's in the probe's compile, the machines it
    applies to (None: all), what build_flags.py must say in a FAIL line ("" for
    none: it must pass), the probe's source, debian/rules' line of options,
    whether a faultless compile comes before the probe's, the project's
    headers beside the probe, by name (the compile runs in obj/, beside them),
    the project's files in a folder outside the sources, which the arguments
    name as ELSEWHERE, symbolic links beside the probe to those files, the
    project's files that the build makes in its tree (as configure_file does),
    an object or archive beside the probe, made before the build with
    PREBUILT_FLAGS and linked into hinded as LINKED names it (its {path}
    alone, as a library of a path is, or in other words, in a response file
    "@" or a file of driver settings, "-specs"), or put into an archive of the first
    compile's object (ARCHIVE "post_build", as a POST_BUILD ar r does) or
    into one that a command with no input makes ("custom"), and
    whether an object that add_custom_command makes (cd ... && compiler) is
    linked too, and a library of the system's linked by its path, as the
    compiler finds it, the arguments after Debian's in the link, and the
    user's own settings of dpkg-buildflags, which the build has: variables of
    the environment, and the text of a buildflags.conf in XDG_CONFIG_HOME, and
    a launcher that runs the probe's compiler, or the link's
    (CMAKE_CXX_COMPILER_LAUNCHER, CMAKE_CXX_LINKER_LAUNCHER), and whether the
    compiler answers no -Q --help=..., as clang does not (SILENT_COMPILER),
    and the text of a file of driver settings, weak.driver, in the tree, for the link to name,
    debian/rules' lines of MAINT variables after its options, and other files of the
    tree, by name, with their texts (a response file of the linker's)."""
    return dict(expected=expected, fault=fault, machines=machines, probe=probe, rules=rules, first=first,
                headers=headers or {}, elsewhere=elsewhere or {}, links=links or {}, built=built or {},
                prebuilt=prebuilt, linked=linked, archive=archive, custom=custom, library=library,
                link_fault=link_fault, environ=environ or {}, user_config=user_config, launcher=launcher,
                link_launcher=link_launcher, silent=silent, driver_settings=driver_settings, maint=maint, tree_files=tree_files or {})


PREBUILT_FLAGS = ["-O0", "-fno-stack-protector"]


# -Wno-format is none of them: the compiler refuses -Werror=format-security
# without -Wformat, so no such build is made.
FAULTS = [
    case(),
    case(undone("-D_FORTIFY_SOURCE="), "-U_FORTIFY_SOURCE"),
    case(undone("-D_FORTIFY_SOURCE="), "-D_FORTIFY_SOURCE=1"),
    case(undone("-D_FORTIFY_SOURCE="), "-O0"),
    case(undone("-O2"), "-O0"),
    case(differs("-O2"), "-O1"),
    case(differs("-O2"), "-Os"),
    case(differs("-O2"), "-Og"),
    # One optimization of dpkg's level taken out, or changed, with the level kept.
    case(differs("-ftree-loop-vectorize"), "-fno-tree-vectorize"),
    case(differs("-finline"), "-fno-inline"),
    case(differs("-fstrict-aliasing"), "-fno-strict-aliasing"),
    case(differs("-ftrivial-auto-var-init="), "-ftrivial-auto-var-init=pattern"),
    # Instrumentation, the stack protector's guard elsewhere, the compiler's
    # parameters: each changes the code, with no answer of the compiler's to ask.
    *[case(rf"compiling \S*probe\.cpp: the command has {re.escape(fault)}, which dpkg's flags do not", fault)
      for fault in ("--coverage", "-fprofile-arcs", "-ftest-coverage", "-fprofile-generate",
                    "-fprofile-update=atomic", "--param=ssp-buffer-size=64", "--param ssp-buffer-size=64",
                    "-Wa,--execstack", "-Xassembler --execstack")],
    # An optimization that the compiler lists with no state at dpkg's flags.
    case(r"compiling \S*probe\.cpp: -fdelete-null-pointer-checks differs: -Q --help=optimizers has \[disabled\], "
         r"which with dpkg's flags alone it does not list", "-fsanitize=undefined", link_fault="-fsanitize=undefined"),
    # Link-time optimization makes the code at the link, which no compile examined here made.
    case(r"linking hinded reads /\S*\.ltrans0\.ltrans\.o, a temporary object of link-time optimization \(-flto\), "
         r"which dpkg's flags do not", "-flto", link_fault="-flto"),
    case(r"compiling \S*probe\.cpp: the command has -mstack-protector-guard=global, which dpkg's flags do not",
         "-mstack-protector-guard=global", ("amd64", "i386")),
    *[case(rf"linking hinded: the command has {re.escape(fault)}, which dpkg's flags do not", link_fault=fault)
      for fault in ("--coverage", "-fprofile-arcs")],
    # The link tells the linker of the program's layout what dpkg's LDFLAGS do not.
    *[case(rf"linking hinded: the command gives the linker -z {keyword}, which dpkg's LDFLAGS do not",
           link_fault=fault) for keyword, fault in (
        ("noseparate-code", "-Wl,-z,noseparate-code"), ("execstack", "-Wl,-zexecstack"), ("execstack", "-zexecstack"),
        ("norelro", "-Xlinker -z -Xlinker norelro"), ("lazy", "-z lazy"))],
    # Or a response file of the linker's does.
    *[case(r"linking hinded: the command gives the linker -z execstack, which dpkg's LDFLAGS do not",
           link_fault=fault, tree_files={"ld.rsp": "-z execstack\n"}) for fault in ("-Wl,@ld.rsp", "-Xlinker @ld.rsp")],
    case(r"linking hinded: the command has -specs=weak\.driver, which dpkg's LDFLAGS do not",
         link_fault="-specs=weak.driver", driver_settings="*link:\n+ -z lazy\n"),
    # The project's own choice: no fused multiply-add.
    case(fault="-ffp-contract=off"),
    case(undone("-fstack-protector-strong"), "-fno-stack-protector"),
    case(undone("-fstack-protector-strong"), "-fstack-protector"),
    case(differs("-fstack-protector-strong"), "-fstack-protector-all"),
    case(differs("-D_FORTIFY_SOURCE="), "-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=3"),
    case(undone("PIE"), "-fno-PIE"),
    case(undone("PIE"), "-fPIC"),
    case(undone("-fstack-clash-protection"), "-fno-stack-clash-protection"),
    case(undone("-fcf-protection"), "-fcf-protection=none", ("amd64", "i386")),
    # GCC 14 adds -fcf-protection's levels up, so branch alone needs none first.
    case(undone("-fcf-protection"), "-fcf-protection=none -fcf-protection=branch", ("amd64", "i386")),
    case(undone("-fcf-protection"), "-mmanual-endbr", ("amd64", "i386")),
    case(undone("-mbranch-protection=standard"), "-mbranch-protection=none", ("arm64",)),
    case(undone("-mbranch-protection=standard"), "-mbranch-protection=pac-ret", ("arm64",)),
    case(undone("-Werror=format-security"), "-Wno-format-security"),
    case(undone("-Werror=format-security"), "-Wno-error=format-security"),
    case(undone("-Wdate-time"), "-Wno-date-time"),
    case(undone("-Wformat"), "-w"),
    case(undone("-Wdate-time"), "-w"),
    # Only the second of two compiles has the fault.
    case(undone("-fstack-protector-strong"), "-fno-stack-protector", first=True),
    # The project's own source undoes a flag.
    case(undone("-D_FORTIFY_SOURCE="), probe="#undef _FORTIFY_SOURCE\n" + PROBE),
    # Fortification undone around the system's headers alone, restored before
    # the source ends.
    case(by_source("#undef _FORTIFY_SOURCE"),
         probe='#pragma push_macro("_FORTIFY_SOURCE")\n#undef _FORTIFY_SOURCE\n#include <cstdio>\n'
               '#pragma pop_macro("_FORTIFY_SOURCE")\nint main() { std::puts("probe"); }\n'),
    case(by_source("#define _FORTIFY_SOURCE 1"),
         probe="#undef _FORTIFY_SOURCE\n#define _FORTIFY_SOURCE 1\n#include <cstdio>\n#undef _FORTIFY_SOURCE\n"
               "#define _FORTIFY_SOURCE 2\nint main() { std::puts(\"probe\"); }\n"),
    case(by_source("#undef __SSP_STRONG__"),
         probe="#undef __SSP_STRONG__\n#include <cstdio>\n#define __SSP_STRONG__ 3\n" + PROBE.split("\n", 1)[1]),
    # The C library's own macros of fortification, set between its headers.
    case(by_source("#undef __USE_FORTIFY_LEVEL"),
         probe="#include <features.h>\n#undef __USE_FORTIFY_LEVEL\n#define __USE_FORTIFY_LEVEL 0\n" + PROBE),
    case(by_source("#define __bos", "guard.h"), probe='#include "guard.h"\n' + PROBE,
         headers={"guard.h": "#include <sys/cdefs.h>\n#undef __bos\n#define __bos(pointer) ((__SIZE_TYPE__) -1)\n"}),
    case(by_source("#define __OPTIMIZE_SIZE__"), probe="#define __OPTIMIZE_SIZE__ 1\n" + PROBE),
    # Any name that the language reserves to the compiler and its libraries.
    case(by_source("#define __builtin_object_size", "guard.h"), probe='#include "guard.h"\n' + PROBE,
         headers={"guard.h": "#define __builtin_object_size(pointer, type) ((__SIZE_TYPE__) -1)\n"}),
    case(by_source("#define __fortify_function"),
         probe="#include <sys/cdefs.h>\n#undef __fortify_function\n#define __fortify_function inline\n" + PROBE),
    case(by_source("#define __glibc_objsize"),
         probe="#include <sys/cdefs.h>\n#undef __glibc_objsize\n#define __glibc_objsize(pointer) ((__SIZE_TYPE__) -1)\n"
               + PROBE),
    case(by_source("#undef _GLIBCXX_ASSERTIONS"), probe="#undef _GLIBCXX_ASSERTIONS\n" + PROBE),
    # Or the command sets one, with -D or -U.
    *[case(rf"compiling \S*probe\.cpp: the command sets {name}, a name reserved .*: {re.escape(option)}$", fault)
      for name, option, fault in (
          ("__builtin_object_size", "-D__builtin_object_size(pointer,type)=((__SIZE_TYPE__)-1)",
           "'-D__builtin_object_size(pointer,type)=((__SIZE_TYPE__)-1)'"),
          ("__OPTIMIZE_SIZE__", "-D__OPTIMIZE_SIZE__", "-D__OPTIMIZE_SIZE__"),
          ("__USE_FORTIFY_LEVEL", "-D __USE_FORTIFY_LEVEL=0", "-D __USE_FORTIFY_LEVEL=0"),
          ("_GLIBCXX_ASSERTIONS", "-U_GLIBCXX_ASSERTIONS", "-U_GLIBCXX_ASSERTIONS"))],
    case(by_source("#pragma GCC optimize"), probe='#pragma GCC optimize("O0")\n' + PROBE),
    case(by_source("-Wformat-security"), probe='#pragma GCC diagnostic ignored "-Wformat-security"\n' + PROBE),
    case(by_source("-Wformat-security"),
         probe='#define QUIET _Pragma("GCC diagnostic ignored \\"-Wformat-security\\"")\nQUIET\n' + PROBE),
    # An error of Debian's lowered to a warning.
    case(by_source("-Wformat-security"), probe='#pragma GCC diagnostic warning "-Wformat-security"\n' + PROBE),
    # Each warning that dpkg's -Wformat turns on is dpkg's, and only those are.
    case(by_source("-Wnonnull"), probe='#pragma GCC diagnostic ignored "-Wnonnull"\n' + PROBE),
    case(probe='#pragma GCC diagnostic ignored "-Wformat-nonliteral"\n' + PROBE),
    case(by_source("no_stack_protector"), probe=PROBE.replace("int main", "[[gnu::no_stack_protector]] int main")),
    case(by_source("no_stack_protector"),
         probe="#define UNGUARDED __attribute__((__no_stack_protector__))\n"
               + PROBE.replace("int main", "UNGUARDED int main")),
    case(by_source("optimize"), probe=PROBE.replace("int main", '__attribute__((optimize("O1"))) int main')),
    case(by_source("nocf_check"), probe=PROBE.replace("int main", "__attribute__((nocf_check)) int main")),
    case(by_source("cold"), probe=PROBE.replace("int main", "[[gnu::cold]] int main")),
    case(by_source("hot"), probe=PROBE.replace("int main", "__attribute__((hot)) int main")),
    case(by_source("target_clones"),
         probe='[[gnu::target_clones("default", "arch=x86-64-v3")]] int unguarded() { return 0; }\n' + PROBE),
    # An attribute's tokens may stand apart, on lines of their own.
    case(by_source("no_stack_protector"),
         probe=PROBE.replace("int main", "__attribute__((\nno_stack_protector)) int main")),
    case(by_source("no_stack_protector"),
         probe=PROBE.replace("int main", "__attribute__( (no_stack_protector) ) int main")),
    case(by_source("no_stack_protector"), probe=PROBE.replace("int main", "[ [gnu::no_stack_protector] ] int main")),
    case(by_source("optimize"), probe=PROBE.replace("int main", '__attribute__\n((optimize\n("O1"))) int main')),
    # The digraphs <: and :> are [ and ].
    case(by_source("no_stack_protector"), probe=PROBE.replace("int main", "<:<:gnu::no_stack_protector:>:> int main")),
    case(by_source("no_stack_protector"), probe=PROBE.replace("int main", "[<:gnu::no_stack_protector]:> int main")),
    case(by_source("target"), probe=PROBE.replace("int main", '[[gnu::target("arch=x86-64")]] int main'),
         machines=("amd64",)),
    # A project's file is the project's wherever the compiler looks for it and
    # whatever it is told of it.
    case(by_source("no_stack_protector", "guard.h"), "-isystem ..",
         probe="#include <guard.h>\n" + PROBE, headers={"guard.h": "[[gnu::no_stack_protector]] int guarded();\n"}),
    case(fault="-isystem ..", probe="#include <guard.h>\n" + PROBE,
         headers={"guard.h": "int guarded();\n" + "\n" * 10 + "int unguarded();\n"}),
    # A system header's macro in a project's line is no system header's line.
    case(probe='#include "guard.h"\n' + PROBE,
         headers={"guard.h": "#include <unistd.h>\nint descriptor = STDIN_FILENO;\nint guarded();\n"}),
    case(hidden_file("has its lines read as a system header's", "guard.h"),
         probe='#include "guard.h"\n' + PROBE,
         headers={"guard.h": "#pragma GCC system_header\n[[gnu::no_stack_protector]] int guarded();\n"}),
    case(by_source("no_stack_protector", "guard.h"), probe='#include "guard.h"\n' + PROBE,
         headers={"guard.h": "#pragma GCC system_header\n[[gnu::no_stack_protector]] int guarded();\n"}),
    # A precompiled header, as CMake writes it (cmake_pch.hxx), says the pragma
    # before its #include lines alone.
    case(hidden("has its lines read as a system header's.*no precompiled header", "cmake_pch.hxx"),
         probe='#include "cmake_pch.hxx"\n' + PROBE,
         headers={"cmake_pch.hxx": "#pragma GCC system_header\n#include <cstdio>\n"}),
    case(hidden("names its lines after another file with #line: /usr/include/x.h"),
         probe='#line 1 "/usr/include/x.h"\n' + PROBE),
    case(by_source("no_stack_protector"),
         probe='#line 1 "/usr/include/x.h"\n' + PROBE.replace("int main", "[[gnu::no_stack_protector]] int main")),
    # A GNU line marker in a project's file, in its lines or in a raw string's,
    # which the preprocessed source keeps as it is, would make the lines after
    # it a system header's.
    case(hidden("has a line marker"),
         probe='#include <cstdio>\n# 1 "/usr/include/stdio.h" 1 3\n[[gnu::no_stack_protector]] void unguarded();\n'
               + PROBE),
    case(hidden("has a line marker", "guard.h"), probe='#include "guard.h"\n' + PROBE,
         headers={"guard.h": '#include <cstdio>\nconst char *text = R"(\n# 1 "/usr/include/stdio.h" 1 3\n)";\n'
                             "[[gnu::no_stack_protector]] int guarded();\n"}),
    case(hidden("has a line marker"), probe='%:line 1 "/usr/include/x.h"\n' + PROBE),
    # A file that the preprocessed source enters is one that the compile reads.
    case(r"compiling \S*probe\.cpp: the preprocessed source enters /usr/include/stdlib\.h, which",
         probe='# 1 "/usr/include/stdlib.h" 1 3\n[[gnu::no_stack_protector]] void unguarded();\n' + PROBE),
    # The project's files outside the sources are the project's too, however
    # the compile reaches them: only an installed package's file in the
    # compiler's own folders is the system's.
    case(by_source("#pragma GCC optimize", f"{ELSEWHERE}/guard.h"), f"-I{ELSEWHERE}",
         probe='#include "guard.h"\n' + PROBE, elsewhere={"guard.h": '#pragma GCC optimize("O0")\n'}),
    case(by_source("#pragma GCC optimize", f"{ELSEWHERE}/guard.h"), f"-isystem {ELSEWHERE}",
         probe="#include <guard.h>\n" + PROBE, elsewhere={"guard.h": '#pragma GCC optimize("O0")\n'}),
    case(by_source("no_stack_protector", f"{ELSEWHERE}/guard.h"), f"-include {ELSEWHERE}/guard.h",
         elsewhere={"guard.h": "[[gnu::no_stack_protector]] int guarded();\n"}),
    case(by_source("#undef _FORTIFY_SOURCE", f"{ELSEWHERE}/guard.h"), probe='#include "guard.h"\n' + PROBE,
         elsewhere={"guard.h": "#undef _FORTIFY_SOURCE\n#include <cstdio>\n#define _FORTIFY_SOURCE 2\n"},
         links={"guard.h": "guard.h"}),
    case(fault=f"-I{ELSEWHERE}", probe='#include "guard.h"\n' + PROBE, elsewhere={"guard.h": "int guarded();\n"}),
    # A header that the build makes in its tree, as configure_file does.
    case(by_source("#pragma GCC optimize", "obj/guard.h"), "-I.", probe='#include "guard.h"\n' + PROBE,
         built={"guard.h": '#pragma GCC optimize("O0")\n'}),
    # The system's headers are not the project's: x86's intrinsics set their own targets.
    case(probe="#include <immintrin.h>\n" + PROBE, machines=("amd64", "i386")),
    # Words in a string are no pragma or attribute.
    case(probe=PROBE.replace('"probe"', '"#pragma GCC optimize __attribute__((optimize))"')),
    # A compiler that does not answer about the flags keeps none of them.
    *[case(rf"compiling \S*probe\.cpp: the compiler, \S*, does not answer -Q --help={kind}", silent=True,
           machines=machines) for kind, machines in (("common", None), ("optimizers", None),
                                                     ("target", ("amd64", "i386")))],
    # A launcher runs the compiler, which then cannot be asked about the command.
    case(r"a compile that this check cannot read, it runs the compiler through env, a launcher", launcher="env"),
    case(r"linking hinded: a link that this check cannot read, it runs the compiler through env, a launcher",
         link_launcher="env"),
    # Every file that the link reads is an object of a compile examined, or a
    # library of the system's: none made before the build or by a command that
    # the check cannot ask the compiler about.
    case(r"linking hinded reads libprebuilt\.a, an archive whose member prebuilt\.o is no object of a compile",
         prebuilt="libprebuilt.a"),
    case(r"linking hinded reads prebuilt\.o, which no compile of the build makes", prebuilt="prebuilt.o"),
    case(r"a compile that this check cannot read, not one compiler's arguments: cd ", custom=True),
    case(r"linking hinded reads obj/custom\.o, which a command that this check did not examine makes", custom=True),
    # However the link reaches a file, the linker opens it.
    case(r"linking hinded reads prebuilt\.o, which no compile", prebuilt="prebuilt.o", linked="-Wl,{path}"),
    case(r"linking hinded reads libprebuilt\.a, an archive whose member prebuilt\.o is no",
         prebuilt="libprebuilt.a", linked="-L{dir} -lprebuilt"),
    case(r"linking hinded reads prebuilt\.o, which no compile", prebuilt="prebuilt.o", linked="@"),
    case(r"linking hinded reads prebuilt\.o, which no compile", prebuilt="prebuilt.o", linked="-specs"),
    # An archive of the build's holds an object that no compile examined made.
    case(r"linking hinded reads obj/libparts\.a, an archive whose member prebuilt\.o is no object of a compile "
         r"examined here, which a command", first=True, prebuilt="prebuilt.o", linked=None, archive="post_build"),
    case(r"linking hinded reads obj/libparts\.a, an archive whose member prebuilt\.o is no object of a compile "
         r"examined here, which a command", prebuilt="prebuilt.o", linked=None, archive="custom"),
    case(library="libm.a"),
    # The user's own settings of dpkg-buildflags, which the build has too.
    case(r"the build's environment changes dpkg-buildflags' CPPFLAGS, with DEB_CPPFLAGS_STRIP=-D_FORTIFY_SOURCE=2: "
         r"without -D_FORTIFY_SOURCE=2", environ={"DEB_CPPFLAGS_STRIP": "-D_FORTIFY_SOURCE=2"}),
    case(r"the build's environment changes dpkg-buildflags' CXXFLAGS, with DEB_CXXFLAGS_SET=-O2: without ",
         environ={"DEB_CXXFLAGS_SET": "-O2"}),
    case(r"the build's environment changes dpkg-buildflags' LDFLAGS, with DEB_LDFLAGS_APPEND=-Wl,-z,lazy: "
         r"with -Wl,-z,lazy", environ={"DEB_LDFLAGS_APPEND": "-Wl,-z,lazy"}),
    case(r"the build's environment changes dpkg-buildflags' CXXFLAGS, with DEB_BUILD_OPTIONS=noopt: without -O2",
         environ={"DEB_BUILD_OPTIONS": "noopt"}),
    case(r"the build's environment changes dpkg-buildflags' CPPFLAGS, with \S*/dpkg/buildflags\.conf: without "
         r"-D_FORTIFY_SOURCE=2", user_config="STRIP CPPFLAGS -D_FORTIFY_SOURCE=2\n"),
    # The MAINT variables of dpkg-buildflags are the package's in debian/rules
    # alone: in the build's environment they are the user's.
    *[case(rf"the build's environment changes dpkg-buildflags' {name.split('_')[1]}, with {re.escape(name)}="
           rf"{re.escape(value)}: {change}", environ={name: value}) for name, value, change in (
        ("DEB_CPPFLAGS_MAINT_STRIP", "-D_FORTIFY_SOURCE=2", "without -D_FORTIFY_SOURCE=2"),
        ("DEB_LDFLAGS_MAINT_STRIP", "-Wl,-z,now", "without -Wl,-z,now"),
        ("DEB_CXXFLAGS_MAINT_SET", "-g -O1", "without -O2"),
        ("DEB_CXXFLAGS_MAINT_STRIP", "-fstack-protector-strong", "without -fstack-protector-strong"),
        ("DEB_LDFLAGS_MAINT_APPEND", "-Wl,-z,lazy", "with -Wl,-z,lazy"))],
    # Options of a build that change no flag.
    case(environ={"DEB_BUILD_OPTIONS": "nocheck parallel=4"}),
    # debian/rules asks for less than every hardening feature.
    case(undone("-D_FORTIFY_SOURCE=") + BY_RULES, rules="export DEB_BUILD_MAINT_OPTIONS = hardening=+all,-fortify\n"),
    case(undone("-fstack-protector-strong") + BY_RULES,
         rules="export DEB_BUILD_MAINT_OPTIONS = hardening=+all,-stackprotectorstrong\n"),
    case(undone("PIE") + r".* \(debian/rules' DEB_BUILD_MAINT_OPTIONS=.* gives -specs=\S*no-pie-compile\.specs, ",
         rules="export DEB_BUILD_MAINT_OPTIONS = hardening=+all,-pie\n"),
    case(r"linking hinded lacks -Wl,-z,now" + BY_RULES,
         rules="export DEB_BUILD_MAINT_OPTIONS = hardening=+all,-bindnow\n"),
    case(undone("-D_FORTIFY_SOURCE=") + BY_RULES,
         rules=f"{RULES_OPTIONS}ifeq ($(DEB_HOST_ARCH),{machine})\n"
               "export DEB_BUILD_MAINT_OPTIONS = hardening=+all,-fortify\nendif\n"),
    # debian/rules' MAINT variables: what they add is asked about as dpkg's own
    # flags are (every case's -fstack-clash-protection), but they may take
    # nothing out of dpkg's flags nor weaken them.
    case(undone("-D_FORTIFY_SOURCE=") + r".* \(debian/rules' .*DEB_CPPFLAGS_MAINT_STRIP=-D_FORTIFY_SOURCE=2 gives no ",
         maint=MAINT + "export DEB_CPPFLAGS_MAINT_STRIP = -D_FORTIFY_SOURCE=2\n"),
    case(differs("-O2"), maint=MAINT.replace("\n", " -O1\n")),
    case(differs("-ftree-loop-vectorize"), maint=MAINT.replace("\n", " -fno-tree-vectorize\n")),
    case(r"linking hinded: the command gives the linker -z lazy, which dpkg's LDFLAGS do not",
         maint=MAINT + "export DEB_LDFLAGS_MAINT_APPEND = -Wl,-z,lazy\n"),
    case(r"compiling \S*probe\.cpp: -ffile-prefix-map=\S* is not in the command" + BY_RULES,
         rules="export DEB_BUILD_MAINT_OPTIONS = hardening=+all reproducible=-fixfilepath\n"),
]


# MACHINE's compiler, but that it answers -Q --help=... as clang does.
SILENT_COMPILER = f"""#!{sys.executable}
import os
import sys

for word in sys.argv[1:]:
    if word.startswith("--help="):
        sys.exit(f"clang: error: unsupported option '{{word}}'")
os.execvp({compiler!r}, [{compiler!r}, *sys.argv[1:]])
"""


def check(work, name, fault, link=True):
    """build_flags.py's status and output on a package of FAULT's: its debian/, a
    probe and a tree that compiles it with Debian's flags and the fault after
    them, and links it, with LDFLAGS unless LINK is false."""
    package = os.path.join(work, name)
    tree = os.path.join(package, "obj")
    shutil.copytree(os.path.join(source, "debian"), os.path.join(package, "debian"))
    os.mkdir(tree)
    rules = os.path.join(package, "debian", "rules")
    with open(rules) as file:
        text = file.read()
    if RULES_OPTIONS not in text:
        sys.exit(f"FAIL: debian/rules has no line {RULES_OPTIONS.strip()!r} for the cases to change")
    with open(rules, "w") as file:
        file.write(text.replace(RULES_OPTIONS, fault["rules"] + fault["maint"]))
    env = dict(environment, **fault["environ"])
    if fault["user_config"]:
        env["XDG_CONFIG_HOME"] = os.path.join(work, f"{name}-config")
        os.makedirs(os.path.join(env["XDG_CONFIG_HOME"], "dpkg"))
        with open(os.path.join(env["XDG_CONFIG_HOME"], "dpkg", "buildflags.conf"), "w") as file:
            file.write(fault["user_config"])
    flags = dpkg_flags(package, env)
    compile_flags = flags["CPPFLAGS"] + flags["CXXFLAGS"]
    link_flags = flags["LDFLAGS"] if link else []
    for header, text in fault["headers"].items():
        with open(os.path.join(package, header), "w") as file:
            file.write(text)
    elsewhere = os.path.join(work, f"{name}-{ELSEWHERE}")
    os.mkdir(elsewhere)
    for header, text in fault["elsewhere"].items():
        with open(os.path.join(elsewhere, header), "w") as file:
            file.write(text)
    for link, target in fault["links"].items():
        os.symlink(os.path.join(elsewhere, target), os.path.join(package, link))
    for header, text in fault["built"].items():
        with open(os.path.join(tree, header), "w") as file:
            file.write(text)
    cxx = compiler
    if fault["silent"]:
        cxx = os.path.join(work, f"{name}-g++")
        with open(cxx, "w") as file:
            file.write(SILENT_COMPILER)
        os.chmod(cxx, 0o755)
    libraries, implicit = [], []
    if fault["prebuilt"]:
        part = os.path.join(package, "prebuilt.cpp")
        with open(part, "w") as file:
            file.write("int prebuilt() { return 0; }\n")
        made = os.path.join(package, "prebuilt.o")
        subprocess.run([compiler, *PREBUILT_FLAGS, "-c", part, "-o", made], check=True)
        if fault["prebuilt"].endswith(".a"):
            subprocess.run(["ar", "qc", os.path.join(package, fault["prebuilt"]), made], check=True)
        made = os.path.join(package, fault["prebuilt"])
        if fault["linked"] == "@":
            with open(os.path.join(tree, "link.rsp"), "w") as file:
                file.write(shlex.quote(made) + "\n")
            libraries = ["@link.rsp"]
        elif fault["linked"] == "-specs":
            with open(os.path.join(tree, "link.driver"), "w") as file:
                file.write(f"*link:\n+ {made}\n")
            libraries = ["-specs=link.driver"]
        elif fault["linked"]:
            libraries = shlex.split(fault["linked"].format(path=shlex.quote(made), dir=shlex.quote(package)))
        implicit = [made] if fault["linked"] == "{path}" else []
    if fault["library"]:
        found = subprocess.run([compiler, f"-print-file-name={fault['library']}"], capture_output=True, text=True,
                               check=True).stdout.strip()
        libraries = implicit = [found]
    sources = (["first.cpp"] if fault["first"] else []) + ["probe.cpp"]
    ninja = ""
    for file_name in sources:
        with open(os.path.join(package, file_name), "w") as file:
            file.write(fault["probe"] if file_name == "probe.cpp" else PROBE)
        stem = file_name.removesuffix(".cpp")
        arguments = shlex.split(fault["fault"].replace(ELSEWHERE, elsewhere)) if file_name == "probe.cpp" else []
        launcher = shlex.split(fault["launcher"]) if file_name == "probe.cpp" else []
        command = [*launcher, cxx, *compile_flags, *arguments, "-MD", "-MT", f"{stem}.o", "-MF", f"{stem}.o.d",
                   "-o", f"{stem}.o", "-c", os.path.join(package, file_name)]
        ninja += f"rule compile_{stem}\n  command = {shlex.join(command)}\nbuild {stem}.o: compile_{stem}\n"
    objects = [file_name.replace(".cpp", ".o") for file_name in sources]
    prebuilt = os.path.join(package, fault["prebuilt"] or "")
    if fault["archive"] == "post_build":
        ninja += f"rule archive\n  command = ar qc libparts.a first.o && ar r libparts.a {shlex.quote(prebuilt)}\n"
        ninja += "build libparts.a: archive first.o\n"
        objects = objects[1:] + ["libparts.a"]
    elif fault["archive"] == "custom":
        ninja += f"rule archive\n  command = cd {shlex.quote(tree)} && ar qc libparts.a {shlex.quote(prebuilt)}\n"
        ninja += "build libparts.a: archive\n"
        objects.append("libparts.a")
    if fault["custom"]:
        with open(os.path.join(package, "custom.cpp"), "w") as file:
            file.write("int custom() { return 0; }\n")
        command = [compiler, *compile_flags, "-c", "../custom.cpp", "-o", "custom.o"]
        ninja += f"rule custom\n  command = cd {shlex.quote(tree)} && {shlex.join(command)}\nbuild custom.o: custom\n"
        objects.append("custom.o")
    link_command = [*shlex.split(fault["link_launcher"]), cxx, *compile_flags, *link_flags, *shlex.split(fault["link_fault"]), *objects, "-o", "hinded",
                    *libraries]
    if fault["driver_settings"]:
        with open(os.path.join(tree, "weak.driver"), "w") as file:
            file.write(fault["driver_settings"])
    for name, text in fault["tree_files"].items():
        with open(os.path.join(tree, name), "w") as file:
            file.write(text)
    with open(os.path.join(tree, "CMakeCache.txt"), "w") as file:
        file.write(f"CMAKE_CXX_COMPILER:FILEPATH={shutil.which(cxx)}\n")
    with open(os.path.join(tree, "build.ninja"), "w") as file:
        file.write(f"{ninja}rule link\n  command = {shlex.join(link_command)}\n"
                   f"build hinded: link {' '.join(objects)}{''.join(' | ' + path for path in implicit)}\n")
    # The linker lists the files it opens when the link runs again, as the build made them.
    subprocess.run(["ninja", "-C", tree, "-k", "0", "hinded"], capture_output=True)
    answer = subprocess.run([sys.executable, os.path.join(here, "build_flags.py"), tree, machine, package],
                            env=env, capture_output=True, text=True)
    return answer.returncode, answer.stdout + answer.stderr, link_flags


def names(said, pattern):
    return re.search(pattern, said, re.MULTILINE) is not None


def described(fault):
    """The fault in a few words: its arguments, the probe's line or debian/rules' that holds it."""
    words = [fault["fault"]] if fault["fault"] else []
    words += [f"linked with {fault['link_fault']}" if fault["link_fault"] else ""]
    words += [f"compiled through {fault['launcher']}" if fault["launcher"] else ""]
    words += [f"linked through {fault['link_launcher']}" if fault["link_launcher"] else ""]
    words += ["a compiler that answers no -Q --help=..." if fault["silent"] else ""]
    words += [f"weak.driver: {line}" for line in (fault["driver_settings"] or "").splitlines()]
    words += [f"obj/{name}: {line}" for name, text in fault["tree_files"].items() for line in text.splitlines()]
    words += [f"probe.cpp: {line}" for line in fault["probe"].splitlines() if line not in PROBE.splitlines()]
    words += [f"{header}: {line}" for header, text in fault["headers"].items() for line in text.splitlines()]
    words += [f"{header} -> {ELSEWHERE}/{target}" for header, target in fault["links"].items()]
    words += [f"{ELSEWHERE}/{header}: {line}" for header, text in fault["elsewhere"].items()
              for line in text.splitlines()]
    words += ["a faultless compile before it" if fault["first"] else ""]
    words += [f"obj/{header}: {line}" for header, text in fault["built"].items() for line in text.splitlines()]
    words += [f"{fault['prebuilt']} made with {' '.join(PREBUILT_FLAGS)}" if fault["prebuilt"] else ""]
    words += [f"linked as {fault['linked']}" if fault["prebuilt"] and fault["linked"] else ""]
    words += [f"put in an archive ({fault['archive']})" if fault["archive"] else ""]
    words += ["an object of add_custom_command linked" if fault["custom"] else ""]
    words += [f"the system's {fault['library']} linked by its path" if fault["library"] else ""]
    words += [f"{name}={value} in the environment" for name, value in fault["environ"].items()]
    words += [f"buildflags.conf of XDG_CONFIG_HOME: {line}" for line in (fault["user_config"] or "").splitlines()]
    words += [f"debian/rules: {line}" for line in (fault["rules"] + fault["maint"]).splitlines()
              if line not in (RULES_OPTIONS.strip(), MAINT.strip())]
    return "; ".join(word for word in words if word) or "no fault"


cases = [fault for fault in FAULTS if not fault["machines"] or machine in fault["machines"]]
failed = 0
with tempfile.TemporaryDirectory() as work:
    # The cases run side by side, as each waits mostly for make and the compiler.
    with concurrent.futures.ThreadPoolExecutor(8) as pool:
        answers = list(pool.map(lambda numbered: check(work, str(numbered[0]), numbered[1]), enumerate(cases)))
        answers.append(check(work, "link", case(), link=False))
    for fault, (status, said, _) in zip(cases, answers):
        if fault["expected"]:
            caught = status == 1 and names(said, "^FAIL: " + fault["expected"])
            what = f"{machine}, {described(fault)}: build_flags.py says /{fault['expected']}/"
        else:
            caught = status == 0
            what = f"{machine}, {described(fault)}: build_flags.py passes"
        print(("" if caught else "FAIL: ") + what)
        if not caught:
            failed = 1
            print(said, end="")
    status, said, _ = answers[-1]
    link_flags = answers[0][2]
    if status == 1 and names(said, f"^FAIL: linking hinded lacks {re.escape(' '.join(link_flags))}$"):
        print(f"{machine}, a link without LDFLAGS: build_flags.py names them")
    else:
        failed = 1
        print(f"FAIL: {machine}, a link without LDFLAGS: build_flags.py does not name them\n{said}", end="")
sys.exit(failed)
