#!/usr/bin/env python3
"""The Debian package's program is compiled and linked with every flag that
dpkg-buildflags gives for its machine with every hardening feature
(DEB_BUILD_MAINT_OPTIONS=hardening=+all, dpkg's defaults for the rest), the
project's policy, whatever debian/rules says: a rules that asks for less is
the fault to catch, not the truth, and the messages name it where its own
options would give other flags. The flags that debian/rules' own MAINT
variables (DEB_CXXFLAGS_MAINT_APPEND, as it exports them to dh) add are asked
about too; what they take out of the policy's flags or weaken in them fails,
as any word of the command would, and the messages name them. Nothing after
them, in the command or in the project's sources, undoes one: for each
compile command of hinded and its parts, as the build tree's Ninja gives
them, the compiler itself answers, run with the very command's arguments,
its outputs left out:

- with -E -dM on the command's own source, the macros that the flags define
  are defined, as the source ends: _FORTIFY_SOURCE at dpkg's level with
  __OPTIMIZE__, which fortification needs; __SSP_STRONG__; __PIE__ and
  __pie__ where dpkg's PIE is the compiler's default; __CET__ at the level of
  -fcf-protection; and each macro of a -D. A stronger one than dpkg's
  (-fstack-protector-all, _FORTIFY_SOURCE=3) differs too: the package
  carries dpkg's flags;
- -Q --help=optimizers answers as with dpkg's -O put last, so the level of
  optimization is dpkg's (-O1, -Os or -Og after it are not), and for each
  optimization as the same compiler with dpkg's flags alone does, so that
  no -fno- takes one out of the level (-fno-tree-vectorize), but the
  project's own choices (PROJECT_OPTIMIZERS);
- of the -f flags that define none, -Q --help=common says [enabled]
  (-fstack-clash-protection);
- where -fcf-protection is given, -Q --help=target says -mmanual-endbr
  [disabled] on x86, which else keeps __CET__ but puts no endbr
  instruction at the start of a function;
- each -W and -Werror= flag is reported on a small source that makes its
  diagnostic (-fsyntax-only), as an error for -Werror=. -Q --help=warnings
  cannot answer for them: it does not say which warnings are errors, nor
  whether -Wformat is on (it says "-Wformat=1" after -Wno-format too);
- the command's source, preprocessed with -E, has in the lines of the
  project's own files no #pragma GCC optimize, target or diagnostic that
  lowers one of the warnings that dpkg's -W flags turn on (as -Q
  --help=warnings answers with them and without: -Wformat's nonnull and
  format-overflow too), and no attribute optimize, target,
  no_stack_protector, nocf_check, cold or hot, and (with -dD) no #define or
  #undef of a macro of the flags' or of any other name reserved to the
  compiler and its libraries (__ or _ and a capital letter first), which
  hardening rests on (the compiler's __OPTIMIZE_SIZE__ and
  __builtin_object_size, the C library's __USE_FORTIFY_LEVEL, __bos, ...),
  which may undo it for the system's headers alone; nor does the command,
  with -D or -U, where dpkg's flags do not (debian/rules' MAINT_APPEND,
  CMake's definitions).
  The preprocessed output is the truth here rather than the files: it holds
  what this compile reads for this machine, with macros and _Pragma
  expanded, comments and skipped #if branches gone, and its line markers
  tell which file each line is read from: a system header is a file of an
  installed package (dpkg-query -S) in one of the compiler's own folders of
  headers, whose own pragmas are not the project's doing, and every other
  file is the project's, whatever the compiler was told of it and wherever
  it lies (the sources, the build tree, a folder of -I or -include, the end
  of a symbolic link). Which files the compile reads, the compiler's own
  list says (-M), not the markers: a file that the preprocessed source
  enters must be on it, and a project's file on it may have no line marker
  in its text (#line, or GNU's # 1 "file" 1 3, in a raw string too), which
  would name its lines after another file. A project's file that hides its
  lines as the system's (#pragma GCC system_header) fails.

A compiler that does not answer -Q --help=... (clang) fails: the flags it
would be asked about are not known to be kept.

Flags that change the code with no answer of the compiler's to ask about
(--coverage, -fprofile-*, -ftest-coverage, -mstack-protector-guard*,
--param, the assembler's -Wa, and -Xassembler, -flto, whose temporary
objects the link reads as no file), in a compile or the link, in a response
file too, must be dpkg's.

Flags with no effect to ask about (-g, -ffile-prefix-map), and a warning
with no source here that makes it, must be in the command. A compile that is
not the arguments of the tree's compiler (CMakeCache.txt's
CMAKE_CXX_COMPILER): cd ... && ..., as add_custom_command writes it, or a
launcher's around the compiler (CMAKE_CXX_COMPILER_LAUNCHER), cannot be
asked about and fails, and so does a link that is not.

Each file that the linker opens, as it lists them itself when the link
command runs again with -Wl,--trace (its output in a scratch folder),
however the command reaches it (its words, -Wl, -L and -l, a response file,
a file of driver settings, the compiler's defaults), must be an object of a compile
examined here, an archive each member of which is one by its bytes (ar p),
or a file of an installed package (dpkg-query -S) outside the sources and
the build tree: an object or archive made before the build, at configure
time or by another command, or an archive that another command adds a member
to, fails.

The link may give the linker no -z keyword (execstack, noseparate-code,
norelro, lazy), however it passes it (-zexecstack, a response file of the
linker's: -Wl,@file), and name no file of driver settings, that dpkg's
LDFLAGS do not give. The link command must hold every one of LDFLAGS; what
they make of the program (RELRO, immediate binding, PIE) hardening-check
reads in the package's program (deb_package.sh).

dpkg-buildflags runs in the sources, as in a package's build, without the
user's own settings (DEB_<FLAG>_SET, _STRIP, _APPEND, _PREPEND, the
_MAINT_ ones too where the environment, not debian/rules, gives them,
DEB_BUILD_OPTIONS, the user's buildflags.conf), which dpkg-buildpackage
honours by design: where they, in the build's environment (the check's, which
must be the build's: the release gives it the build's XDG_CONFIG_HOME),
change its flags, or the system's /etc/dpkg/buildflags.conf does, the check
fails and names them.

Usage: build_flags.py BUILD-TREE MACHINE SOURCE-DIR"""

import bisect
import functools
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

tree, machine, source = sys.argv[1:]
environment = dict(os.environ, DEB_HOST_ARCH=machine)
environment.pop("CC", None)
environment.pop("CXX", None)
POLICY = "hardening=+all"


def rules_environment(env, *names):
    """What debian/rules, run by make in the environment ENV, gives its
    recipes, dh's build among them: the values of the make variables NAMES,
    and the environment, as (values, environment)."""
    echoes = "".join(f"echo '$({name})'; " for name in names)
    answer = subprocess.run(["make", "-s", "--no-print-directory", "-f", "debian/rules", "--eval",
                             f".hinded-environment: ; @{echoes}env -0", ".hinded-environment"],
                            cwd=source, env=env, capture_output=True, text=True, check=True)
    *values, exported = answer.stdout.split("\n", len(names))
    return values, dict(line.split("=", 1) for line in exported.split("\0") if "=" in line)


(rules_options,), _ = rules_environment(environment, "DEB_BUILD_MAINT_OPTIONS")
rules_options = rules_options.strip()
# dpkg-buildflags reads the user's own settings as well as the package's: the
# variables DEB_<FLAG>_SET, _STRIP, _APPEND and _PREPEND, their _MAINT_ ones
# too where the build's environment has them (debian/rules' own are the
# package's), DEB_BUILD_OPTIONS' noopt, and the files buildflags.conf of the
# system (/etc/dpkg) and of the user ($XDG_CONFIG_HOME or ~/.config, dpkg/).
# dpkg-buildpackage honours them by design, so that the build had them; the
# package's flags are dpkg's without them.
USER_VARIABLE = re.compile(r"DEB_\w+_(?:SET|STRIP|APPEND|PREPEND)|DEB_BUILD_OPTIONS")
MAINT_VARIABLE = re.compile(r"DEB_\w+_MAINT_(?:SET|STRIP|APPEND|PREPEND)")
no_user_config = tempfile.TemporaryDirectory()
own_environment = dict({name: value for name, value in environment.items() if not USER_VARIABLE.fullmatch(name)},
                       XDG_CONFIG_HOME=no_user_config.name)


def with_rules_settings(env):
    """ENV as dh's build has it, where debian/rules runs in ENV: with the MAINT
    variables of dpkg-buildflags that the rules export, in place of ENV's own."""
    exported = rules_environment(env)[1]
    return dict({name: value for name, value in env.items() if not MAINT_VARIABLE.fullmatch(name)},
                **{name: value for name, value in exported.items() if MAINT_VARIABLE.fullmatch(name)})


# The package's own settings: debian/rules' MAINT variables, without the user's.
package_environment = with_rules_settings(own_environment)
RULES_SETTINGS = {name: value for name, value in sorted(package_environment.items())
                  if MAINT_VARIABLE.fullmatch(name)}


def dpkg_buildflags(*arguments, options=POLICY, env=None):
    answer = subprocess.run(["dpkg-buildflags", *arguments], cwd=source,
                            env=dict(env or own_environment, DEB_BUILD_MAINT_OPTIONS=options),
                            capture_output=True, text=True, check=True)
    return answer.stdout


def flags(options=POLICY, env=None):
    """dpkg-buildflags' flags of each kind with OPTIONS, asked once (--dump), in ENV
    (the environment without the user's settings)."""
    lines = dpkg_buildflags("--dump", options=options, env=env).splitlines()
    return {kind: shlex.split(value) for kind, _, value in (line.partition("=") for line in lines)}


def users_settings(kinds=("CPPFLAGS", "CXXFLAGS", "LDFLAGS")):
    """Of the flags of KINDS, how the user's own settings change them, each with
    what does it: the build's environment, against the environment without
    them, and the system's buildflags.conf, which dpkg-buildflags always reads
    (--origin)."""
    said = []
    built, own = flags(rules_options, with_rules_settings(environment)), flags(rules_options, package_environment)
    user_config = os.path.join(environment.get("XDG_CONFIG_HOME") or os.path.expanduser("~/.config"),
                               "dpkg", "buildflags.conf")
    for kind in kinds:
        if built[kind] != own[kind]:
            causes = [f"{name}={value}" for name, value in sorted(environment.items())
                      if USER_VARIABLE.fullmatch(name) and name.startswith((f"DEB_{kind}_", "DEB_BUILD_OPTIONS"))]
            causes += [user_config] if os.path.isfile(user_config) else []
            lacks = [flag for flag in own[kind] if flag not in built[kind]]
            adds = [flag for flag in built[kind] if flag not in own[kind]]
            said.append(f"the build's environment changes dpkg-buildflags' {kind}, with "
                        f"{', '.join(causes) or 'a setting of the user'}: "
                        + "; ".join(([f"without {' '.join(lacks)}"] if lacks else [])
                                    + ([f"with {' '.join(adds)}"] if adds else [])
                                    + ([] if lacks or adds else [f"{' '.join(built[kind])} in another order"]))
                        + " (dpkg-buildpackage honours the user's settings by design: make the release without them)")
        if dpkg_buildflags("--origin", kind, options=rules_options).strip() == "system":
            said.append(f"/etc/dpkg/buildflags.conf changes dpkg-buildflags' {kind} for every build: "
                        f"{' '.join(own[kind])} (make the release on a system without it)")
    return said


def by_rules(wanted, rules_flags, policy_flags):
    """Where debian/rules' own settings (its options, its MAINT variables) leave
    out one of the flags WANTED, a word that says so. PIE, the compiler's default,
    no flag asks for: where dpkg says that the rules' options turn it off, the
    word names the flags they give for it instead."""
    if wanted == ["PIE"]:
        if rules_options == POLICY or pie_is_default(rules_options):
            return ""
        given = [flag for flag in rules_flags if flag not in policy_flags]
        if given:
            return (f" (debian/rules' DEB_BUILD_MAINT_OPTIONS={rules_options} gives {' '.join(given)}, "
                    f"{POLICY} does not)")
        return f" (debian/rules' DEB_BUILD_MAINT_OPTIONS={rules_options} gives no PIE, {POLICY} does)"
    left_out = [flag for flag in wanted if flag in policy_flags and flag not in rules_flags]
    kinds = tuple(f"DEB_{kind}_" for kind, given in policy.items() if set(left_out) & set(given))
    settings = ([f"DEB_BUILD_MAINT_OPTIONS={rules_options}"] if rules_options != POLICY else []) + \
        [f"{name}={value}" for name, value in RULES_SETTINGS.items() if name.startswith(kinds)]
    if not left_out or not settings:
        return ""
    return f" (debian/rules' {', '.join(settings)} gives no {' '.join(left_out)}, {POLICY} does)"


# The macros that each flag defines, with their values, as GCC defines them.
MACROS = {
    "-fstack-protector": {"__SSP__": "1"},
    "-fstack-protector-all": {"__SSP_ALL__": "2"},
    "-fstack-protector-strong": {"__SSP_STRONG__": "3"},
    "-fstack-protector-explicit": {"__SSP_EXPLICIT__": "4"},
    "-fcf-protection": {"__CET__": "3"},
    "-fcf-protection=full": {"__CET__": "3"},
    "-fcf-protection=branch": {"__CET__": "1"},
    "-fcf-protection=return": {"__CET__": "2"},
    "-mbranch-protection=standard": {"__ARM_FEATURE_BTI_DEFAULT": "1", "__ARM_FEATURE_PAC_DEFAULT": "1"},
    "-fPIE": {"__PIE__": "2", "__pie__": "2"},
    "-fpie": {"__PIE__": "1", "__pie__": "1"},
}
# A source that makes each warning, named as GCC names it in its diagnostics.
PROBES = {
    "format": 'void format(const char *text) { printf("%d", text); }',
    "format-security": "void format_security(const char *text) { printf(text); }",
    "date-time": "const char *date_time = __DATE__;",
}
PROBE_HEADER = 'extern "C" int printf(const char *, ...) __attribute__((format(printf, 1, 2)));\n'


# Of the macros that one choice of a flag defines, the others in its order of
# strength, weakest first: one of these in place of dpkg's is not its undoing.
STRENGTHS = [["__SSP_EXPLICIT__", "__SSP__", "__SSP_STRONG__", "__SSP_ALL__"]]
# The optimizations that the project sets otherwise than dpkg's level does, and
# how: no fused multiply-add where the code rounds twice, so that the output is
# the same on every machine.
PROJECT_OPTIMIZERS = {"-ffp-contract=": "off"}
# What a project source may not say, where its own lines ask the compiler for
# less than dpkg's flags: the attributes that change a function's
# optimization, target or stack protector, and the pragmas that do it for the
# rest of the file.
# hot and cold change the function's optimization too: cold optimizes it for
# size, hot more aggressively than the level.
ATTRIBUTES = {"optimize", "target", "target_clones", "no_stack_protector", "nocf_check", "cold", "hot"}
PRAGMA = re.compile(r"\s*#\s*pragma\s+GCC\s+"
                    r"(optimize|target|diagnostic\s+(?:ignored|warning)\s+\"-W(?:no-)?([a-z0-9-]+))")
# What sets a macro of the flags' over a stretch of the source, where the
# macros as the source ends say nothing of it: around the system's headers,
# whose inline functions fortification builds on. The compiler keeps no
# push_macro or pop_macro in its output, but whatever they restore, the
# #undef or #define between them is there.
MACRO_CHANGE = re.compile(r"\s*#\s*(?:define|undef)\s+(\w+)")
# The other macros that hardening rests on, which no flag's macros name: the
# compiler's own of optimization and of each protection's choices, and the C
# library's, which its headers work fortification out into (features.h sets
# __USE_FORTIFY_LEVEL from _FORTIFY_SOURCE and __OPTIMIZE__; sys/cdefs.h builds
# the checks of the object's size on __bos, __glibc_objsize and the compiler's
# __builtin_object_size, and the checking functions on __fortify_function).
# They are too many to list, and a list would miss one; the language reserves
# them all to the compiler and its libraries, and the project may set none: no
# name that begins with __, or with _ and a capital letter.
RESERVED = re.compile(r"__|_[A-Z]")
# A project's file may not say it is a system header's, whose lines are not the
# project's doing; the project has no precompiled header, whose cmake_pch.hxx
# CMake writes so, and one would have to be read otherwise than by this check.
SYSTEM_HEADER = (" (#pragma GCC system_header, which a project's file may not say: the project uses no "
                 "precompiled header, whose cmake_pch.hxx says it)")
LINE_MARKER = re.compile(r'# (\d+) "((?:\\.|[^"\\])*)"((?: \d)*)$')


# Flags that change the code that dpkg's flags make, where no answer of the
# compiler's tells of it: instrumentation for coverage and profiles (and code
# optimized by a profile's), the stack protector's guard in another place
# than the C library keeps it, and the compiler's own parameters, which set
# limits of its optimizations and protections (ssp-buffer-size,
# stack-clash-protection-guard-size); the assembler's options (-Wa,--execstack
# marks the object's stack executable); link-time optimization, whose code the
# link makes, with its own flags, from what the compiles wrote. A command may
# have one only where dpkg's flags give it.
UNASKED = re.compile(r"--coverage|-fprofile(?:-.*)?|-fauto-profile(?:=.*)?|-ftest-coverage|"
                     r"-mstack-protector-guard.*|--param(?:=.*)?|-Wa,.*|-Xassembler|-flto(?:[=-].*)?")
# The options whose argument may be the next word.
SEPARATE = {"--param", "-D", "-U", "-z", "-specs", "--specs", "-Xlinker", "-Xassembler"}


def option_words(words):
    """WORDS as options, each with its argument where the next word is that,
    with the words of each response file (@file) in its place."""
    found, words = [], iter(words)
    for word in words:
        path = os.path.join(tree, word[1:])
        if word.startswith("@") and os.path.isfile(path):
            with open(path) as file:
                found += option_words(shlex.split(file.read()))
        elif word in SEPARATE:
            found.append(f"{word} {next(words, '')}")
        else:
            found.append(word)
    return found


def not_dpkgs(words, given, pattern=UNASKED):
    """The options of WORDS that PATTERN matches and that dpkg's flags GIVEN do not have."""
    given = set(option_words(given))
    return [option for option in option_words(words) if pattern.fullmatch(option.split(" ")[0]) and option not in given]


def reserved_definitions(words, given):
    """The -D and -U options of WORDS that set a name reserved to the compiler and
    its libraries, as (name, option), but those that dpkg's flags GIVEN have."""
    given = set(option_words(given))
    found = []
    for option in option_words(words):
        name = re.match(r"-[DU] ?(\w*)", option)
        if name and RESERVED.match(name[1]) and option not in given:
            found.append((name[1], option))
    return found


def linker_words(words):
    """The words that WORDS give the linker itself (-Wl,..., -Xlinker, -z and -zKEYWORD,
    which the compiler passes on), with the words of each of the linker's response
    files (-Wl,@file) in its place, as the linker reads them."""
    given = []
    for option in option_words(words):
        if option.startswith("-Wl,"):
            given += option[4:].split(",")
        elif option.startswith("-Xlinker "):
            given.append(option.split(" ", 1)[1])
        elif option.startswith("-z"):
            given += option.split(" ", 1) if option.startswith("-z ") else [option]
    found = []
    for word in given:
        path = os.path.join(tree, word[1:])
        if word.startswith("@") and os.path.isfile(path):
            with open(path) as file:
                found += linker_words(["-Xlinker " + line for line in shlex.split(file.read())])
        else:
            found.append(word)
    return found


def linker_keywords(words):
    """The keywords of -z that WORDS give the linker, however they pass it."""
    keywords, given = [], iter(linker_words(words))
    for word in given:
        if word == "-z":
            keywords.append(next(given, ""))
        elif word.startswith("-z"):
            keywords.append(word[2:])
    return keywords


def macros_of(flag):
    """The macros that FLAG must leave defined, or None where it defines none."""
    if flag in MACROS:
        return MACROS[flag]
    if flag.startswith("-D"):
        name, _, value = flag[2:].partition("=")
        return {name: value or "1"}
    if re.fullmatch(r"-O([1-3sgz]|fast)?", flag):
        return {"__OPTIMIZE__": "1"}
    return None


def warning_of(flag):
    """The name of the diagnostic that FLAG asks for, and whether as an error."""
    match = re.fullmatch(r"-W(error=)?([a-z][a-z0-9-]*)", flag)
    if match and match[2] in PROBES:
        return match[2], bool(match[1])
    return None


def pie_is_default(options=POLICY):
    """Whether dpkg's PIE is on with OPTIONS and the compiler's default, which no flag of dpkg's asks for."""
    for paragraph in dpkg_buildflags("--query-features", "hardening", options=options).split("\n\n"):
        fields = dict(line.split(": ", 1) for line in paragraph.splitlines() if ": " in line)
        if fields.get("Feature") == "pie":
            return fields.get("Enabled") == "yes" and fields.get("Builtin") == "yes"
    return False


def without_outputs(command):
    """The command's compiler and arguments without its object, its dependency file and -c."""
    kept = []
    words = iter(command)
    for word in words:
        if word in ("-o", "-MF", "-MT", "-MQ"):
            next(words)
        elif word not in ("-c", "-MD", "-MMD"):
            kept.append(word)
    return kept


def compiler(arguments, stdin=None):
    return subprocess.run(arguments, cwd=tree, input=stdin, capture_output=True, text=True)


def defined(arguments):
    answer = compiler(arguments + ["-E", "-dM"])
    if answer.returncode:
        return None, answer.stderr
    found = {}
    for line in answer.stdout.splitlines():
        parts = line.split(" ", 2)
        found[parts[1]] = parts[2] if len(parts) > 2 else ""
    return found, ""


def enabled_options(arguments, kind="common"):
    answer = compiler(arguments + ["-Q", f"--help={kind}"])
    options = {}
    for line in answer.stdout.splitlines():
        parts = line.split()
        if len(parts) == 2 and parts[1] in ("[enabled]", "[disabled]"):
            options[parts[0]] = parts[1] == "[enabled]"
    return options


def diagnostics(arguments):
    probe = PROBE_HEADER + "\n".join(PROBES.values()) + "\n"
    answer = compiler(arguments + ["-fsyntax-only", "-x", "c++", "-"], stdin=probe)
    return set(name.rstrip("=") for name in re.findall(r"\[-W([^]]+)\]", answer.stderr))


@functools.cache
def warnings_of(compiler_word, given):
    """The warnings that the -W flags of GIVEN turn on or up, by the names of
    their diagnostics, as COMPILER_WORD answers -Q --help=warnings with GIVEN
    and with GIVEN but those flags: -Wformat's own (format-overflow, nonnull...)
    among them."""
    def states(arguments):
        answer = compiler([compiler_word, *arguments, "-Q", "--help=warnings"])
        return {re.sub(r"=.*", "", parts[0].removeprefix("-W")): parts[1]
                for parts in map(str.split, answer.stdout.splitlines()) if len(parts) == 2}
    warnings = [flag for flag in given if re.match(r"-W(?!l,|a,|p,)", flag)]
    with_them, without = states(given), states([flag for flag in given if flag not in warnings])
    return {name for name, state in with_them.items() if without.get(name) != state}


def optimizers(arguments):
    answer = compiler(arguments + ["-Q", "--help=optimizers"])
    return dict(line.split(None, 1) for line in answer.stdout.splitlines() if len(line.split()) == 2)


def stronger(name, value, macros):
    """How MACROS hold a stronger choice than NAME at VALUE, or None."""
    for order in STRENGTHS:
        if name in order:
            for other in order[order.index(name) + 1:]:
                if other in macros:
                    return f"{other} {macros[other]}"
    found = macros.get(name, "")
    if found.isdigit() and value.isdigit() and int(found) > int(value):
        return f"{name} {found}"
    return None


@functools.cache
def search_dirs(compiler_word):
    """The folders where COMPILER_WORD itself looks for <...> headers, with no
    argument of a command's: its own, the C library's and the C++ library's."""
    answer = subprocess.run([compiler_word, "-x", "c++", "-E", "-v", os.devnull],
                            capture_output=True, text=True, check=True)
    listed = answer.stderr.partition("#include <...> search starts here:\n")[2].partition("End of search list.")[0]
    dirs = {os.path.normpath(line.strip()) for line in listed.splitlines() if line.strip()}
    return tuple(sorted(dirs | {os.path.realpath(folder) for folder in dirs}))


OWNED = {}


def owned_by_dpkg(paths):
    """Which of PATHS an installed package holds, as dpkg-query -S answers
    (asked once a path); its patterns are globs, so their own characters are escaped."""
    unknown = [path for path in dict.fromkeys(paths) if path not in OWNED]
    if unknown:
        patterns = [re.sub(r"([*?\[\]\\])", r"\\\1", path) for path in unknown]
        answer = subprocess.run(["dpkg-query", "-S", *patterns], capture_output=True, text=True)
        found = {line.split(": ", 1)[1] for line in answer.stdout.splitlines()
                 if ": " in line and not line.startswith("diversion by ")}
        OWNED.update((path, path in found) for path in unknown)
    return {path for path in paths if OWNED[path]}


@functools.cache
def links_in(package, system_dirs):
    """The real paths of the files that PACKAGE's links in SYSTEM_DIRS name, by
    its own list of files (dpkg-query -L)."""
    answer = subprocess.run(["dpkg-query", "-L", package], capture_output=True, text=True)
    return {os.path.realpath(path) for path in answer.stdout.splitlines()
            if path.startswith(system_dirs) and os.path.islink(path)}


def linked_from(paths, system_dirs):
    """Which of PATHS, installed packages' files outside SYSTEM_DIRS, a link of
    their package's in SYSTEM_DIRS names. GCC names a header that it reached
    through a link by its real path (Debian's GCC canonicalises system
    headers), and Debian 13's linux-libc-dev links its asm headers from the C
    library's folder to /usr/lib/linux/uapi."""
    found = set()
    for path in owned_by_dpkg(paths):
        answer = subprocess.run(["dpkg-query", "-S", re.sub(r"([*?\[\]\\])", r"\\\1", path)],
                                capture_output=True, text=True)
        packages = {line.split(": ", 1)[0] for line in answer.stdout.splitlines()
                    if ": " in line and not line.startswith("diversion by ")}
        if any(path in links_in(owner, system_dirs)
               for package in packages for owner in package.split(", ")):
            found.add(path)
    return found


def dependencies(arguments):
    """The files that the command's compile reads, as the compiler itself lists
    them (-M): its source, each header and each -include, by the names it reads
    them by, relative to the build tree; or None and the compiler's complaint."""
    answer = compiler(arguments + ["-M"])
    if answer.returncode:
        return None, answer.stderr
    rule = answer.stdout.replace("\\\n", " ").partition(": ")[2]
    words = [re.sub(r"\\(.)", r"\1", word.replace("$$", "$")) for word in re.split(r"(?<!\\)\s+", rule) if word]
    return [os.path.normpath(os.path.join(tree, word)) for word in words], ""


# A directive that says which file and line the lines after it are, as the
# compiler's own markers do: #line, or a GNU marker (# 1 "file" 1 3), which
# the compiler reads in a source as well. In a project's file it can only hide
# the lines after it as another file's, a system header's too; it is refused
# wherever it stands in the file's text, in a raw string's lines as well,
# which the preprocessed output keeps as they are, so that they look like
# the compiler's own markers. Comments may stand before and in a directive,
# and %: is # too.
RAW_MARKER = re.compile(r"[ \t]*(?:/\*.*?\*/[ \t]*)*(?:#|%:)[ \t]*(?:/\*.*?\*/[ \t]*)*(?:line\b|\d)")


def raw_markers(path):
    """Each line of PATH's own text that is a line marker, as (line number, text);
    a line that a backslash continues is one with the next."""
    with open(path, encoding="utf-8", errors="replace") as file:
        physical = file.read().split("\n")
    found, at = [], 0
    while at < len(physical):
        start, logical = at, physical[at]
        while logical.endswith("\\") and at + 1 < len(physical):
            at += 1
            logical = logical[:-1] + physical[at]
        if RAW_MARKER.match(logical):
            found.append((start + 1, logical.strip()))
        at += 1
    return found


def project_lines(arguments):
    """The lines of the project's own files in the command's preprocessed source,
    with its #define and #undef in their places (-dD), as (file, line, text); what
    hides those lines as the system's or another file's; or the compiler's
    complaint. A file is the system's only where it is a file of an installed
    package (dpkg-query -S) in one of the compiler's own folders of headers, by
    the name it is read by or by its real path; any other, in the sources, the
    build tree or anywhere else, given with -I, -isystem or -include or reached
    by a symbolic link, is the project's, whatever its markers' flags say: the
    compiler marks as a system header a folder given with -isystem and a file
    that says #pragma GCC system_header, and a #line directive gives the lines
    after it another file's name. The markers' flags 1 and 2, entering and
    leaving an #include, tell which file is being read, and flag 3 whether as a
    system header. Once the main file
    is read again after the compiler's own markers (its working directory,
    <built-in>, <command-line>), a marker without 1 and 2 that names another file
    is a #line directive. A system header's macro marks its expansion alone with 3
    in the project's line, and the line goes on unmarked; the pragma marks the rest
    of its file: a project's file not entered as a system header is one after the
    pragma where its lines are marked 3 on the return from an #include, or at its
    end."""
    answer = compiler(arguments + ["-E", "-dD"])
    if answer.returncode:
        return None, [], answer.stderr
    read, error = dependencies(arguments)
    if read is None:
        return None, [], error
    root = os.path.realpath(source) + os.sep
    system_dirs = tuple(folder + os.sep for folder in search_dirs(arguments[0]))
    named = {path: [path, os.path.realpath(path)] for path in read}
    systems = owned_by_dpkg([candidate for candidates in named.values() for candidate in candidates
                             if candidate.startswith(system_dirs)])
    system_files = {path for path, candidates in named.items() if systems.intersection(candidates)}
    system_files |= linked_from([path for path in read if path not in system_files
                                 and not os.path.realpath(path).startswith(root)], system_dirs)
    known = set(read) | {os.path.realpath(path) for path in read}

    def own(path):
        return not path.startswith("<") and path not in system_files

    def shown(path):
        """PATH as the messages name it: inside the sources by its relative path."""
        real = os.path.realpath(path)
        return os.path.relpath(real, source) if real.startswith(root) else real

    lines, hiding, reading, marked, started, number = [], [], [], "", False, 0
    for path in read:
        if own(path):
            hiding += [f"{shown(path)}:{line} has a line marker, which names its lines after another file "
                       f"or a system header's: {text}" for line, text in raw_markers(path)]

    def raised(file):
        """Whether FILE, read as the project's, was left as a system header."""
        return own(file["path"]) and not file["entered"] and file["system"] and file["text"]

    for text in answer.stdout.splitlines():
        marker = LINE_MARKER.match(text)
        if marker:
            name = re.sub(r"\\(.)", r"\1", marker[2])
            path = name if name.startswith("<") else os.path.normpath(os.path.join(tree, name))
            flags = marker[3].split()
            if ("1" in flags or not reading) and not name.startswith("<") \
                    and path not in known and os.path.realpath(path) not in known:
                hiding.append(f"the preprocessed source enters {name}, which the compiler's list of the files "
                              "it reads (-M) does not have")
            where = f"{shown(reading[-1]['path'])}:{number}" if reading else ""
            if "1" in flags or not reading:
                reading.append(dict(path=path, entered="3" in flags))
            elif "2" in flags:
                left = reading.pop()
                if raised(left):
                    hiding.append(f"{shown(left['path'])} has its lines read as a system header's{SYSTEM_HEADER}")
                if "3" in flags and not reading[-1]["entered"] and own(reading[-1]["path"]):
                    hiding.append(f"{shown(reading[-1]['path'])}:{marker[1]} has its lines read as a system "
                                  f"header's{SYSTEM_HEADER}")
            elif name != marked and not started and len(reading) == 1:
                reading[-1] = dict(path=path, entered="3" in flags)
                started = marked.startswith("<") and not name.startswith("<")
            elif name != marked and own(reading[-1]["path"]):
                hiding.append(f"{where} names its lines after another file with #line: {name}")
            reading[-1].update(system="3" in flags, text=False)
            number, marked = int(marker[1]), name
            continue
        if own(reading[-1]["path"]) and text.strip():
            lines.append((shown(reading[-1]["path"]), number, text))
            reading[-1]["text"] = True
        number += 1
    if raised(reading[-1]):
        hiding.append(f"{shown(reading[-1]['path'])} has its lines read as a system header's{SYSTEM_HEADER}")
    return lines, hiding, ""


def attributes(text):
    """The attribute names in TEXT's __attribute__((...)) and [[...]], without __ and
    gnu::, each with where it begins, as white space anywhere between the tokens
    leaves them, and the digraphs <: and :>, which are [ and ] (but <:: before
    other than : or >, which is < and ::), each kept at its place."""
    text = re.sub(r'"(?:\\.|[^"\\])*"', lambda string: '"' + " " * (len(string[0]) - 2) + '"', text)
    text = re.sub(r"<:(?!:(?![:>]))", "[ ", text).replace(":>", "] ")
    found = []
    for opening in re.finditer(r"\b__attribute(?:__)?\s*\(\s*\(|\[\s*\[", text):
        depth, end = 2, opening.end()
        while end < len(text) and depth:
            depth += (text[end] in "([") - (text[end] in ")]")
            end += 1
        found += [(name.strip("_"), opening.start())
                  for name in re.findall(r"\b\w+\b(?!\s*::)", text[opening.end():end])]
    return found


def undone_by_source(lines, warnings, macros):
    """What the project's own lines say that undoes one of dpkg's flags. Pragmas
    and the #define and #undef of the flags' MACROS are lines of their own; an
    attribute is read in the other lines joined as one stream, as the compiler
    reads its tokens across them, where macros are expanded."""
    said = []
    for name, number, text in lines:
        pragma = PRAGMA.match(text)
        if pragma and (not pragma[2] or pragma[2] in warnings):
            said.append(f"{name}:{number} undoes dpkg's flags: {text.strip()}")
        change = MACRO_CHANGE.match(text)
        if change and change[1] in macros:
            said.append(f"{name}:{number} undoes dpkg's flags: {text.strip()}")
        elif change and RESERVED.match(change[1]):
            said.append(f"{name}:{number} undoes dpkg's flags, or may: it sets {change[1]}, a name reserved to "
                        f"the compiler and its libraries: {text.strip()}")
    lines = [line for line in lines if not re.match(r"\s*#", line[2])]
    starts, stream = [], ""
    for name, number, text in lines:
        starts.append(len(stream))
        stream += text + "\n"
    for attribute, at in attributes(stream):
        if attribute in ATTRIBUTES:
            name, number, text = lines[bisect.bisect_right(starts, at) - 1]
            said.append(f"{name}:{number} undoes dpkg's flags with the attribute {attribute}: {text.strip()}")
    return list(dict.fromkeys(said))


def check_compile(command, wanted, pie, policy):
    """What the compiler answers for each flag of WANTED in COMMAND, and each flag it
    undoes, with why. WANTED are dpkg's flags of POLICY's and those that debian/rules'
    MAINT variables add; the level, the optimizations that the flags do not name,
    the flags with no answer to ask and the reserved names are POLICY's alone."""
    source_file = command[command.index("-c") + 1]
    arguments = without_outputs(command)
    arguments_only = [word for word in arguments if word != source_file]
    macros, error = defined(arguments)
    if macros is None:
        return [], [f"the compiler refused it with -E -dM: {error.strip()}"]
    options = enabled_options(arguments_only)
    diagnosed = diagnostics(arguments_only)
    asked, undone = [], []
    # A compiler that does not answer (clang has no -Q --help=...) leaves a
    # flag unasked about, which is no flag kept.
    silent = "the compiler, {}, does not answer -Q --help={}: {} cannot be asked about"
    if not options:
        undone.append(silent.format(arguments[0], "common", "its -f flags of dpkg's"))
    expected = [(flag, macros_of(flag)) for flag in wanted]
    if pie:
        expected.append(("PIE (the compiler's default)", MACROS["-fPIE"]))
    for flag, names in expected:
        if names is None:
            continue
        if flag.startswith("-D_FORTIFY_SOURCE="):
            names = dict(names, __OPTIMIZE__="1")
        for name, value in names.items():
            other = stronger(name, value, macros)
            if other:
                undone.append(f"{flag} differs: the compiler has {other}, not dpkg's {name} {value}")
            elif name not in macros:
                undone.append(f"{flag} undone: the compiler has no {name}")
            elif macros[name] != value:
                undone.append(f"{flag} undone: the compiler has {name} {macros[name]}, not {value}")
            else:
                asked.append(f"{name}={value}")
    # -mmanual-endbr keeps __CET__ but leaves out the endbr instruction at
    # the start of a function, which is what -fcf-protection's branch
    # tracking gives.
    for flag in wanted:
        if flag.startswith("-fcf-protection") and flag != "-fcf-protection=none":
            target = enabled_options(arguments, "target")
            manual = target.get("-mmanual-endbr")
            if not target:
                undone.append(silent.format(arguments[0], "target", "the endbr instruction of -fcf-protection"))
            elif manual:
                undone.append(f"{flag} undone: the compiler says -mmanual-endbr [enabled] (-Q --help=target): "
                              "it puts no endbr instruction at the start of a function")
            elif manual is not None:
                asked.append("-mmanual-endbr [disabled]")
    levels = [flag for flag in policy if re.fullmatch(r"-O\S*", flag)]
    given = optimizers(arguments) if levels else {}
    if levels and not given:
        undone.append(silent.format(arguments[0], "optimizers", f"its level ({levels[-1]}) and optimizations"))
    elif levels:
        at_level = optimizers(arguments + levels[-1:])
        other = [f"{option} {state}, " + (f"not {at_level[option]}" if option in at_level else "not listed")
                 for option, state in given.items() if at_level.get(option) != state]
        # At dpkg's level, each optimization on its own, as dpkg's flags alone
        # set it, but those that their own flags answer for and the project's own.
        dpkg = optimizers([arguments[0], *policy, source_file])
        changed = [(option, state) for option, state in given.items()
                   if dpkg.get(option) != state and option not in wanted
                   and PROJECT_OPTIMIZERS.get(re.sub(r"\[.*\]$", "", option)) != state]
        for option, state in [] if other else changed:
            undone.append(f"{option} differs: -Q --help=optimizers has {state}, "
                          + (f"not dpkg's {dpkg[option]} (as with dpkg's flags alone)" if option in dpkg
                             else "which with dpkg's flags alone it does not list"))
        if other:
            last = [word for word in arguments_only if re.fullmatch(r"-O\S*", word)][-1:] or ["no -O"]
            undone.append(f"{levels[-1]} differs: the command's last level, {last[0]}, is not dpkg's, "
                          f"-Q --help=optimizers has {'; '.join(other[:3])}{' and more' if len(other) > 3 else ''}"
                          f" (as with {levels[-1]} last)")
        elif not changed:
            asked.append(f"{levels[-1]} optimizers")
    undone += [f"the command has {option}, which dpkg's flags do not: it changes the code that they make"
               for option in not_dpkgs(arguments_only, policy)]
    undone += [f"the command sets {name}, a name reserved to the compiler and its libraries, which dpkg's flags "
               f"do not: {option}" for name, option in reserved_definitions(arguments_only, policy)]
    lines, hiding, error = project_lines(arguments)
    if lines is None:
        return [], [f"the compiler refused it with -E -dD: {error.strip()}"]
    undone += hiding
    guarded = {name for _, names in expected if names for name in names}
    warnings = {warning_of(flag)[0] for flag in wanted if warning_of(flag)}
    undone += undone_by_source(lines, warnings | warnings_of(arguments[0], tuple(policy)), guarded)
    for flag in wanted:
        if macros_of(flag) is not None:
            continue
        warning = warning_of(flag)
        if warning:
            name, error = warning
            if f"error={name}" in diagnosed or (not error and name in diagnosed):
                asked.append(f"{flag} diagnosed")
            else:
                undone.append(f"{flag} undone: the compiler does not report -W{'error=' if error else ''}{name}"
                              " in a source that makes it")
        elif flag in options:
            if options[flag]:
                asked.append(f"{flag} [enabled]")
            else:
                undone.append(f"{flag} undone: the compiler says [disabled] (-Q --help=common)")
        elif flag in command:
            asked.append(f"{flag} given")
        else:
            undone.append(f"{flag} is not in the command")
    return list(dict.fromkeys(asked)), undone


def program(word):
    """The file that WORD runs, as the shell finds it, by its real path."""
    return os.path.realpath(shutil.which(word) or word)


def unreadable(command):
    """Why COMMAND is no arguments of the tree's own compiler, which the compiler
    can be asked about: a shell's line (cd ... && ...), a launcher's around the
    compiler (CMAKE_CXX_COMPILER_LAUNCHER), another program; or None."""
    if {"&&", "||", ";", "|", ">", "<"}.intersection(command) or command[0] in ("cd", ":"):
        return "not one compiler's arguments"
    if program(command[0]) == program(COMPILER):
        return None
    if any(program(word) == program(COMPILER) for word in command[1:]):
        return f"it runs the compiler through {command[0]}, a launcher, which the compiler cannot be asked about"
    return f"it runs {command[0]}, not the tree's compiler, {COMPILER} (CMAKE_CXX_COMPILER)"


def parts(command):
    """The commands of COMMAND, a shell's line that joins them with &&, without
    the : that CMake writes around a link's."""
    found, part = [], []
    for word in command + ["&&"]:
        if word != "&&":
            part.append(word)
        elif part:
            found += [part] if part != [":"] else []
            part = []
    return found


def traced_inputs(link):
    """The files that the linker opens for LINK, as it lists them itself
    (--trace), run again with its output in a scratch folder: the objects, the
    archives (a member of one named with it), the libraries and the scripts that
    its arguments, a response file, a file of driver settings or the compiler's own defaults
    give it, by the names it opens them by, relative to the build tree; or None
    and the compiler's complaint."""
    with tempfile.TemporaryDirectory() as scratch:
        words = list(link)
        words[words.index("-o") + 1] = os.path.join(scratch, "hinded")
        answer = compiler(words + ["-Wl,--trace"])
    if answer.returncode:
        return None, answer.stderr
    found = []
    for line in answer.stdout.splitlines():
        line = line.strip()
        member = re.fullmatch(r"\((.+)\)[^()]+|(.+)\([^()]+\)", line)
        found.append(os.path.normpath(os.path.join(tree, member[1] or member[2] if member else line)))
    return list(dict.fromkeys(path for path in found if path != os.path.normpath(tree))), ""


def members(path):
    """The bytes of each member of the archive PATH, as ar lists (tv) and prints (p) them."""
    listed = subprocess.run(["ar", "tv", path], capture_output=True, text=True, check=True).stdout
    printed = subprocess.run(["ar", "p", path], capture_output=True, check=True).stdout
    found, at = [], 0
    for line in listed.splitlines():
        fields = line.split(None, 7)
        size = int(fields[2])
        found.append((fields[7], printed[at:at + size]))
        at += size
    return found


def is_archive(path):
    with open(path, "rb") as file:
        return file.read(8) in (b"!<arch>\n", b"!<thin>\n")


def aliases(path):
    """PATH, its real path, and of each the other name that a merged /usr gives it
    (/usr/lib/... for /lib/...), which dpkg may know it by instead."""
    found = {path, os.path.realpath(path)}
    for name in list(found):
        other = name.removeprefix("/usr") if name.startswith("/usr/") else "/usr" + name
        if os.path.exists(other) and os.path.samefile(name, other):
            found.add(other)
    return sorted(found)


# The objects that GCC's link-time optimization makes and removes at the link.
LTO_TEMPORARY = re.compile(r".*\.(?:ltrans\d+\.ltrans|debug\.temp)\.o")


def unexamined(inputs, examined):
    """Of the files INPUTS that a link reads, each that is neither an object of a
    compile examined here (EXAMINED, by path and by bytes), an archive each member
    of which is such an object by its bytes, nor a file of an installed package
    (dpkg-query -S) outside the sources and the build tree, with why."""
    said, objects = [], set()
    for path in examined:
        if os.path.isfile(path):
            with open(path, "rb") as file:
                objects.add(file.read())
    project = (os.path.realpath(source) + os.sep, os.path.realpath(tree) + os.sep)
    owned_by_dpkg([name for path in inputs for name in aliases(path)])
    for path in inputs:
        real = os.path.realpath(path)
        if path in examined or not real.startswith(project) and owned_by_dpkg(aliases(path)):
            continue
        made = subprocess.run(["ninja", "-C", tree, "-t", "commands", "-s", os.path.relpath(path, tree)],
                              capture_output=True, text=True).stdout.strip()
        by = f", which a command that this check did not examine makes: {made}" if made else ""
        name = os.path.relpath(real, source) if real.startswith(project) else path
        if not os.path.isfile(path) and LTO_TEMPORARY.fullmatch(os.path.basename(path)):
            said.append(f"{name}, a temporary object of link-time optimization (-flto), which dpkg's flags do not "
                        "ask for: its code is made at the link, by no compile examined here")
        elif not os.path.isfile(path):
            said.append(f"{name}, which is no file")
        elif is_archive(path):
            said += [f"{name}, an archive whose member {member} is no object of a compile examined here{by}"
                     for member, text in members(path) if text not in objects]
        else:
            with open(path, "rb") as file:
                if file.read() not in objects:
                    said.append(f"{name}{by or ', which no compile of the build makes nor an installed package holds'}")
    return said


# Ninja gives the commands that make a target when asked: the compiles of
# hinded and of its parts, their archives, and its link last.
answer = subprocess.run(["ninja", "-C", tree, "-t", "commands", "hinded"], capture_output=True, text=True)
if answer.returncode:
    sys.exit(f"FAIL: ninja -C {tree} -t commands hinded fails: {(answer.stdout + answer.stderr).strip()}")
commands = [shlex.split(line) for line in answer.stdout.splitlines()]
# The compiler that CMake found for the tree, which its cache names.
if not os.path.isfile(os.path.join(tree, "CMakeCache.txt")):
    sys.exit(f"FAIL: {tree} has no CMakeCache.txt, which names the compiler of its commands")
with open(os.path.join(tree, "CMakeCache.txt")) as file:
    COMPILER = re.search(r"^CMAKE_CXX_COMPILER:\w+=(.*)$", file.read(), re.MULTILINE)[1]
compiles = [command for command in commands if "-c" in command]
failed = 0
for command in [command for command in compiles if unreadable(command)]:
    print(f"FAIL: a compile that this check cannot read, {unreadable(command)}: {' '.join(command)}")
    failed = 1
compiles = [command for command in compiles if not unreadable(command)]
if not compiles:
    print(f"FAIL: no compile command in {tree}")
    failed = 1
for why in users_settings():
    print(f"FAIL: {why}")
    failed = 1
pie = pie_is_default()
# dpkg's flags of the policy; the package's, with what debian/rules' own MAINT
# variables add to them, whose undoing is asked about too (what they take
# out of the policy's, or a level they lower, still fails); and those of the
# rules' options.
policy, package, by_rules_options = flags(), flags(env=package_environment), flags(rules_options, package_environment)
compile_flags = policy["CPPFLAGS"] + policy["CXXFLAGS"]
wanted_flags = compile_flags + [flag for flag in package["CPPFLAGS"] + package["CXXFLAGS"] if flag not in compile_flags]
rules_flags = by_rules_options["CPPFLAGS"] + by_rules_options["CXXFLAGS"]
for command in compiles:
    what = f"compiling {os.path.relpath(command[command.index('-c') + 1], source)}"
    try:
        asked, undone = check_compile(command, wanted_flags, pie, compile_flags)
    except (subprocess.CalledProcessError, OSError, ValueError, IndexError, StopIteration) as error:
        asked, undone = [], [f"this check cannot read the command, which fails it ({error!r}): {shlex.join(command)}"]
    for why in undone:
        print(f"FAIL: {what}: {why}{by_rules(why.split()[:1], rules_flags, wanted_flags)}")
        failed = 1
    if not undone:
        print(f"{what}: {' '.join(asked)}")
# Each file that the linker opens, as it lists them itself, is an object that
# a compile examined here made, or an archive of them, or a file of the
# system's: no object or archive made otherwise or elsewhere, whose flags
# nothing here asks the compiler about, however the link reaches it.
examined = {os.path.normpath(os.path.join(tree, command[command.index("-o") + 1]))
            for command in compiles if "-o" in command}
link_edge = shlex.split(subprocess.run(["ninja", "-C", tree, "-t", "commands", "-s", "hinded"],
                                       capture_output=True, text=True).stdout)
links = parts(link_edge)
if len(links) != 1 or "-o" not in links[0] or unreadable(links[0]):
    why = unreadable(links[0]) if len(links) == 1 and "-o" in links[0] else "not one compiler's arguments"
    print(f"FAIL: linking hinded: a link that this check cannot read, {why}: {shlex.join(link_edge)}")
    sys.exit(1)
link = links[0]
inputs, error = traced_inputs(link)
if inputs is None:
    print(f"FAIL: linking hinded: the link, run again with -Wl,--trace, fails: {error.strip()}")
    failed = 1
for why in unexamined(inputs or [], examined):
    print(f"FAIL: linking hinded reads {why}")
    failed = 1
link_flags, rules_flags = policy["LDFLAGS"], by_rules_options["LDFLAGS"]
for option in not_dpkgs(link, compile_flags + link_flags):
    print(f"FAIL: linking hinded: the command has {option}, which dpkg's flags do not: it changes the code "
          "that they make")
    failed = 1
# What the link tells the linker of the program's layout (-z execstack,
# noseparate-code, norelro, lazy) and a file of driver settings, which may tell it
# anything, are dpkg's LDFLAGS' alone.
for keyword in dict.fromkeys(linker_keywords(link)):
    if keyword not in linker_keywords(link_flags):
        print(f"FAIL: linking hinded: the command gives the linker -z {keyword}, which dpkg's LDFLAGS do not: it "
              "sets the program's layout")
        failed = 1
for option in not_dpkgs(link, link_flags, re.compile(r"--?specs(?:=.*)?")):
    print(f"FAIL: linking hinded: the command has {option}, which dpkg's LDFLAGS do not: the file of driver settings that it names may give "
          "the linker anything")
    failed = 1
missing = [flag for flag in link_flags if flag not in link]
if missing:
    failed = 1
    print(f"FAIL: linking hinded lacks {' '.join(missing)}{by_rules(missing, rules_flags, link_flags)}")
else:
    print(f"linking hinded: all of {' '.join(link_flags)}")
sys.exit(failed)
