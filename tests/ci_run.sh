#!/usr/bin/env bash
# ci_run.sh SOURCE-DIR [TREE]: CI runs what DEVELOPING.md says it runs, in that order,
# on every file that it concerns, and stops at the first stage that fails, and
# fails. SOURCE-DIR's .ci/run runs in a scratch copy of the files that git
# tracks there, with every tool it calls replaced by a stub that logs its call,
# its arguments and its environment; git ls-files, in an index of that copy,
# gives the real list of SOURCE-DIR, and perl is the real one, which reads
# debian/control with dpkg's own modules. Beside the stubs, PATH holds only the
# basic utilities, so that no stage hangs on another tool's presence.
# With no stage failing, CI must pass, with CI=true as on a CI machine and with
# CI unset as on a developer's, as root and as an unprivileged user, on a
# machine that has everything and on one that has nothing, every stage must be
# given the CI that CI was started with, and every tool no other environment
# than CI's own but for DEBIAN_FRONTEND, and its stages must be those of
# DEVELOPING.md's paragraph on .ci/run, in its order: "these checks", the
# layout (clang-format) and the shell scripts (shellcheck), the workflows it
# names and the benchmark, each run at the checkout's root and each, as
# shfmt's parser reads .ci/run, a plain statement at its top level; the list
# read strictly, each item a stage and no stage in a remark. Each
# workflow but default and tidy must end in the tests of its test preset, and
# each such preset, as ctest reads it in the tree of its configure preset
# (configured in a copy of the tracked files, at the preset's binaryDir), run
# every test there: but sanitize those that HINDED_EVERY_FLOAT brings into its
# tree and the every-float preset runs in its own, and it must run the
# sanitizers' check and the fuzz test; every-float those that the option
# brings into its tree, newcomer and reproducible at least one; with no
# disabled test in those trees, and none of those presets running a failed
# test again until it passes or passing with no test. The sanitize tree must
# compile every source with the sanitizers, halting on the first report,
# and the tidy workflow's with clang-tidy beside the compiler, given no
# option but the compiler's mode, as the tree's compile commands and its
# ninja say; and that workflow build every target. Nothing in .ci/run ends
# it early (exit, return, exec, kill, trap), nor, at any depth, changes how
# the rest runs (a set but its first statement, a function, source, ., eval,
# shopt, alias, enable, builtin, command), only the setup's kinds of
# statement stand beside its stages at its top level, the benchmark is
# bench/run alone, and CI is started from an empty folder. Those test
# presets must not pass with no test, only list their tests or set CI, and
# every test of the test preset's tree with each of the project's options
# (its cache's BOOL entries) turned the other way alone,
# and of every configure preset's tree, be run by some stage, and every
# workflow be a stage (windows's suite run by windows_suite_under_wine); no
# tree give a test CI in its properties nor have ctest ignore one, and, with
# CI=true, each have warnings as errors; and the test tree configured
# with CI unset hold no test that it lacks with CI=true. clang-tidy must read the root's .clang-tidy alone,
# each check that it makes an error, and shellcheck be given no option but
# -x and a severity of warning or below, clang-format none but --dry-run
# --Werror, and apt-get no simulation. The checks' own logic meets a
# planted fault of each of these kinds, each of which must be found.
# On the machine that has nothing, where dpkg knows no other machine and
# dpkg-checkbuilddeps, the real one on an empty package database, finds every
# build dependency missing, CI must install dpkg-dev before it uses it, tell
# dpkg of every other machine that debian/control's Build-Depends name, update
# apt's lists after that and before each install, and install without
# Recommends, with the profile pkg.hinded.ci in dpkg-checkbuilddeps' check and
# in apt-get satisfy, build-essential and the Build-Depends, as dpkg's own
# parser reads them; and fail, with nothing after it begun, when any step of
# that install fails, none of which may stand where set -e passes over its
# failure (on the left of || or &&, negated, in a condition).
# clang-format must be given every tracked C and C++ source, by each name that
# clang-format itself takes for C or C++, as git's own patterns find them, and
# every tracked file that TREE's compile_commands.json compiles; and the script
# check every tracked shell script, by its name, by the shell that its #! line
# runs or by the one that its shell= directive names; and nothing else. The
# real .ci/lint must pass the tree as it is, and fail without clang-format
# and without shellcheck on PATH; each shellcheckrc that is read for the
# tree's scripts say only where sourced files are; and the root's
# .clang-format be the only one that clang-format reads. Then
# CI runs once for each stage with that stage failing, with CI unset and with
# CI=true, which must fail with no
# later stage begun. The checks' own script, .ci/lint, must fail, and check
# nothing, without git, outside a git checkout, and in one with nothing to
# check; and, with the real tools, fail and name the file and line of a layout
# fault in every tracked C and C++ source and of a shellcheck warning in a
# script; of a layout fault in a source of each C and C++ name, and of a
# warning in a script of each kind, planted where no tracked file is of
# that kind; and of a finding of each kind of check that shellcheck reports
# at its warning level; each of these with a ~/.shellcheckrc that turns
# every check off.
# Nor may CI be weakened where the runs cannot see it: .ci/run and .ci/lint
# read no variable of their environment but CI and what they set (a branch
# on another CI system's variable runs only there), and hash is refused as
# set and alias are; every switch of each tree's cache that the project's
# files name is toggled, whatever its name or type; no preset gives an environment of its own (an
# ASAN_OPTIONS, a GTEST_FILTER); no tree of a stage gives a test a property
# that passes, skips or disables it (test_properties.py, as for the sanitize
# tree) nor compiles a source with a warning silenced (-w, -Wno-...); the
# s390x tree's compiler, by its own predefined macros, builds for big-endian
# s390x; windows_suite_under_wine runs every test of its tree; no tracked
# script turns a shellcheck check off file-wide; no .clang-format-ignore
# is tracked; and the layout and the clang-tidy checks are those stated
# here (WebKit's with .clang-format's settings, as clang-format expands
# both; every check of the families that clang-tidy 14 lists, as
# tests/clang_tidy_14_checks has them, but those that .clang-tidy leaves
# out, with clang-tidy's own options, on headers
# too), so that a change that weakens either file fails until this check is
# changed with it. A fault makes every run fail alike: of each series of
# runs, a finding is shown once, and the rest counted.
set -u
source=$1 tree=${2-}
# shellcheck source=tests/skip.sh
source "$(dirname "$0")/skip.sh"
git=$(command -v git) || skip "git is missing, and this test reads the sources' list with it"
"$git" -C "$source" rev-parse --git-dir >/dev/null 2>&1 || skip "$source is not a git checkout"
python3=$(command -v python3) || skip "python3 is missing, and this test reads CMakePresets.json with it"
perl=$(command -v perl) && "$perl" -MDpkg::Control::Info -MDpkg::Deps -e 1 2>/dev/null ||
    skip "dpkg-dev's Perl modules are missing, and CI and this test read debian/control with them"
checkbuilddeps=$(command -v dpkg-checkbuilddeps) || skip "dpkg-checkbuilddeps is missing, and it answers for a machine with nothing installed"
native=$(dpkg --print-architecture) || skip "dpkg is missing, and it names this machine"
shfmt=$(command -v shfmt) || skip "shfmt is missing, and this test reads .ci/run with its shell parser"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tree" "$work/stubs" "$work/basic" "$work/tools" "$work/no-git" "$work/args" "$work/empty-dpkg" "$work/nowhere"
root=$(cd "$work/tree" && pwd -P) || exit 1
"$git" -C "$source" ls-files -z | tar -C "$source" --null -T - -cf - | tar -C "$work/tree" -xf - || exit 1
# The copy's own index, beside it, so that a user who may not read SOURCE-DIR
# is given its list too.
"$git" --git-dir="$work/tree.git" --work-tree="$work/tree" init -q &&
    "$git" --git-dir="$work/tree.git" --work-tree="$work/tree" add -A -f || exit 1
: >"$work/empty-dpkg/status"
failed=0

# Each tool's environment, one exported variable a line after the name in
# $tool, but for those that the shell itself keeps: what a stub was given and
# what CI was given are compared.
# shellcheck disable=SC2016 # expanded where it runs
record_env='for var in $(compgen -e); do
    case $var in PWD | OLDPWD | SHLVL | _) ;; *) printf "%s %s=%q\n" "$tool" "$var" "${!var}" ;; esac
done'
# What CI sets for its tools on purpose: apt-get and dpkg ask nothing.
set_by_ci='DEBIAN_FRONTEND=noninteractive'

# stub FILE NAME STAGE BODY: a command that logs its call as NAME, and each of
# its arguments that names a file in $work/args/NAME, its arguments in
# $work/asked (NAME, their number and each, ended by a NUL) and its
# environment in $work/env, and runs BODY. When STAGE is true, it counts its
# call first, logs the CI that it was given in $work/ci and the folder that it
# runs in in $work/cwd, and fails if it is the
# one that $FAIL_AT names. $work/fresh says that the machine has nothing
# installed.
stub() {
    cat >"$1" <<STUB
#!/usr/bin/env bash
args="\$*"
echo "$2 \${args//\$'\n'/ }" >>"$work/log"
printf '%s\0' "$2" "\$#" "\$@" >>"$work/asked"
tool='$2'
{
$record_env
} >>"$work/env"
for arg; do
    [[ -f \$arg ]] && echo "\$arg" >>"$work/args/${2//\//_}"
done
if $3; then
    n=\$((\$(cat "$work/count") + 1))
    echo "\$n" >"$work/count"
    echo "CI \${CI-unset}: $2 \$*" >>"$work/ci"
    echo "\$(pwd -P) $2 \$*" >>"$work/cwd"
    if ((n == \${FAIL_AT:-0})); then
        echo "stub: $2 fails" >&2
        exit 1
    fi
fi
$4
exit 0
STUB
    chmod +x "$1"
}
for name in cmake clang-format shellcheck; do
    stub "$work/stubs/$name" $name true ''
done
stub "$work/tree/bench/run" bench/run true ''
stub "$work/stubs/git" git '[[ $1 == ls-files ]]' "[[ \$1 == ls-files ]] &&
    GIT_CONFIG_COUNT=1 GIT_CONFIG_KEY_0=safe.directory GIT_CONFIG_VALUE_0='*' \\
    exec '$git' --git-dir='$work/tree.git' --work-tree='$work/tree' \"\$@\""
stub "$work/stubs/perl" perl false "exec '$perl' \"\$@\""
# dpkg knows the other machines of $work/foreign and adds to them; on the
# machine with nothing, no package is installed, and dpkg-checkbuilddeps
# answers from an empty package database.
# Each step of the install (apt-get, and dpkg told of a machine) counts
# itself in $work/installs, and fails as apt-get does if it is the one that
# $INSTALL_FAIL_AT names.
# shellcheck disable=SC2016 # the stub's own code, expanded when the stub runs
install_step='n=$(($(cat "'"$work"'/installs") + 1))
echo "$n" >"'"$work"'/installs"
if ((n == ${INSTALL_FAIL_AT:-0})); then
    echo "stub: install step $n fails" >&2
    exit 100
fi'
# shellcheck disable=SC2016 # the stub's own code, expanded when the stub runs
stub "$work/stubs/dpkg" dpkg false '
case $1 in
--print-architecture) echo '"$native"' ;;
--print-foreign-architectures) cat "'"$work"'/foreign" ;;
--add-architecture)
    '"$install_step"'
    echo "$2" >>"'"$work"'/foreign"
    ;;
-s | --status)
    if [[ -e '"$work"'/fresh ]]; then
        echo "dpkg-query: package '\''$2'\'' is not installed and no information is available" >&2
        exit 1
    fi
    ;;
esac'
stub "$work/stubs/dpkg-checkbuilddeps" dpkg-checkbuilddeps false "[[ -e '$work/fresh' ]] &&
    DEB_BUILD_ARCH='$native' DEB_HOST_ARCH='$native' exec '$perl' '$checkbuilddeps' --admindir='$work/empty-dpkg' \"\$@\""
stub "$work/stubs/apt-get" apt-get false "$install_step"

# The ordinary utilities that every machine has, and that .ci/run and the
# stubs use: coreutils, as dpkg lists it, grep, sed and awk; and no other
# tool: a stage that runs only where some tool is found would be left out.
# A stage piped into tee runs there, and the checks below name what is
# wrong with it, where CI would end with status 127.
while IFS= read -r file; do
    [[ -f $file && -x $file ]] && ln -s -f "$file" "$work/basic/${file##*/}"
done < <(dpkg -L coreutils | grep -E '/s?bin/[^/]+$')
for name in bash grep sed awk; do
    ln -s -f "$(command -v "$name")" "$work/basic/$name"
done

# An unprivileged user runs CI too: a stage run only as root would be left out
# on a developer's machine. This test runs as that user itself where it is not
# root.
as_user=
if ((EUID == 0)); then
    as_user=$(id -u nobody) || skip "the user nobody is missing, and CI runs as an unprivileged user here too"
    chmod 755 "$work"
    chown "$as_user" "$work/args"
fi

# attempt FAIL-AT [CI]: runs CI with stage FAIL-AT failing (0: none), with CI
# set to CI, or unset without it, as the user $as (this test's own user when
# empty), on a machine that has nothing where $machine is fresh, with the
# install step $install_fails failing where it is set, and sets its exit
# status and the number of stages that began. Every stage must be given
# the CI that .ci/run was, and every tool the environment that .ci/run was,
# but for what CI sets on purpose.
as='' machine='' install_fails=''
attempt() {
    local ci=(-u CI) run=() file
    (($# > 1)) && ci=("CI=$2")
    [[ -n $as ]] && run=(setpriv --reuid="$as" --regid="$(id -g "$as")" --clear-groups)
    echo 0 >"$work/count"
    echo 0 >"$work/installs"
    for file in log ci cwd env asked; do
        : >"$work/$file"
    done
    rm -f "$work/args/"* "$work/fresh"
    if [[ $machine == fresh ]]; then
        : >"$work/fresh"
        : >"$work/foreign"
    else
        echo i386 >"$work/foreign"
    fi
    [[ -n $as ]] && chown "$as" "$work/count" "$work/installs" "$work/log" "$work/ci" "$work/cwd" "$work/env" "$work/asked" "$work/foreign"
    local ci_env=(env "${ci[@]}" FAIL_AT="$1" INSTALL_FAIL_AT="${install_fails:-0}" PATH="$work/stubs:$work/basic")
    "${run[@]}" "${ci_env[@]}" bash -c "tool=CI; $record_env" >"$work/given"
    # From an empty folder: a .ci/run whose cd went astray would find no
    # bench/run there, rather than run the real one of the test's own folder.
    (cd "$work/nowhere" && "${run[@]}" "${ci_env[@]}" bash "$work/tree/.ci/run") </dev/null >"$work/out" 2>&1
    status=$?
    began=$(cat "$work/count")
    # Every stage at the checkout's root, where its paths lead: a cd that
    # one stage leaves behind would move the ones after it.
    if awk -v root="$root" 'index($0, root " ") != 1 { print; found = 1 } END { exit !found }' "$work/cwd" >"$work/elsewhere"; then
        echo "FAIL: CI ran stages elsewhere than at the checkout's root, $root:"
        cat "$work/elsewhere"
        failed=1
    fi
    if grep -v "^CI ${2-unset}: " "$work/ci" >"$work/other-ci"; then
        echo "FAIL: CI started with CI ${2-unset} gave its stages another CI:"
        cat "$work/other-ci"
        failed=1
    fi
    if awk -v set_by_ci="$set_by_ci" '
        NR == FNR { given[substr($0, index($0, " ") + 1)] = 1; next }
        { tool = substr($0, 1, index($0, " ") - 1); setting = substr($0, index($0, " ") + 1) }
        setting in given || setting == set_by_ci || (setting, tool) in seen { next }
        {
            seen[setting, tool] = 1
            if (!(setting in tools)) order[++n] = setting
            tools[setting] = tools[setting] " " tool
        }
        END {
            for (i = 1; i <= n; i++) print order[i] ", given to:" tools[order[i]]
            exit n == 0
        }' "$work/given" "$work/env" >"$work/other-env"; then
        echo "FAIL: CI gave its tools an environment that CI itself was not given:"
        cat "$work/other-env"
        failed=1
    fi
}

# same WHAT EXPECTED GOT: the two lists, one item a line, are the same.
same() {
    if [[ $2 == "$3" ]]; then
        echo "$1: as expected"
    else
        echo "FAIL: $1 differ (< expected, > CI's):"
        diff <(echo "$2") <(echo "$3") | grep '^[<>]'
        failed=1
    fi
}

# collapse SERIES [WHAT]: the output of one run of a series of runs of CI,
# on the standard input, each finding with the lines after it that show it;
# but a finding that an earlier run of SERIES showed, alike but for its
# numbers, its CI and the run's own WHAT, and any beyond the run's first
# three, each left out and counted. One fault makes every run fail, each
# alike: the first says what it is, and the rest would bury it.
# collapsed SERIES: how many were left out, if any.
collapse() {
    awk -v seen="$work/seen-$1" -v what="${2-}" '
        BEGIN { while ((getline key <seen) > 0) known[key] = 1; close(seen); show = 1 }
        /^FAIL: / {
            key = $0
            if (what != "" && (at = index(key, what))) key = substr(key, 1, at - 1) "..." substr(key, at + length(what))
            gsub(/[0-9]+/, "N", key)
            gsub(/CI (true|unset)/, "CI ...", key)
            show = !(key in known) && shown < 3
            if (show) {
                shown++
                known[key] = 1
                print key >>seen
            } else {
                left++
            }
        }
        show { print }
        END { if (left) print left >>(seen ".left") }'
}
collapsed() {
    local left
    left=$(awk '{ n += $1 } END { print n + 0 }' "$work/seen-$1.left" 2>/dev/null)
    ((left)) && echo "(and $left more FAIL lines of these runs, each like one above or past a run's first three, left out)"
    rm -f "$work/seen-$1" "$work/seen-$1.left"
}

# The stages that DEVELOPING.md names, from "then runs" to ", and stops" in
# its paragraph on .ci/run, read strictly as the list that it is: items
# between ", " and a last " and ", each "these checks", the layout and the
# shell scripts of the section before it, "the benchmark", bench/run, a
# workflow of CMakePresets.json by its name in backquotes, or two such as
# "the `A` and `B` workflows"; each may be followed by a remark in
# parentheses, which names no stage. Anything else fails, rather than be
# taken for a stage or passed over: a reader takes a name in a remark, or in
# an item of another form, for a stage, or for none.
# named_of DEVELOPING: those stages, of the DEVELOPING.md file DEVELOPING.
named_of() {
    "$python3" - "$1" "$source/CMakePresets.json" <<'PYTHON'
import json
import re
import sys

paragraph = next((" ".join(block.split()) for block in re.split(r"\n[ \t]*\n", open(sys.argv[1]).read())
                  if block.startswith("`.ci/run` is CI:")), "")
workflows = {flow["name"] for flow in json.load(open(sys.argv[2])).get("workflowPresets", [])}
failed = False


def fail(why):
    global failed
    print(f"FAIL: DEVELOPING.md's list of what .ci/run runs {why}", file=sys.stderr)
    failed = True


start, end = paragraph.find("then runs "), paragraph.find(", and stops")
if start < 0 or end < start:
    print("FAIL: DEVELOPING.md has no paragraph that begins `.ci/run` is CI: and names what it runs", file=sys.stderr)
    sys.exit(1)
listed = paragraph[start + len("then runs "):end]

# The remarks taken out, each in parentheses after an item and before its
# comma, and each read for names of stages.
bare, i = "", 0
while i < len(listed):
    if listed[i] == ")":
        fail(f"has a ) that closes no remark: {bare[-40:]})")
    if listed[i] != "(":
        bare += listed[i]
        i += 1
        continue
    depth, j = 0, i
    while j < len(listed):
        depth += {"(": 1, ")": -1}.get(listed[j], 0)
        if depth == 0:
            break
        j += 1
    remark = listed[i:j + 1]
    if depth:
        fail(f"has a remark in parentheses that never closes: {remark}")
        break
    if not re.search(r"[^ ,] $", bare) or not re.match(r",|$", listed[j + 1:]):
        fail(f"has a remark that does not stand after an item, before its comma: {remark}")
    names = [name for name in re.findall(r"`([^`]+)`", remark) if name in workflows]
    names += [words for words in ("these checks", "the benchmark", "bench/run") if words in remark]
    if names:
        fail(f"names {', '.join(names)} in a remark, which is not read as a stage: {remark}")
    bare = bare[:-1]
    i = j + 1

# Then the items, the last after " and ".
item_form = r"these checks|the benchmark|`[^`]+`|the `[^`]+` and `[^`]+` workflows"
elements = bare.split(", ")
last = re.fullmatch(rf"(?:({item_form}) )?and ({item_form})", elements[-1])
if last:
    elements[-1:] = [item for item in last.groups() if item]
stages = []
for item in elements:
    if not re.fullmatch(item_form, item):
        fail(f"has an item that names no stage: '{item}'")
        continue
    for name in {"these checks": ["layout", "shellcheck"], "the benchmark": ["benchmark"]}.get(item) or re.findall(r"`([^`]+)`", item):
        if name not in ("layout", "shellcheck", "benchmark") and name not in workflows:
            fail(f"names `{name}`, which is no workflow of CMakePresets.json")
        stages.append(name)
print("\n".join(stages))
sys.exit(failed)
PYTHON
}
named_stages=$(named_of "$source/DEVELOPING.md" 2>"$work/named") || {
    cat "$work/named"
    failed=1
}
# And a remark that names a stage, planted in a copy, must fail: a reader
# would take it for one.
while IFS='|' read -r why edit; do
    sed "$edit" "$source/DEVELOPING.md" >"$work/planted-developing"
    if ! named_of "$work/planted-developing" >/dev/null 2>"$work/verdict" && grep -q -F -e "$why" "$work/verdict"; then
        echo "DEVELOPING.md's list with $edit: fails, $why"
    else
        echo "FAIL: DEVELOPING.md's list with $edit: not failed as $why:"
        cat "$work/verdict"
        failed=1
    fi
done <<'PLANTED'
names tidy in a remark|s/(see \[A newcomer's/(before `tidy`, see [A newcomer's/
names the benchmark in a remark|s/fails CI within minutes)/fails CI within minutes, before the benchmark)/
PLANTED

# The files that the checks must be given, from git itself and the files' own
# first lines.
tracked() { "$git" -C "$source" ls-files "$@"; }
# The names that clang-format takes for C and C++, and the shells whose
# scripts shellcheck checks.
cxx_names=(c cc cpp cxx h hh hpp hxx)
script_shells=(sh bash dash ksh)
sources=$(tracked "${cxx_names[@]/#/*.}" | sort)
# And every tracked file that the build tree compiles, by whatever name.
if [[ -n $tree ]]; then
    compiled=$(
        "$python3" - "$tree/compile_commands.json" "$source" <<'PYTHON'
import json
import os
import sys

for entry in json.load(open(sys.argv[1])):
    print(os.path.relpath(os.path.join(entry["directory"], entry["file"]), sys.argv[2]))
PYTHON
    ) || failed=1
    sources=$(tracked | sort | comm -12 - <(sort -u <<<"$compiled") | sort -u - <(echo "$sources"))
fi
scripts=$(
    while IFS= read -r file; do
        shell=
        if [[ -f $source/$file ]] && read -r line <"$source/$file" && [[ $line == '#!'* ]]; then
            read -ra words <<<"${line#'#!'}"
            shell=${words[0]##*/}
            # env runs the first word that is not its own option.
            if [[ $shell == env ]]; then
                for word in "${words[@]:1}"; do
                    [[ $word == -* ]] && continue
                    shell=${word##*/}
                    break
                done
            fi
        fi
        # A library that is only sourced names its shell to shellcheck.
        if [[ -z $shell && -f $source/$file ]]; then
            shell=$(sed -n -E 's/^#[[:space:]]*shellcheck[[:space:]](.*[[:space:]])?shell=([^[:space:]]+).*/\2/p' "$source/$file" | head -n 1)
        fi
        [[ $file == *.sh || " ${script_shells[*]} " == *" $shell "* ]] && echo "$file"
    done < <(tracked) | sort
)

# lint_options WHAT: shellcheck given no option but those of the kinds that
# .ci/lint gives it: -x, which follows sourced files, and a severity of
# warning or below. An exclusion (-e), an include list, a higher severity,
# --norc or another rcfile, another shell, each outside the findings
# checked below, would hide findings of every script.
lint_options() {
    local name count arg args option options weakened=()
    while IFS= read -r -d '' name && IFS= read -r -d '' count; do
        args=()
        for ((k = 0; k < count; k++)); do
            IFS= read -r -d '' arg
            args+=("$arg")
        done
        if [[ $name == clang-format ]]; then
            # clang-format: --dry-run --Werror and the files alone; a
            # --style, a --sort-includes=false, a -i, each sets another
            # layout than .clang-format's or mends instead of failing.
            options=" "
            for arg in "${args[@]}"; do
                [[ $arg == -* ]] && options+="$arg "
            done
            [[ $options == " --dry-run --Werror " ]] || weakened+=("clang-format:$options")
            continue
        fi
        [[ $name == shellcheck ]] || continue
        for ((k = 0; k < count; k++)); do
            option=${args[k]}
            case $option in
            --) break ;;
            -x | --external-sources) ;;
            -S | --severity)
                ((++k))
                [[ ${args[k]-} == @(warning|info|style) ]] || weakened+=("$option ${args[k]-}")
                ;;
            -S* | --severity=*)
                arg=${option#-S}
                [[ ${arg#--severity=} == @(warning|info|style) ]] || weakened+=("$option")
                ;;
            -[eisofPW] | --exclude | --include | --shell | --enable | --format | --source-path | --wiki-link-count | --rcfile)
                ((++k))
                weakened+=("$option ${args[k]-}")
                ;;
            -*) weakened+=("$option") ;;
            esac
        done
    done <"$work/asked"
    if ((${#weakened[@]})); then
        echo "FAIL: shellcheck or clang-format, $1, is given what may hide its findings: ${weakened[*]}"
        failed=1
    else
        echo "shellcheck, $1, given no option but -x and a severity of warning or below; clang-format only --dry-run --Werror"
    fi
}

# install_check: what CI asked of dpkg and apt-get on the machine that has
# nothing, in its order, against SOURCE-DIR's debian/control as dpkg's own
# parser reads it; each install for real, not a simulation.
install_check() {
    "$perl" - "$source/debian/control" "$native" "$work/asked" pkg.hinded.ci <<'PERL' || failed=1
use strict;
use warnings;
use Dpkg::Control::Info;
use Dpkg::Deps;
use List::Util qw(any uniq);

my ($control, $native, $asked, $profile) = @ARGV;
my $build_depends = Dpkg::Control::Info->new($control)->get_source->{'Build-Depends'};
my $failed = 0;

sub check {
    my ($what, $ok, $otherwise) = @_;
    if ($ok) {
        print "install: $what: as expected\n";
    } else {
        print "FAIL: install: $what: $otherwise\n";
        $failed = 1;
    }
}

# parse NAME ARGS: the words of a call of NAME (its command and what it
# names) and its options, each [option, value or undef].
sub parse {
    my ($name, @args) = @_;
    my %takes = map { $_ => 1 } $name eq 'apt-get'
        ? qw(-o -c -t -a -P --option --config-file --target-release --host-architecture --build-profiles)
        : qw(-a -P -d -c);
    my (@words, @options);
    while (defined(my $arg = shift @args)) {
        if ($arg eq '--') {
            push @words, @args;
            last;
        } elsif ($arg !~ /^-/) {
            push @words, $arg;
        } elsif ($arg =~ /^(--[^=]+)=(.*)$/s) {
            push @options, [$1, $2];
        } elsif ($takes{$arg}) {
            push @options, [$arg, shift @args];
        } elsif ($arg =~ /^(-[^-])(.+)$/s && $takes{$1}) {
            push @options, [$1, $2];
        } elsif ($arg =~ /^-([^-]+)$/) {
            push @options, map { ["-$_", undef] } split //, $1;
        } else {
            push @options, [$arg, undef];
        }
    }
    return (\@words, \@options);
}

# The calls, in their order.
open my $in, '<', $asked or die "$asked: $!\n";
my @fields = split /\0/, do { local $/; <$in> }, -1;
pop @fields;
my @calls;
while (@fields) {
    my ($name, $count) = splice @fields, 0, 2;
    my @args = splice @fields, 0, $count;
    my ($words, $options) = parse($name, @args);
    push @calls, { name => $name, args => \@args, command => $words->[0] // '', words => $words, options => $options };
}

# The build profiles that a call's options give.
sub profiles {
    my ($call) = @_;
    my @profiles;
    for (@{ $call->{options} }) {
        my ($option, $value) = @$_;
        $value //= '';
        push @profiles, split /[\s,]+/, $value if $option eq '-P' || $option eq '--build-profiles';
        push @profiles, split /[\s,]+/, $1 if ($option eq '-o' || $option eq '--option') && $value =~ /^APT::Build-Profiles=(.*)$/is;
    }
    return join(',', sort { $a cmp $b } uniq @profiles) || 'none';
}

# given CALL OPTIONS SETTING: CALL has one of OPTIONS, or apt's -o SETTING.
sub given {
    my ($call, $options, $setting) = @_;
    return any {
        my ($option, $value) = @$_;
        (any { $option eq $_ } @$options) || (($option eq '-o' || $option eq '--option') && ($value // '') =~ $setting)
    } @{ $call->{options} };
}

# The options of a call, as it gave them.
sub options { join ' ', map { $_->[0] . (defined $_->[1] ? " $_->[1]" : '') } @{ $_[0]{options} } }

sub adds_machine { $_[0]{name} eq 'dpkg' && ($_[0]{args}[0] // '') eq '--add-architecture' }

# dpkg-dev, which dpkg-checkbuilddeps and dpkg's Perl modules come with,
# installed before they are first used.
my ($dpkg_dev) = grep {
    my $call = $calls[$_];
    $call->{name} eq 'apt-get' && $call->{command} =~ /^(install|satisfy)$/
        && any { /(^|[\s,|])dpkg-dev([\s,:(|]|$)/ } @{ $call->{words} }[1 .. $#{ $call->{words} }]
} 0 .. $#calls;
my ($used) = grep {
    my $call = $calls[$_];
    $call->{name} =~ /^dpkg-/ || ($call->{name} eq 'perl' && any { /Dpkg::/ } @{ $call->{args} })
} 0 .. $#calls;
check('dpkg-dev, installed before its first use', defined $dpkg_dev && (!defined $used || $dpkg_dev < $used),
    defined $dpkg_dev ? 'its tools or modules were used first, in call ' . ($used // 'none') : 'apt-get was never asked for it');

# Every other machine that a Build-Depends names with :ARCH, told to dpkg.
my %named;
deps_iterate(deps_parse($build_depends, build_dep => 1), sub { $named{ $_[0]{archqual} } = 1 if defined $_[0]{archqual}; 1 });
my $expected = join ' ', grep { $_ ne $native && $_ ne 'native' && $_ ne 'any' } sort keys %named;
my $added = join ' ', sort { $a cmp $b } uniq map { $_->{args}[1] // '' } grep { adds_machine($_) } @calls;
check("the other machines told to dpkg, $expected", $added eq $expected, 'dpkg was told of: ' . ($added || 'none'));

# Each install after apt-get update, and that update after the last machine
# was added; without Recommends, and asking nothing.
my ($update, $last_added);
for my $i (0 .. $#calls) {
    my $call = $calls[$i];
    $last_added = $i if adds_machine($call);
    next unless $call->{name} eq 'apt-get';
    if ($call->{command} eq 'update') {
        $update = $i;
        next;
    }
    next unless $call->{command} =~ /^(install|satisfy|build-dep)$/;
    my $what = "apt-get $call->{command} (call $i)";
    check("$what, after apt-get update, itself after every machine that dpkg was told of",
        defined $update && (!defined $last_added || $update > $last_added),
        defined $update ? "dpkg was told of a machine in call " . ($last_added // 'none') . ", after the update in call $update" : 'no apt-get update before it');
    check("$what, without Recommends", given($call, ['--no-install-recommends'], qr/^APT::Install-Recommends=(false|0|no|off)$/i),
        'neither --no-install-recommends nor -o APT::Install-Recommends=false, in: ' . options($call));
    check("$what, asking nothing", given($call, ['-y', '--yes', '--assume-yes'], qr/^APT::Get::Assume-Yes=(true|1|yes|on)$/i),
        'neither -y nor -o APT::Get::Assume-Yes=true, in: ' . options($call));
    check("$what, for real", !given($call, ['-s', '--simulate', '--just-print', '--dry-run', '--recon', '--no-act'],
            qr/^APT::Get::Simulate=(true|1|yes|on)$/i),
        'it only shows what it would do, in: ' . options($call));
}

# The check and the install, each with the profile.
for my $command (['dpkg-checkbuilddeps', sub { $_[0]{name} eq 'dpkg-checkbuilddeps' }],
    ['apt-get satisfy', sub { $_[0]{name} eq 'apt-get' && $_[0]{command} eq 'satisfy' }]) {
    my ($what, $is) = @$command;
    my @profiles = map { profiles($_) } grep { $is->($_) } @calls;
    check("$what, with the build profile $profile", @profiles && !grep({ $_ ne $profile } @profiles),
        @profiles ? 'the profiles given: ' . join('; ', @profiles) : 'never called');
}

# What apt-get satisfy was asked for: build-essential and the Build-Depends,
# each as the profile reduces it.
my %reduce = (build_dep => 1, reduce_profiles => 1, build_profiles => [$profile]);
my @want = uniq sort { $a cmp $b } map { $_->output } deps_parse("build-essential, $build_depends", %reduce)->get_deps;
my @asked;
for my $call (grep { $_->{name} eq 'apt-get' && $_->{command} eq 'satisfy' } @calls) {
    for my $depends (@{ $call->{words} }[1 .. $#{ $call->{words} }]) {
        my $parsed = deps_parse($depends, %reduce);
        check('apt-get satisfy, asked for what dpkg can parse', $parsed, "it was asked for: $depends") unless $parsed;
        push @asked, map { $_->output } $parsed->get_deps if $parsed;
    }
}
@asked = uniq sort { $a cmp $b } @asked;
my %asked = map { $_ => 1 } @asked;
my %want = map { $_ => 1 } @want;
my @missing = grep { !$asked{$_} } @want;
my @other = grep { !$want{$_} } @asked;
check('apt-get satisfy, asked for build-essential and the Build-Depends',
    !@missing && !@other, 'missing: ' . (join(', ', @missing) || 'none') . '; not named there: ' . (join(', ', @other) || 'none'));
exit $failed;
PERL
}

# What CI reads of its environment: CI, which the runs below are given set
# and unset, and what bash itself sets; every other variable that it reads it
# must have set itself before. A branch on another CI system's variable
# (GITHUB_ACTIONS, GITLAB_CI, ...), on the runner's HOSTNAME or HOME, never runs
# under the stubs, and there CI would run otherwise: with a test made small,
# a stage left out. So are refused a read of a variable that the script has
# not yet set (${NAME}, $NAME, [[ -v NAME ]], NAME in arithmetic), one through
# another's name (${!NAME}), and the commands that list the environment
# (printenv, env, compgen).
# reads_env SCRIPT LABEL: SCRIPT, named LABEL in what it finds, reads no
# other variable of its environment.
reads_env() {
    "$shfmt" -ln bash --to-json <"$1" >"$work/reads.json" || {
        echo "FAIL: shfmt cannot parse $1"
        return 1
    }
    "$python3" - "$work/reads.json" "$2" "$1" <<'PYTHON'
import json
import re
import sys

tree, label = json.load(open(sys.argv[1])), sys.argv[2]
text = open(sys.argv[3], "rb").read()
# CI, and what bash sets itself, whatever the environment holds.
known = {"CI", "PWD", "EUID", "UID", "PPID", "BASHPID", "BASH_SOURCE", "BASH_LINENO", "FUNCNAME", "LINENO",
         "PIPESTATUS", "REPLY", "IFS", "#", "?", "@", "*", "$", "!", "-", "_"}
name_re = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")
sets, reads = {}, []


def literal(word):
    parts = word.get("Parts", []) if isinstance(word, dict) else []
    return parts[0]["Value"] if len(parts) == 1 and parts[0].get("Type") == "Lit" else None


def walk(node, arithmetic=False):
    if isinstance(node, list):
        for value in node:
            walk(value, arithmetic)
        return
    if not isinstance(node, dict):
        return
    kind = node.get("Type")
    end = node.get("End", {}).get("Offset", 0)
    if kind is None and "Name" in node and not node.get("Naked"):
        sets.setdefault(node["Name"]["Value"], end)
    elif kind == "WordIter":
        sets.setdefault(node["Name"]["Value"], node["Name"]["End"]["Offset"])
    elif kind == "CallExpr":
        args = [literal(arg) for arg in node.get("Args", [])]
        if args[:1] in (["read"], ["mapfile"], ["readarray"]):
            for arg in args[1:]:
                if arg and name_re.fullmatch(arg):
                    sets.setdefault(arg, end)
        if args[:1] in (["printenv"], ["env"], ["compgen"]):
            reads.append((args[0], node["Pos"], args[0]))
    elif kind == "ParamExp":
        name = node["Param"]["Value"]
        if node.get("Excl") and not name.isdigit():
            reads.append((name, node["Pos"], "${!" + name + "}"))
        if not name.isdigit():
            reads.append((name, node["Pos"], None))
    elif kind == "UnaryTest" and text[node["OpPos"]["Offset"]:][:2] in (b"-v", b"-R"):
        name = literal(node["X"])
        if name:
            reads.append((name, node["Pos"], None))
    elif kind in ("ArithmExp", "ArithmCmd", "CStyleLoop"):
        arithmetic = True
    elif kind == "Lit" and arithmetic and name_re.fullmatch(node["Value"]):
        reads.append((node["Value"], node["Pos"], None))
    for key, value in node.items():
        if key not in ("Pos", "End"):
            walk(value, arithmetic)


walk(tree)
failed = False
for name, pos, how in reads:
    if how or (name not in known and sets.get(name, float("inf")) >= pos["Offset"]):
        what = f"reads the environment through {how}" if how else f"reads {name}, which it has not set before"
        print(f"FAIL: {label} line {pos['Line']}: {what}: what hangs on it runs only where the environment holds it, "
              "as on another CI system's machine, and never in the runs below (CI reads CI alone)")
        failed = True
if not failed:
    print(f"{label} reads of its environment CI alone, and what bash sets")
sys.exit(failed)
PYTHON
}
reads_env "$source/.ci/lint" .ci/lint || failed=1

# Each stage a statement of .ci/run's own, at its top level, as shfmt's
# parser reads it: not inside an if, a loop, a case, a function, a subshell
# or a { } group, not after && or ||, not negated nor in the background, and
# with no redirection nor variable set for it alone; and those statements,
# in their order, DEVELOPING.md's list. A stage left out by a condition that
# the stubs cannot see (a terminal, a file, the user, a tag) would pass every
# run below. bash itself can only say whether a script parses; shfmt gives the
# parse tree. The install branch is not a stage, and its condition stays.
# Nothing may end CI, or hand it over, before its last stage: no exit,
# return or exec, no kill and no trap, anywhere in it (set -e ends it on a
# failure, and the install needs no exit of its own); and at the top level
# only the setup's kinds of statement stand beside the stages: variables
# set, set and cd, an export, an if and a for (the install), and one command
# run when another fails (git's safe.directory). A top-level [[ $1 ]] &&
# exit 0, or a git describe || exit 0, passes every run below, whose stubs
# are given no argument and no tag, and CI would end before its stages.
# shape RUN: RUN, a .ci/run, holds its stages as DEVELOPING.md's list says.
shape() {
    if ! "$shfmt" -ln bash --to-json <"$1" >"$work/run.json"; then
        echo "FAIL: shfmt cannot parse $1"
        return 1
    fi
    local status=0
    reads_env "$1" .ci/run || status=1
    "$python3" - "$work/run.json" "$named_stages" "$1" <<'PYTHON' && return $status
import json
import sys

tree = json.load(open(sys.argv[1]))
named = sys.argv[2].split("\n")
text = open(sys.argv[3], "rb").read()


def words(call):
    """The words of a call, each as its text where it is literal alone."""
    out = []
    for word in call.get("Args", []):
        parts = word.get("Parts", [])
        out.append(parts[0]["Value"] if len(parts) == 1 and parts[0]["Type"] == "Lit" else None)
    return out


def stage(call):
    """The stages that a call runs, as DEVELOPING.md names them, or None."""
    args = words(call)
    if not args or args[0] is None:
        return None
    if args[0] == ".ci/lint":
        return ["layout", "shellcheck"]
    if args[0] == "bench/run" or args[0].endswith("/run") or args[0] == "run":
        return ["benchmark"]
    if args[0] == "cmake" and "--workflow" in args:
        if None in args:
            return ["cmake " + " ".join("(a word not literal)" if arg is None else arg for arg in args[1:])]
        preset = args[-1] if len(args) == 4 and args[1:3] == ["--workflow", "--preset"] else " ".join(args)
        return [preset]
    return None


def walk(node, wanted):
    """Every node at or anywhere below NODE for which WANTED holds, in the script's order."""
    found = []
    if isinstance(node, dict):
        if wanted(node):
            found.append(node)
        node = list(node.values())
    if isinstance(node, list):
        for value in node:
            found.extend(walk(value, wanted))
    return found


def is_call(node):
    return node.get("Type") == "CallExpr"


def is_statement(node):
    return "Cmd" in node and "Pos" in node


failed = False
# What ends the script, or a part of it, or hands it to another program;
# through builtin or command too. A command whose name is no literal word
# could be any of them.
ends = {"exit", "return", "exec", "kill", "trap", "logout", "suspend"}
for call in walk(tree, is_call):
    args = words(call)
    while args[:1] in (["builtin"], ["command"]):
        args = [arg for arg in args[1:] if arg is None or not arg.startswith("-")] if args[:1] == ["command"] else args[1:]
    if args and (args[0] is None or args[0] in ends):
        print(f"FAIL: .ci/run line {call['Pos']['Line']}: {args[0] or 'a command whose name is not literal'} ends CI, "
              "or a part of it, or may: a stage after it would never run, and CI pass")
        failed = True

# What changes how the shell runs the rest of the script, or runs code that
# this check does not read, refused at any depth: inside an if, a loop, a
# case, a subshell, a function. set only as the script's first statement,
# with options that stop it at a failure or show it (a set +e, set -n or -o
# noexec later on lets a stage fail and CI go on, or run nothing); no
# function, which may take a stage's or a tool's name; no source, . or eval,
# whose code is another file's or a string's; and no shopt, alias, enable,
# builtin, command or hash, which change what a name runs (hash -p makes
# cmake run another program).
set_options = {"errexit", "nounset", "pipefail", "errtrace", "xtrace"}


def first_set(call):
    """Whether CALL is the script's first statement, a set that only makes failures end it or shows it."""
    first = (tree.get("Stmts") or [{}])[0].get("Cmd")
    args = words(call)
    if call is not first or None in args:
        return False
    rest, options = args[1:], []
    while rest:
        arg = rest.pop(0)
        if not arg.startswith("-") or arg == "-" or set(arg[1:]) - set("euxEo"):
            return False
        if "o" in arg:
            if not rest or rest[0] not in set_options:
                return False
            rest.pop(0)
    return True


changes = {"set", "source", ".", "eval", "shopt", "alias", "enable", "builtin", "command", "hash"}
for node in walk(tree, lambda node: node.get("Type") in ("CallExpr", "FuncDecl")):
    line = node["Pos"]["Line"]
    if node["Type"] == "FuncDecl":
        print(f"FAIL: .ci/run line {line}: a function, {node['Name']['Value']}, changes how the shell runs the rest "
              "of CI: it may stand for a stage or a tool, and run otherwise")
        failed = True
        continue
    args = words(node)
    if args and args[0] in changes and not (args[0] == "set" and first_set(node)):
        print(f"FAIL: .ci/run line {line}: {' '.join(arg or '...' for arg in args[:3])} changes how the shell runs the rest "
              "of CI, or runs code that this check does not read (set only as the first statement, to stop at a failure)")
        failed = True

# The install's own steps, apt-get and dpkg told of a machine, each where a
# failure ends the script under set -e: not on the left of && or ||,
# negated, in the condition of an if or a loop, nor in the background. One
# whose failure is passed over leaves the stages to run without what they
# need.
def installs(call):
    args = words(call)
    return args[:1] in (["apt-get"], ["apt"]) or (args[:1] == ["dpkg"] and "--add-architecture" in args)


passed_over = {}


def pass_over(node, why):
    for call in walk(node, is_call):
        passed_over.setdefault(id(call), why)


for binary in walk(tree, lambda node: node.get("Type") == "BinaryCmd"):
    op = text[binary["OpPos"]["Offset"]:][:2].decode()
    if op in ("&&", "||"):
        pass_over(binary["X"], f"on the left of {op}")
for clause in walk(tree, lambda node: node.get("Type") in ("IfClause", "WhileClause")):
    pass_over(clause.get("Cond", []), "in the condition of an " + ("if" if clause["Type"] == "IfClause" else "loop"))
for statement in walk(tree, is_statement):
    if statement.get("Negated"):
        pass_over(statement, "negated with !")
    if statement.get("Background"):
        pass_over(statement, "in the background")
for call in walk(tree, is_call):
    if installs(call) and id(call) in passed_over:
        print(f"FAIL: .ci/run line {call['Pos']['Line']}: {' '.join(arg or '...' for arg in words(call)[:2])} is run "
              f"{passed_over[id(call)]}, where its failure does not end CI")
        failed = True



def setup(statement):
    """Whether a top-level statement is of the setup's kinds."""
    command = statement.get("Cmd") or {}
    kind = command.get("Type")
    if kind == "CallExpr":
        args = words(command)
        return not args or args[0] == "cd" or (args[0] == "set" and all(arg and not arg.startswith("+") for arg in args[1:]))
    if kind == "DeclClause":
        return command["Variant"]["Value"] == "export"
    if kind == "BinaryCmd":
        return all((side.get("Cmd") or {}).get("Type") == "CallExpr" for side in (command["X"], command["Y"]))
    return kind in ("IfClause", "ForClause")


top, plain = [], set()
for statement in tree.get("Stmts", []):
    command = statement.get("Cmd") or {}
    if not (command.get("Type") == "CallExpr" and stage(command)) and not setup(statement):
        print(f"FAIL: .ci/run line {statement['Pos']['Line']}: a statement at the top level that is neither a stage nor "
              "of the setup's kinds (variables, set, cd, export, if, for, a command || another)")
        failed = True
    if command.get("Type") == "CallExpr" and stage(command):
        line = statement["Pos"]["Line"]
        why = [what for key, what in (("Redirs", "a redirection"), ("Background", "the background"),
                                       ("Negated", "a !"), ("Coprocess", "a coprocess")) if statement.get(key)]
        if command.get("Assigns"):
            why.append("a variable set for it alone")
        if None in words(command):
            why.append("a word that is not literal")
        if stage(command) == ["benchmark"] and words(command) != ["bench/run"]:
            why.append("another command or arguments than bench/run alone")
        if why:
            print(f"FAIL: .ci/run line {line}: the stage {' '.join(stage(command))} is run with {', '.join(why)}")
            failed = True
        top.extend(stage(command))
        plain.add(id(command))
for call in walk(tree, is_call):
    if stage(call) and id(call) not in plain:
        print(f"FAIL: .ci/run line {call['Pos']['Line']}: the stage {' '.join(stage(call))} is not a statement "
              "of its own at the top level, where only a condition of its own could leave it out")
        failed = True
if top != named:
    print(f"FAIL: .ci/run's stages at its top level, {' '.join(top)}, are not DEVELOPING.md's list, {' '.join(named)}")
    failed = True
elif not failed:
    print(f"each stage a plain statement at .ci/run's top level, in DEVELOPING.md's order: {' '.join(top)}")
sys.exit(failed)
PYTHON
}
shape "$source/.ci/run" || failed=1
# And each way of ending CI early, or of standing beside the stages, planted
# before the test stage of a copy of .ci/run, must fail there, naming its
# line and what it is.
line=$(grep -n -x -m 1 'cmake --workflow --preset test' "$source/.ci/run" | cut -d: -f1)
while IFS='|' read -r why text; do
    text=$text awk '$0 == "cmake --workflow --preset test" { print ENVIRON["text"] } { print }' "$source/.ci/run" >"$work/planted-run"
    if ! shape "$work/planted-run" >"$work/verdict" && grep -q -F -e ".ci/run line $line: " "$work/verdict" && grep -q -F -e "$why" "$work/verdict"; then
        echo ".ci/run with $text before its test stage: fails, line $line $why"
    else
        echo "FAIL: .ci/run with $text before its test stage: not failed at line $line as what $why:"
        cat "$work/verdict"
        failed=1
    fi
done <<'PLANTED'
ends CI|[[ ${1-} == --quick ]] && exit 0
ends CI|git describe --exact-match --tags HEAD >/dev/null 2>&1 || exit 0
ends CI|case ${1-} in --quick) exit 0 ;; esac
ends CI|if [[ -t 1 ]]; then return 0; fi
ends CI|exec bash .ci/quick
ends CI|trap 'exit 0' ERR
ends CI|kill -TERM $$
ends CI|builtin exit 0
ends CI|"${end:-exit}" 0
neither a stage nor|source .ci/quick
neither a stage nor|eval "${QUICK-}"
neither a stage nor|quick() { :; }
neither a stage nor|[[ -n ${CI-} ]] || sleep 1
neither a stage nor|{ :; }
not a statement of its own|cmake --workflow --preset test 2>&1 | tee test.log
changes how the shell runs|set +e
changes how the shell runs|set -e
changes how the shell runs|if [[ ${CI-} == true ]]; then set +e; fi
changes how the shell runs|for flag in +e; do set "$flag"; done
changes how the shell runs|while false; do :; done; until true; do set -n; done
changes how the shell runs|case ${CI-} in true) set -o noexec ;; esac
changes how the shell runs|( set +e; cmake --version )
changes how the shell runs|if true; then cmake() { command cmake "$@" || true; }; fi
changes how the shell runs|[[ -z ${CI-} ]] || source .ci/settings
changes how the shell runs|if [[ -e .ci/settings ]]; then . .ci/settings; fi
changes how the shell runs|{ eval "${QUICK-}"; }
changes how the shell runs|if true; then shopt -s expand_aliases; fi
changes how the shell runs|if true; then alias cmake=true; fi
changes how the shell runs|enable -n set
changes how the shell runs|if true; then builtin cd .; fi
changes how the shell runs|if true; then command cmake --version; fi
changes how the shell runs|if true; then hash -p /bin/true cmake; fi
reads GITHUB_ACTIONS|if [[ -n ${GITHUB_ACTIONS-} ]]; then export HINDED_DIFFERENTIAL_INPUTS=20; fi
reads RUNNER_OS|if [[ -v RUNNER_OS ]]; then export HINDED_DIFFERENTIAL_INPUTS=20; fi
reads GITLAB_CI|if ((GITLAB_CI)); then export HINDED_DIFFERENTIAL_INPUTS=20; fi
reads the environment through printenv|if printenv BUILDKITE >/dev/null; then export HINDED_DIFFERENTIAL_INPUTS=20; fi
reads the environment through ${!name}|for name in GITHUB_ACTIONS; do [[ -z ${!name-} ]] || export HINDED_DIFFERENTIAL_INPUTS=20; done
PLANTED

# With no stage failing, CI passes and runs those stages on those files, on a
# CI machine (CI=true) and on a developer's (CI unset) alike, as root and as
# an unprivileged user, and on a machine that has everything and one that has
# nothing.
first=1
while read -r as ci machine what; do
    [[ $as == root ]] && as=
    if [[ $as == user ]]; then
        if [[ -z $as_user ]]; then
            echo "this test runs as $(id -un), not as root: the runs above are an unprivileged user's"
            continue
        fi
        as=$as_user
    fi
    [[ $ci == unset ]] && ci=
    {
        attempt 0 ${ci:+"$ci"}
        if ((first)); then
            grep -E '^(cmake|clang-format|shellcheck|bench/run|git ls-files)' "$work/log" >"$work/stages"
            first=0
        fi
        if ((status != 0 || began == 0)); then
            echo "FAIL: with no stage failing, $what, CI exits with status $status after $began stages:" >&2
            cat "$work/out" >&2
            exit 1
        fi
        echo "with no stage failing, $what: exit status 0"
        got=$(sed -n -e 's/^clang-format .*/layout/p' -e 's/^shellcheck .*/shellcheck/p' -e 's/^bench\/run.*/benchmark/p' \
            -e 's/^cmake --workflow --preset \([^ ]*\)$/\1/p' -e 's/^cmake .*/&/p' "$work/log")
        same "the stages, $what, against DEVELOPING.md's paragraph on .ci/run," "$named_stages" "$got"
        got=$(sort -u "$work/args/clang-format" 2>/dev/null)
        same "the C and C++ sources given to clang-format, $what," "$sources" "$got"
        got=$(sort -u "$work/args/shellcheck" 2>/dev/null)
        same "the shell scripts given to shellcheck, $what," "$scripts" "$got"
        lint_options "$what"
        if [[ $machine == fresh ]]; then
            grep -E '^(apt-get|dpkg --add-architecture)( |$)' "$work/log" >"$work/install-steps"
            install_check
        fi
    } >"$work/case" 2>&1
    collapse runs "$what" <"$work/case"
done <<'CASES'
root true  everything CI true
root unset everything CI unset
user true  everything CI true, as an unprivileged user
root true  fresh      CI true, on a machine that has nothing
root unset fresh      CI unset, on a machine that has nothing
CASES
as='' machine=''
collapsed runs

# Faults that only a run of CI shows, each planted in the copy's FILE by
# SED, must fail the checks above, which say WHY: a stage run from a
# subfolder of the root (a check of the folder by its prefix alone passes
# it), and shellcheck given an exclusion, or only the errors, outside the
# findings checked below.
while IFS='|' read -r why target edit; do
    saved=$failed
    cp "$work/tree/$target" "$work/original"
    sed -i "$edit" "$work/tree/$target"
    {
        attempt 0 true
        lint_options planted
    } >"$work/verdict" 2>&1
    cp "$work/original" "$work/tree/$target"
    failed=$saved
    if grep -q -F -e "$why" "$work/verdict"; then
        echo "CI with $target changed by $edit: found, $why"
    else
        echo "FAIL: CI with $target changed by $edit: not found as $why:"
        cat "$work/verdict"
        failed=1
    fi
done <<'PLANTED'
CI ran stages elsewhere than at the checkout's root|.ci/run|/^cmake --workflow --preset reproducible$/i cd packaging
shellcheck or clang-format, planted, is given what may hide its findings: -e SC1090|.ci/lint|s/^shellcheck -x/shellcheck -e SC1090 -x/
shellcheck or clang-format, planted, is given what may hide its findings: -S error|.ci/lint|s/-S warning/-S error/
shellcheck or clang-format, planted, is given what may hide its findings: --norc|.ci/lint|s/^shellcheck -x/shellcheck --norc -x/
shellcheck or clang-format, planted, is given what may hide its findings: clang-format: --sort-includes=false --dry-run|.ci/lint|s/^clang-format --dry-run/clang-format --sort-includes=false --dry-run/
shellcheck or clang-format, planted, is given what may hide its findings: clang-format: --dry-run --Werror --style=LLVM|.ci/lint|s/^clang-format --dry-run --Werror/& --style=LLVM/
shellcheck or clang-format, planted, is given what may hide its findings: clang-format: --dry-run |.ci/lint|s/^clang-format --dry-run --Werror/clang-format --dry-run/
PLANTED

# And an install that only simulates, on the machine that has nothing, must
# be found: apt-get -s, --dry-run, ... installs nothing, and the stages run
# without what they need.
machine=fresh
while IFS='|' read -r edit; do
    cp "$work/tree/.ci/run" "$work/original"
    sed -i "$edit" "$work/tree/.ci/run"
    saved=$failed
    {
        attempt 0 true
        install_check
    } >"$work/verdict" 2>&1
    failed=$saved
    cp "$work/original" "$work/tree/.ci/run"
    if grep -q 'FAIL: install: apt-get satisfy (call [0-9]*), for real: it only shows what it would do' "$work/verdict"; then
        echo "CI with .ci/run changed by $edit: found, $(grep -m 1 'for real: it only' "$work/verdict" | cut -c 7-)"
    else
        echo "FAIL: CI with .ci/run changed by $edit: not found as an install that only simulates:"
        cat "$work/verdict"
        failed=1
    fi
done <<'PLANTED'
s/apt-get satisfy -y/apt-get satisfy -s -y/
s/apt-get satisfy -y -q/apt-get satisfy -qsy/
s/apt-get satisfy -y/apt-get satisfy --dry-run -y/
s/apt-get satisfy -y/apt-get satisfy --no-act -y/
s/apt-get satisfy -y/apt-get satisfy -o APT::Get::Simulate=true -y/
PLANTED
machine=''

# Each step of the install failing in turn, on the machine that has nothing:
# CI must fail there, with no later step nor any stage begun. One whose
# failure is passed over (|| true, if !, ...) would leave the stages to run
# without what they need: each would fail far from the cause, or pass with
# what it checks left out for want of a tool.
machine=fresh install_fails=0
while IFS= read -r step; do
    ((++install_fails))
    attempt 0 true
    steps=$(cat "$work/installs")
    if ((status != 0 && began == 0 && steps == install_fails)); then
        echo "install step $install_fails failing, ${step:0:60}: exit status $status, nothing after it"
    else
        echo "FAIL: install step $install_fails failing, ${step:0:60}: exit status $status, with $((steps - install_fails)) later install steps and $began stages begun"
        failed=1
    fi
done <"$work/install-steps"
if ((install_fails == 0)); then
    echo "FAIL: CI installed nothing on the machine that has nothing"
    failed=1
fi
machine='' install_fails=''

# Each workflow that CI runs ends in the tests of the test preset of its
# name: one without would build and pass, testing nothing. Only two build
# alone, as DEVELOPING.md says: default, the program alone, whose suite the
# test workflow runs in the same tree, and tidy, the sanitize build with
# clang-tidy beside the compiler, whose suite the sanitize workflow runs.
# shellcheck disable=SC2046 # a workflow's name is one word
"$python3" - "$source/CMakePresets.json" $(grep -v -x -e layout -e shellcheck -e benchmark <<<"$named_stages") <<'PYTHON' || failed=1
import copy
import json
import os
import re
import subprocess
import sys

builds_only = {"default", "tidy"}
presets = json.load(open(sys.argv[1]))
tests = {preset["name"] for preset in presets.get("testPresets", [])}
steps = {flow["name"]: flow["steps"] for flow in presets.get("workflowPresets", [])}
failed = False
for name in sys.argv[2:]:
    if name in builds_only and not any(step["type"] == "test" for step in steps.get(name, [])):
        print(f"workflow {name}: builds only, as DEVELOPING.md says")
    elif name in tests and steps.get(name, [{}])[-1] == {"type": "test", "name": name}:
        print(f"workflow {name}: ends in the tests of its test preset")
    else:
        print(f"FAIL: workflow {name} does not end in the tests of a test preset {name}: {steps.get(name)}")
        failed = True

# And none of those test presets passes a test that failed, by running it
# again until it passes or after it timed out, nor passes with no test at
# all (noTestsAction error: ctest's default passes), nor only lists its
# tests (showOnly), nor gives its tests another CI than CI's (an environment
# entry for CI, empty or null; the configure preset's environment comes
# in too unless inheritConfigureEnvironment is false, and sets the tree's
# $env{CI}). A setting comes from the preset itself, or else from the first
# of the presets it inherits that gives it, as cmake reads it.

def of(presets, kind):
    return {preset["name"]: preset for preset in presets.get(kind, [])}


def parents(preset):
    inherits = preset.get("inherits", [])
    return [inherits] if isinstance(inherits, str) else inherits


def setting(table, name, path, seen=()):
    preset = table.get(name, {})
    node = preset
    for key in path[:-1]:
        node = node.get(key, {})
    if path[-1] in node:
        return node[path[-1]]
    for parent in parents(preset):
        if parent not in seen:
            value = setting(table, parent, path, seen + (name,))
            if value is not None:
                return value
    return None


def chain(table, name, seen=()):
    """NAME and every preset it inherits, at any depth."""
    found = [name]
    for parent in parents(table.get(name, {})):
        if parent not in seen and parent not in found:
            found += [p for p in chain(table, parent, seen + (name,)) if p not in found]
    return found


def verdicts(presets, names):
    tests, configures = of(presets, "testPresets"), of(presets, "configurePresets")
    found = []
    # cmake reads the presets of every file that "include" names, at any
    # depth, and this check reads CMakePresets.json alone: a preset there, or
    # one that inherits from it, would go unread, its CI with it.
    if "include" in presets:
        found.append(f"CMakePresets.json includes {presets['include']}, whose presets this check does not read: "
                     "the project has one presets file")
    for name in names:
        if name not in tests:
            continue
        repeat = setting(tests, name, ["execution", "repeat"])
        if isinstance(repeat, dict) and repeat.get("mode") in ("until-pass", "after-timeout"):
            found.append(f"test preset {name} runs a failed test again, {repeat}, and passes it once it passes")
        action = setting(tests, name, ["execution", "noTestsAction"])
        if action != "error":
            found.append(f"test preset {name} passes with no test: noTestsAction {action or 'not given'}, not error")
        show = setting(tests, name, ["execution", "showOnly"])
        if show is not None:
            found.append(f"test preset {name} only lists its tests, showOnly {show}, and passes running none")
        holders = [p for p in chain(tests, name) if p in tests and "CI" in tests[p].get("environment", {})]
        configure = setting(tests, name, ["configurePreset"])
        if setting(tests, name, ["inheritConfigureEnvironment"]) is not False and configure:
            holders += [f"configure preset {p}" for p in chain(configures, configure)
                        if p in configures and "CI" in configures[p].get("environment", {})]
        if holders:
            found.append(f"test preset {name} gives its tests an environment entry for CI, from {', '.join(holders)}, "
                         "and they would not see the CI that CI was started with")
    # Nor does any preset give what it runs an environment beyond CI's own:
    # HINDED_DIFFERENTIAL_INPUTS lowered from 3000 to 20, say, passes with the
    # suite's checks made small, an ASAN_OPTIONS with the sanitizers made
    # lenient, a GTEST_FILTER with cases left out, a CXXFLAGS with warnings
    # silenced. No preset of the project needs one.
    for kind in ("configurePresets", "buildPresets", "testPresets"):
        for preset in presets.get(kind, []):
            for var in preset.get("environment", {}):
                if var != "CI":
                    found.append(f"the {kind[:-len('Presets')]} preset {preset['name']} sets {var}, an environment "
                                 "beyond CI's own: what it runs would run otherwise than CI's")
    return found


names = sys.argv[2:]
for verdict in verdicts(presets, names):
    print(f"FAIL: {verdict}")
    failed = True
if not failed:
    print("the test presets of CI's stages: none runs a failed test again, passes with no test, only lists its tests "
          "or sets CI; no preset gives an environment of its own")

# Each of those faults, planted in a copy of the presets, must be found.
planted = [
    ("the test preset test only listing its tests", "showOnly", ("testPresets", "test", "execution", "showOnly", "human")),
    ("the test preset test with no noTestsAction", "noTestsAction", ("testPresets", "test", "execution", "noTestsAction", None)),
    ("the test preset sanitize passing with no test", "noTestsAction", ("testPresets", "sanitize", "execution", "noTestsAction", "ignore")),
    ("the test preset test running a failed test until it passes", "again",
     ("testPresets", "test", "execution", "repeat", {"mode": "until-pass", "count": 3})),
    ("the test preset test setting CI empty", "entry for CI", ("testPresets", "test", "environment", "CI", "")),
    ("the test preset s390x setting CI empty", "entry for CI", ("testPresets", "s390x", "environment", "CI", "")),
    ("the configure preset default setting CI empty", "entry for CI", ("configurePresets", "default", "environment", "CI", "")),
    ("the test preset test lowering HINDED_DIFFERENTIAL_INPUTS to 20", "sets HINDED_DIFFERENTIAL_INPUTS",
     ("testPresets", "test", "environment", "HINDED_DIFFERENTIAL_INPUTS", "20")),
    ("the configure preset default setting PRINTF_EXPONENT_DIGITS", "sets PRINTF_EXPONENT_DIGITS",
     ("configurePresets", "default", "environment", "PRINTF_EXPONENT_DIGITS", "3")),
    ("the test preset sanitize making the sanitizers lenient", "sets ASAN_OPTIONS",
     ("testPresets", "sanitize", "environment", "ASAN_OPTIONS", "halt_on_error=0:detect_leaks=0")),
    ("the test preset test leaving out GoogleTest's cases", "sets GTEST_FILTER",
     ("testPresets", "test", "environment", "GTEST_FILTER", "-*Format*")),
    ("the configure preset s390x silencing warnings", "sets CXXFLAGS",
     ("configurePresets", "s390x", "environment", "CXXFLAGS", "-w")),
    ("an included file, whose configure preset sets CI empty, and a test preset inheriting one of its presets",
     "includes", ("include", "", "", "", "")),
]
for what, why, (kind, name, key, entry, value) in planted:
    # A test preset of no stage's is not checked: the fault goes to the
    # first other stage's.
    if kind == "testPresets" and name not in names:
        other = [n for n in names if n in of(presets, "testPresets") and n != "test"]
        if other:
            what, name = what.replace(name, other[0]), other[0]
    faulty = copy.deepcopy(presets)
    if kind == "include":
        # As in a second file: {"configurePresets": [{"name": "more", "inherits": "default",
        # "environment": {"CI": ""}}], "testPresets": [{"name": "more", "configurePreset": "more"}]}
        faulty["include"] = ["more-presets.json"]
        of(faulty, "testPresets")["test"]["inherits"] = "more"
    elif value is None and key == "execution":
        of(faulty, kind).get(name, {}).get(key, {}).pop(entry, None)
    else:
        of(faulty, kind).get(name, {}).setdefault(key, {})[entry] = value
    found = [verdict for verdict in verdicts(faulty, names) if why in verdict]
    if found:
        print(f"{what}, planted: found, {found[0]}")
    else:
        print(f"FAIL: {what}, planted: not found")
        failed = True
sys.exit(failed)
PYTHON

# What each of those test presets runs, as ctest itself reads its filter, in
# the build tree of its own configure preset: every test there, but for those
# that DEVELOPING.md leaves to another stage. The sanitize suite leaves
# every_float to the every-float stage, so that together they run every test
# of the sanitize tree; every-float, newcomer and reproducible each run only
# their own stage's tests, which no other stage runs. Each tree is configured
# as CI configures it, by its preset in a checkout, here the copy of the
# tracked files, at the preset's own binaryDir, where the project knows the
# sanitize tree for what it is; only configured, which is enough for ctest
# to list its tests and for ninja to say what it would run.
ctest=$(command -v ctest) && cmake=$(command -v cmake) || skip "cmake or ctest is missing, and they read the test presets"
# shellcheck disable=SC2016 # Python's own code
configure_of='import json, sys
presets = {p["name"]: p for p in json.load(open(sys.argv[1])).get(sys.argv[2], [])}
def of(name):
    preset = presets.get(name, {})
    if "configurePreset" in preset or sys.argv[2] == "configurePresets":
        return preset.get("configurePreset", name)
    inherits = preset.get("inherits", [])
    return of(inherits if isinstance(inherits, str) else inherits[0]) if inherits else ""
for name in sys.argv[3:] or presets:
    print(name, of(name) if name in presets else "")'
declare -A configure_of_test
while read -r name configure; do
    configure_of_test[$name]=$configure
done < <("$python3" -c "$configure_of" "$source/CMakePresets.json" testPresets)
# A second copy of the tracked files, for trees configured otherwise than
# their preset says, at the same binaryDir.
mkdir "$work/configured" "$work/other"
"$git" -C "$source" ls-files -z | tar -C "$source" --null -T - -cf - | tar -C "$work/other" -xf - || exit 1
# configure COPY PRESET [OPTION...]: the configure preset PRESET, with cmake's
# OPTIONs, in COPY, once for those OPTIONs; sets $configured to the tree, as cmake names it.
# Off CI, a machine may lack what a stage's tree needs (clang, a cross
# compiler, the release's Build-Depends), which CI installs: there it says
# so and fails, and on CI that fails the test.
configure() {
    local copy=$1 preset=$2 log
    shift 2
    log=$work/configured/${copy##*/}-$preset
    (($#)) && log+=$(printf -- '-%s' "$@" | tr -c 'A-Za-z0-9_=.-' _)
    if [[ ! -e $log ]]; then
        (cd "$copy" && "$cmake" --preset "$preset" "$@") >"$log" 2>&1
        echo $? >"$log.status"
    fi
    configured=$(sed -n 's/^-- Build files have been written to: //p' "$log")
    if [[ $(cat "$log.status") == 0 && -d $configured ]]; then
        return 0
    elif [[ -z ${CI:-} ]]; then
        echo "not checked on this machine, which cannot configure $preset ${*:+with $* }here:"
        tail -n 3 "$log"
    else
        echo "FAIL: the configure preset $preset ${*:+with $* }does not configure:"
        tail -n 20 "$log"
        failed=1
    fi
    return 1
}
# view TREE: a folder of this check's own that holds TREE (subdirs), for
# ctest to list TREE's tests through. ctest runs the CTestCustom.cmake of the
# folder that it is given, even to list, and a tree of the project's has it
# empty the folders where its tests write why they skipped and which passes
# they kept: listed in place, the tree would lose the outer run's.
view() {
    local folder
    folder=$(mktemp -d -p "$work" view.XXXXXX) && printf 'subdirs([=[%s]=])\n' "$1" >"$folder/CTestTestfile.cmake" &&
        echo "$folder"
}
# listed CTEST-OPTION...: the tests that ctest lists, in the copy, with those
# options, each --test-dir's tree through a view of it. In a tree only
# configured, ctest says on its standard error that the tests' programs are
# not built yet.
listed() {
    local options=() option
    for option; do
        if ((${#options[@]})) && [[ ${options[-1]} == --test-dir ]]; then
            option=$(view "$option") || return 1
        fi
        options+=("$option")
    done
    (cd "$work/tree" && "$ctest" "${options[@]}" -N 2>/dev/null) | sed -n 's/^ *Test *#[0-9]*: //p' | sort
}
# The sanitize suite must hold the test that gives the sanitizers planted
# faults and the fuzz test, which the project adds only to a tree built with
# the sanitizers and clang.
sanitize_tests=$'fuzz_dialogue\nsanitizers'
# allowance STAGES: what the sanitize suite may leave out, where CI's stages
# are STAGES: of what HINDED_EVERY_FLOAT brings into its tree, $option, what
# the every-float preset runs in its own, if every-float is one of STAGES;
# else nothing, for no other stage runs it.
allowance() {
    grep -q -x every-float <<<"$1" || return 0
    comm -12 <(echo "$option") <(listed --preset every-float)
}
# What the test presets of CI's stages run, together, and those that this
# machine cannot list.
ran='' unlisted=''
declare -A ran_of
# shellcheck disable=SC2046 # a workflow's name is one word
while read -r name configure; do
    [[ -n $configure ]] || continue
    if ! configure "$work/tree" "$configure"; then
        unlisted+=" $name"
        continue
    fi
    tree_of=$configured
    all=$(listed --test-dir "$tree_of")
    # A disabled test is listed, and never run: ctest counts it as not run
    # and passes.
    if grep ' (Disabled)$' <<<"$all" >"$work/disabled"; then
        echo "FAIL: the tree of the configure preset $configure has disabled tests, which ctest lists and never runs:"
        cat "$work/disabled"
        failed=1
    fi
    got=$(listed --preset "$name")
    ran+=$got$'\n'
    ran_of[$name]=$got
    case $name in
    sanitize)
        # It may leave out what the option HINDED_EVERY_FLOAT brings into
        # its tree, as the same preset configured without it shows, and of
        # that only what the every-float preset runs in its own tree: a
        # filter of either preset decides neither.
        if comm -23 <(echo "$sanitize_tests") <(echo "$got") | grep . >"$work/missing"; then
            echo "FAIL: the test preset $name, in the tree of $configure, does not run the sanitizers' check and the fuzz test:"
            cat "$work/missing"
            failed=1
        else
            echo "the test preset $name runs ${sanitize_tests//$'\n'/ }"
        fi
        every_float=${configure_of_test[every-float]-}
        if [[ -z $every_float ]]; then
            echo "FAIL: no test preset every-float runs what the sanitize suite leaves to it"
            failed=1
            want=$all
        elif configure "$work/other" "$configure" -DHINDED_EVERY_FLOAT=OFF && without=$configured &&
            configure "$work/tree" "$every_float"; then
            option=$(comm -23 <(echo "$all") <(listed --test-dir "$without"))
            left=$(allowance "$named_stages")
            want=$(comm -23 <(echo "$all") <(echo "$left"))
            echo "the test preset $name may leave to the every-float stage: ${left:-nothing}"
            # With every-float no stage of CI's, what it would run runs nowhere.
            left=$(allowance "$(grep -v -x every-float <<<"$named_stages")")
            if [[ -n $left ]]; then
                echo "FAIL: with every-float no stage of CI's, the test preset $name may still leave out: ${left//$'\n'/ }"
                failed=1
            else
                echo "with every-float no stage of CI's, the test preset $name may leave out nothing"
            fi
        else
            continue
        fi
        ;;
    # Each of these runs only its own stage's tests, which no other stage
    # runs; a filter or a tree that leaves it none would pass, testing
    # nothing.
    every-float | newcomer | reproducible)
        # every-float's own are what HINDED_EVERY_FLOAT brings into its
        # tree: a filter that runs another test in their place would leave
        # the number format unchecked on every value.
        if [[ $name == every-float ]] && configure "$work/other" "$configure" -DHINDED_EVERY_FLOAT=OFF &&
            comm -23 <(comm -23 <(echo "$all") <(listed --test-dir "$configured")) <(echo "$got") | grep . >"$work/missing"; then
            echo "FAIL: the test preset $name does not run these tests, which HINDED_EVERY_FLOAT brings into the tree of $configure:"
            cat "$work/missing"
            failed=1
        fi
        if [[ -z $got ]]; then
            echo "FAIL: the test preset $name lists no test in the tree of the configure preset $configure"
            failed=1
        else
            echo "the test preset $name, in the tree of $configure, lists its own stage's tests: ${got//$'\n'/ }"
        fi
        continue
        ;;
    *) want=$all ;;
    esac
    if [[ -z $all ]]; then
        echo "FAIL: ctest lists no test in the tree of the configure preset $configure"
        failed=1
    else
        same "the tests of the test preset $name, in the tree of $configure," "$want" "$got"
    fi
done < <("$python3" -c "$configure_of" "$source/CMakePresets.json" testPresets $(grep -v -x -e layout -e shellcheck -e benchmark <<<"$named_stages"))

# Every workflow of CMakePresets.json is a stage of CI's, and every test of
# every configure preset's tree is run by the test preset of some stage: a
# workflow dropped from .ci/run and DEVELOPING.md's list alike (the release,
# say) passes every check above, and its tests run nowhere. But for windows,
# whose suite, the same sources built by the same toolchain, the test
# preset's windows_suite_under_wine runs in a tree of its own beside the
# test tree's: it must be run by some stage instead.
declare -A nested_in=([windows]=windows_suite_under_wine)
workflows=$("$python3" -c 'import json, sys
print("\n".join(flow["name"] for flow in json.load(open(sys.argv[1])).get("workflowPresets", [])))' "$source/CMakePresets.json")
configures=$("$python3" -c 'import json, sys
print("\n".join(p["name"] for p in json.load(open(sys.argv[1])).get("configurePresets", []) if not p.get("hidden")))' \
    "$source/CMakePresets.json")
# Each tree as configured above, in the copy; the others, which may share a
# binaryDir with one of those (default's is test's), in a copy of their own.
declare -A tests_of trees_of
mkdir "$work/presets"
"$git" -C "$source" ls-files -z | tar -C "$source" --null -T - -cf - | tar -C "$work/presets" -xf - || exit 1
for configure in $configures; do
    copy=$work/presets
    [[ -e $work/configured/tree-$configure ]] && copy=$work/tree
    configure "$copy" "$configure" && tests_of[$configure]=$(listed --test-dir "$configured") && trees_of[$configure]=$configured
done
# required STAGES: every workflow one of STAGES, or run within one, and
# every test of every tree run by the test preset of one of STAGES, as
# $ran_of lists what each runs.
required() {
    local flow configure all=''
    for flow in $1; do
        all+=${ran_of[$flow]-}$'\n'
    done
    all=$(grep . <<<"$all" | sort -u)
    for flow in $workflows; do
        grep -q -x -F -e "$flow" <<<"$1" && continue
        if [[ -n ${nested_in[$flow]-} ]] && grep -q -x -F -e "${nested_in[$flow]}" <<<"$all"; then
            echo "the workflow $flow: no stage of CI's, its suite run by some stage's ${nested_in[$flow]}"
        else
            echo "FAIL: the workflow $flow of CMakePresets.json is no stage of .ci/run's: what it tests, CI never tests"
            failed=1
        fi
    done
    for configure in $configures; do
        [[ -n ${nested_in[$configure]-} || -z ${tests_of[$configure]-} ]] && continue
        if comm -23 <(echo "${tests_of[$configure]}") <(echo "$all") | grep . >"$work/missing"; then
            echo "FAIL: these tests of the tree of the configure preset $configure are run by no stage of CI's: $(paste -s -d ' ' "$work/missing")"
            failed=1
        else
            echo "every test of the tree of the configure preset $configure is run by some stage of CI's"
        fi
    done
}
if [[ -n $unlisted ]]; then
    echo "not checked on this machine, which cannot list the tests of$unlisted: every workflow a stage, every tree's tests run"
else
    required "$named_stages"
    # And each workflow dropped from .ci/run and DEVELOPING.md alike, with
    # what its test preset runs, must be found.
    for drop in release test; do
        saved=$failed
        required "$(grep -v -x -F -e "$drop" <<<"$named_stages")" >"$work/verdict"
        failed=$saved
        if grep -q -F -e "FAIL: the workflow $drop of CMakePresets.json is no stage" "$work/verdict" &&
            grep -q -F -e "FAIL: these tests of the tree of the configure preset $drop " "$work/verdict"; then
            echo "CI without the $drop stage, planted: found, $(grep -m 1 -F -e "FAIL: these tests of the tree of the configure preset $drop " "$work/verdict" | cut -c 7-160)"
        else
            echo "FAIL: CI without the $drop stage, planted: not found:"
            cat "$work/verdict"
            failed=1
        fi
    done
fi

# A suite that another tree's tests make up, run as one test of this one
# (windows's, by windows_suite_under_wine), runs every test of that tree: a
# -E or a -R given to its ctest, by tests/nested_suite.sh or by the test's
# own command, would leave tests out while the one test passes. The test's
# command, as TREE's ctest lists it, runs with a stub for ctest that logs
# what it is asked; the real ctest, asked the same with -N, must list every
# test that it lists in that tree.
# nested_runs TEST COPY: TEST of TREE, its sources' files taken from COPY,
# runs every test of the tree that it runs.
nested_runs() {
    printf '#!/bin/sh\nprintf "%%s\\0" "$@" >"%s"\n' "$work/nested-asked" >"$work/stubs/nested-ctest"
    chmod +x "$work/stubs/nested-ctest"
    : >"$work/nested-asked"
    "$ctest" --test-dir "$(view "$tree")" --show-only=json-v1 2>/dev/null | "$python3" -c '
import json, os, subprocess, sys
test, source, copy, ctest, stub = sys.argv[1:]
for entry in json.load(sys.stdin).get("tests", []):
    if entry["name"] == test:
        command = [stub if os.path.basename(word) == "ctest" else copy + word[len(source):]
                   if word.startswith(source + "/") and word.endswith(".sh") else word for word in entry["command"]]
        # Not where the outer run keeps why tests skipped, or their kept passes.
        quiet = {name: value for name, value in os.environ.items() if name not in ("HINDED_SKIP_REASON", "HINDED_KEPT_PASS")}
        subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=quiet)' \
        "$1" "$source" "$2" "$ctest" "$work/stubs/nested-ctest"
    local args=() nested='' arg
    while IFS= read -r -d '' arg; do
        ((${#args[@]})) && [[ ${args[-1]} == --test-dir ]] && nested=$arg
        args+=("$arg")
    done <"$work/nested-asked"
    if [[ -z $nested && -z ${CI:-} ]]; then
        echo "not checked on this machine, where $1 runs no ctest in another tree (skipped for a missing tool?)"
        return 0
    elif [[ -z $nested ]]; then
        echo "FAIL: $1 runs no ctest in another tree, where it is due to run that tree's suite"
        return 1
    fi
    if [[ ! -f $nested/CTestTestfile.cmake ]]; then
        echo "not checked on this machine, whose $nested is not built: what $1 runs there"
        return 0
    fi
    if comm -23 <(listed --test-dir "$nested") <(listed "${args[@]}") | grep . >"$work/missing"; then
        echo "FAIL: $1 leaves these tests of $nested out, given ${args[*]}: $(paste -s -d ' ' "$work/missing")"
        return 1
    fi
    echo "$1 runs every test of $nested"
}
# The sanitize preset leaves the Windows suite to the test preset's tree,
# where this check runs too, and where the suite must be (above).
if [[ -n $tree ]] && ! grep -q -x 'HINDED_WINDOWS_SUITE:BOOL=ON' "$tree/CMakeCache.txt"; then
    echo "not checked in this tree, whose preset builds no Windows suite: what ${nested_in[*]} runs"
elif [[ -n $tree ]]; then
    for flow in "${!nested_in[@]}"; do
        nested_runs "${nested_in[$flow]}" "$source" || failed=1
        # And that suite narrowed by its script must be found.
        cp "$work/tree/tests/nested_suite.sh" "$work/original"
        sed -i 's/--no-tests=error/& -E differential/' "$work/tree/tests/nested_suite.sh"
        nested_runs "${nested_in[$flow]}" "$work/tree" >"$work/verdict"
        cp "$work/original" "$work/tree/tests/nested_suite.sh"
        if grep -q "^FAIL: ${nested_in[$flow]} leaves these tests of .* out" "$work/verdict"; then
            echo "${nested_in[$flow]} narrowed by -E differential in tests/nested_suite.sh, planted: found, $(cut -c 7-200 "$work/verdict")"
        elif grep -q '^not checked' "$work/verdict"; then
            cat "$work/verdict"
        else
            echo "FAIL: ${nested_in[$flow]} narrowed by -E differential in tests/nested_suite.sh, planted: not found:"
            cat "$work/verdict"
            failed=1
        fi
    done
else
    echo "not checked without a build tree: what ${nested_in[*]} runs"
fi

# Every test that the project has is run by some stage of CI's: an option of
# the project's that takes tests out of a CI preset's tree, or brings them in
# where no preset turns it on (HINDED_WINDOWS_SUITE=OFF in the test preset,
# say), passes each stage above, and those tests run in none. Each option, as
# CMake's own cache lists them (each switch of each preset's tree, by any
# name, packaging/release.cmake's too, that the project's own files name),
# is turned the other way
# alone in a fresh tree of the test preset, or of the first preset whose
# tree has it, and every test that ctest lists there must be run by some
# stage; but HINDED_SANITIZE, whose tests need clang and the sanitize tree,
# which is checked above.
# json_tests TREE: the tests of TREE, as ctest lists them in its JSON.
json_tests() {
    "$ctest" --test-dir "$(view "$1")" --show-only=json-v1 2>/dev/null |
        "$python3" -c 'import json, sys
print("\n".join(sorted(test["name"] for test in json.load(sys.stdin).get("tests", []))))'
}
# cache_options TREE COPY: the project's options in TREE's cache, NAME=VALUE
# a line: each entry whose value is one of CMake's words for on or off,
# whatever its name or its type (an option, a BOOL, or a string that if()
# reads as a switch), that a tracked file of the project, as COPY holds it,
# names; but CMake's own CMAKE_ settings. Another project's switches
# (GoogleTest's, built from /usr/src) bring in that project's own tests,
# which are not the project's to run.
cache_options() {
    "$cmake" -LA -N "$1" 2>/dev/null |
        sed -n -E 's/^([A-Za-z0-9_.+-]+):[A-Z]+=(ON|OFF|YES|NO|TRUE|FALSE|Y|N|1|0)$/\1=\2/Ip' |
        grep -v -E '^(CMAKE_|HINDED_SANITIZE=)' >"$work/cache-options"
    sed 's/=.*//' "$work/cache-options" >"$work/cache-names"
    tracked -z | (cd "$2" && xargs -0 grep -o -h -w -F -f "$work/cache-names" -- 2>/dev/null) >"$work/named"
    awk -F = 'FILENAME == ARGV[1] { named[$0]; next } $1 in named' "$work/named" "$work/cache-options"
}
# toggled COPY PRESET NAME=VALUE...: each option turned the other way alone,
# and then all on at once (a test may need two), in a fresh tree of PRESET in
# COPY, its tests run by some stage.
toggled() {
    local copy=$1 preset=$2 option value settings=() on=() all=()
    shift 2
    for option; do
        value=${option#*=}
        [[ ${value^^} == @(ON|YES|TRUE|Y|1) ]] && value=OFF || value=ON
        settings+=("-D${option%%=*}=$value")
        on+=("-D${option%%=*}=ON")
    done
    for option in "${settings[@]}" all; do
        if [[ $option == all ]]; then
            ((${#on[@]} > 1)) || break
            all=("${on[@]}")
        else
            all=("$option")
        fi
        configure "$copy" "$preset" --fresh "${all[@]}" || continue
        if comm -23 <(json_tests "$configured") <(grep . <<<"$ran" | sort -u) | grep . >"$work/missing"; then
            echo "FAIL: these tests, of the tree of $preset with ${all[*]#-D}, are run by no stage of CI's: $(paste -s -d ' ' "$work/missing")"
            failed=1
        else
            echo "every test of the tree of $preset with ${all[*]#-D} is run by some stage of CI's"
        fi
    done
}
mkdir "$work/toggled"
"$git" -C "$source" ls-files -z | tar -C "$source" --null -T - -cf - | tar -C "$work/toggled" -xf - || exit 1
if [[ -z $unlisted ]]; then
    declare -A option_seen
    for configure in test $configures; do
        [[ -n ${trees_of[$configure]-} ]] || continue
        mapfile -t options < <(cache_options "${trees_of[$configure]}" "$source")
        new=()
        for option in "${options[@]}"; do
            [[ -n ${option_seen[${option%%=*}]-} ]] && continue
            option_seen[${option%%=*}]=1
            new+=("$option")
        done
        ((${#new[@]})) && toggled "$work/toggled" "$configure" "${new[@]}"
    done
    # And an option that brings in a test that no stage runs, under an if
    # with a space and a remark, must be found: one of the project's names,
    # one of another name, and one that is a string, not a BOOL, whose value
    # if() reads as a switch.
    while IFS='|' read -r name declaration; do
        mkdir "$work/planted-option-$name"
        "$git" -C "$source" ls-files -z | tar -C "$source" --null -T - -cf - | tar -C "$work/planted-option-$name" -xf - || exit 1
        printf '%s\n' "$declaration" "if ($name) # planted" \
            '  add_test(NAME planted_by_option COMMAND true)' 'endif()' >>"$work/planted-option-$name/tests/CMakeLists.txt"
        configure "$work/planted-option-$name" "${configure_of_test[test]:-test}" || continue
        saved=$failed
        toggled "$work/planted-option-$name" "${configure_of_test[test]:-test}" "$(cache_options "$configured" "$work/planted-option-$name" | grep "^$name=")" >"$work/verdict"
        failed=$saved
        if grep -q "^FAIL: these tests, of the tree of .* with $name=ON, are run by no stage of CI.s: planted_by_option\$" "$work/verdict"; then
            echo "an option that brings in a test that no stage runs, $declaration, planted: found, $(cut -c 7- "$work/verdict")"
        else
            echo "FAIL: an option that brings in a test that no stage runs, $declaration, planted: not found:"
            cat "$work/verdict"
            failed=1
        fi
    done <<'PLANTED'
HINDED_PLANTED|option(HINDED_PLANTED "A planted option" OFF)
WITH_PLANTED|option(WITH_PLANTED "A planted option, by another name" OFF)
HINDED_PLANTED_SWITCH|set(HINDED_PLANTED_SWITCH OFF CACHE STRING "A planted switch, as a string")
PLANTED
fi

# What a tree itself does to its tests, as ctest and the cache say: a test
# given CI in its ENVIRONMENT or ENVIRONMENT_MODIFICATION, which then does
# not see the CI that CI was started with (ctest's own JSON); a
# CTestCustom.cmake that has ctest ignore tests, which the lists above,
# taken with -N, may not show (and ctest -N against that JSON); and, under
# CI=true, a tree whose cache has CMAKE_COMPILE_WARNING_AS_ERROR off, where a
# warning passes the build (a preset setting it OFF, say).
# tree_faults TREE WHAT: those, in TREE, the tree of WHAT.
tree_faults() {
    local tree=$1 what=$2 found=0 warnings
    "$ctest" --test-dir "$(view "$tree")" --show-only=json-v1 2>/dev/null | "$python3" -c '
import json, sys
status = 0
for test in json.load(sys.stdin).get("tests", []):
    for prop in test.get("properties", []):
        name, value, test_name = prop["name"], prop["value"], test["name"]
        if name in ("ENVIRONMENT", "ENVIRONMENT_MODIFICATION"):
            for entry in value if isinstance(value, list) else [value]:
                if entry.split("=", 1)[0] == "CI":
                    print(f"FAIL: {sys.argv[1]}: the test {test_name} has {name} {entry}, "
                          "and would not see the CI that CI was started with")
                    status = 1
sys.exit(status)' "$what" || found=1
    # Nor judge a test by its output, pass it where it fails, disable it or
    # skip it but as tests/skip.sh does: the sanitize tree's own check of
    # these, test_properties, read for every tree.
    "$ctest" --test-dir "$(view "$tree")" --show-only=json-v1 >"$work/tests.json" 2>/dev/null &&
        "$python3" "$source/tests/test_properties.py" --may-be-empty "$work/tests.json" \
            "$(sed -n 's/^CMAKE_HOME_DIRECTORY:[A-Z]*=//p' "$tree/CMakeCache.txt")/tests/skip.sh" "$what" |
        grep '^FAIL: ' && found=1
    # Nor compile with a warning silenced (-w, -Wno-...), which a preset's
    # CMAKE_CXX_FLAGS, say, gives every source: the warnings that the code is
    # held to, and that CI=true makes errors, would pass. The compile
    # commands that the tree exports say what each source is given.
    [[ -f $tree/compile_commands.json ]] && "$python3" - "$tree/compile_commands.json" "$what" \
        "$(sed -n 's/^CMAKE_HOME_DIRECTORY:[A-Z]*=//p' "$tree/CMakeCache.txt")" <<'PYTHON' || found=1
import json
import os
import shlex
import sys

status = 0
for entry in json.load(open(sys.argv[1])):
    # The project's own sources: GoogleTest's, built from /usr/src in the
    # Windows tree, come with their own flags.
    if not os.path.join(entry["directory"], entry["file"]).startswith(sys.argv[3] + "/"):
        continue
    args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    silenced = [arg for arg in args if arg in ("-w", "--no-warnings") or arg.startswith("-Wno-")]
    if silenced:
        print(f"FAIL: {sys.argv[2]}: {entry['file']} is compiled with {' '.join(silenced)}, which silences warnings")
        status = 1
sys.exit(status)
PYTHON
    find "$tree" -name CTestCustom.cmake -exec grep -H -n -E 'CTEST_CUSTOM_[A-Z_]*IGNORE' {} + >"$work/ignored"
    if [[ -s $work/ignored ]]; then
        echo "FAIL: $what: a CTestCustom.cmake has ctest ignore tests, which CI would then never run:"
        cat "$work/ignored"
        found=1
    fi
    if comm -3 <(listed --test-dir "$tree" | grep .) <(json_tests "$tree" | grep .) | grep . >"$work/differ"; then
        echo "FAIL: $what: ctest -N and ctest's JSON list other tests: $(paste -s -d ' ' "$work/differ")"
        found=1
    fi
    if [[ ${CI-} == true ]]; then
        warnings=$(sed -n 's/^CMAKE_COMPILE_WARNING_AS_ERROR:[A-Z]*=//p' "$tree/CMakeCache.txt")
        if [[ ${warnings^^} != @(ON|YES|TRUE|Y|1) ]]; then
            echo "FAIL: $what: with CI=true, its cache has CMAKE_COMPILE_WARNING_AS_ERROR '${warnings}', and a warning passes the build"
            found=1
        fi
    fi
    ((!found))
}
for configure in $configures; do
    [[ -n ${trees_of[$configure]-} ]] || continue
    if tree_faults "${trees_of[$configure]}" "the tree of $configure"; then
        echo "the tree of $configure: no test given CI, none ignored${CI:+, warnings errors with CI=$CI}"
    else
        failed=1
    fi
done
[[ ${CI-} == true ]] || echo "not checked with CI unset: each tree's warnings errors with CI=true"

# And a test that only a tree configured without CI holds: a CI=true
# machine would never run it. The test preset's tree is configured with CI
# unset and with CI=true, afresh, and each must list the same tests.
# ci_only COPY: the tests of COPY's test tree with CI unset and not with CI=true.
ci_only() {
    local preset=${configure_of_test[test]:-test} without
    (cd "$1" && env -u CI "$cmake" --preset "$preset" --fresh) >"$work/ci-unset.log" 2>&1 &&
        without=$(json_tests "$(sed -n 's/^-- Build files have been written to: //p' "$work/ci-unset.log")") &&
        (cd "$1" && CI=true "$cmake" --preset "$preset" --fresh) >"$work/ci-true.log" 2>&1 &&
        comm -23 <(echo "$without") <(json_tests "$(sed -n 's/^-- Build files have been written to: //p' "$work/ci-true.log")")
}
if only=$(ci_only "$work/toggled"); then
    if [[ -n $only ]]; then
        echo "FAIL: these tests of the test tree are there only with CI unset, and a CI machine never runs them: ${only//$'\n'/ }"
        failed=1
    else
        echo "the test tree, with CI unset and with CI=true: the same tests"
    fi
else
    echo "FAIL: the test preset does not configure with CI unset or with CI=true:"
    tail -n 5 "$work/ci-unset.log" "$work/ci-true.log"
    failed=1
fi

# Each of those faults, planted in a copy, must be found, with CI=true.
mkdir "$work/planted-tree"
"$git" -C "$source" ls-files -z | tar -C "$source" --null -T - -cf - | tar -C "$work/planted-tree" -xf - || exit 1
"$python3" - "$work/planted-tree/CMakePresets.json" <<'PYTHON' || exit 1
import json, sys
presets = json.load(open(sys.argv[1]))
for preset in presets["configurePresets"]:
    if preset["name"] == "test":
        preset.setdefault("cacheVariables", {})["CMAKE_COMPILE_WARNING_AS_ERROR"] = "OFF"
        preset["cacheVariables"]["CMAKE_CXX_FLAGS"] = "-w"
json.dump(presets, open(sys.argv[1], "w"), indent=2)
PYTHON
cat >>"$work/planted-tree/tests/CMakeLists.txt" <<'CMAKE'
set_property(TEST changelog APPEND PROPERTY ENVIRONMENT CI=false)
set_property(TEST ci_run APPEND PROPERTY ENVIRONMENT_MODIFICATION CI=unset:)
set_tests_properties(system_headers PROPERTIES SKIP_REGULAR_EXPRESSION "FAIL")
set_tests_properties(changelog PROPERTIES WILL_FAIL ON)
set_tests_properties(readme_example PROPERTIES SKIP_RETURN_CODE 1)
cmake_language(DEFER CALL file APPEND ${CMAKE_BINARY_DIR}/CTestCustom.cmake "set(CTEST_CUSTOM_TESTS_IGNORE man_page)\n")
if(NOT "$ENV{CI}" STREQUAL "true")
  add_test(NAME planted_off_ci COMMAND true)
endif()
CMAKE
if (cd "$work/planted-tree" && CI=true "$cmake" --preset "${configure_of_test[test]:-test}") >"$work/planted-tree.log" 2>&1; then
    planted_tree=$(sed -n 's/^-- Build files have been written to: //p' "$work/planted-tree.log")
    CI=true tree_faults "$planted_tree" "the planted tree" >"$work/verdict"
    only=$(ci_only "$work/planted-tree")
    for why in "the test changelog has ENVIRONMENT CI=false" "the test ci_run has ENVIRONMENT_MODIFICATION CI=unset:" \
        "a CTestCustom.cmake has ctest ignore tests" "CMAKE_COMPILE_WARNING_AS_ERROR 'OFF'" \
        "system_headers has SKIP_REGULAR_EXPRESSION" "changelog has WILL_FAIL" "readme_example has a SKIP_RETURN_CODE other than 77" \
        "is compiled with -w"; do
        if grep -q -F -e "$why" "$work/verdict"; then
            echo "the planted tree: found, $(grep -m 1 -F -e "$why" "$work/verdict" | cut -c 7-)"
        else
            echo "FAIL: the planted tree: not found as $why:"
            cat "$work/verdict"
            failed=1
        fi
    done
    if [[ $only == planted_off_ci ]]; then
        echo "a test planted only without CI: found, $only"
    else
        echo "FAIL: a test planted only without CI: not found, but: $only"
        failed=1
    fi
else
    echo "FAIL: the planted tree does not configure:"
    tail -n 10 "$work/planted-tree.log"
    failed=1
fi

# The s390x stage runs the suite big-endian, as its preset says: its tree's
# compiler, asked for what it predefines with the flags that the tree's
# compile commands give, compiles for s390x, whose bytes are in big-endian
# order. Another triplet or compiler in the preset passes every check
# above, and the code's byte-order assumptions go untested.
# big_endian TREE WHAT: TREE, the tree of WHAT, compiles for big-endian s390x.
big_endian() {
    "$python3" - "$1/compile_commands.json" "$2" <<'PYTHON'
import json
import shlex
import subprocess
import sys

entries = json.load(open(sys.argv[1]))
args = entries[0]["arguments"] if "arguments" in entries[0] else shlex.split(entries[0]["command"])
flags, skip = [], False
for arg in args[1:]:
    if skip or arg in ("-o", "-c", "-MF", "-MT", "-MQ"):
        skip = arg in ("-o", "-MF", "-MT", "-MQ") and not skip
        continue
    if arg != entries[0]["file"] and not arg.startswith(("-M", "-o")):
        flags.append(arg)
run = subprocess.run([args[0], *flags, "-dM", "-E", "-x", "c++", "/dev/null"], capture_output=True, text=True,
                     cwd=entries[0]["directory"])
macros = {}
for line in run.stdout.splitlines():
    parts = line.split(" ", 2)
    if parts[0] == "#define" and len(parts) > 1:
        macros[parts[1]] = parts[2] if len(parts) > 2 else ""
if run.returncode == 0 and "__s390x__" in macros and macros.get("__BYTE_ORDER__") == "__ORDER_BIG_ENDIAN__":
    print(f"{sys.argv[2]}: {args[0]} compiles for s390x, big-endian")
    sys.exit(0)
print(f"FAIL: {sys.argv[2]}: {args[0]} compiles for {macros.get('__BYTE_ORDER__', 'no byte order')} "
      f"{'s390x' if '__s390x__' in macros else 'another machine than s390x'}, and the suite does not run big-endian "
      f"{run.stderr.strip()}")
sys.exit(1)
PYTHON
}
if grep -q -x s390x <<<"$named_stages" && [[ -n ${configure_of_test[s390x]-} ]]; then
    if configure "$work/tree" "${configure_of_test[s390x]}"; then
        big_endian "$configured" "the tree of the s390x suite" || failed=1
    fi
    # And the preset given another machine's triplet must be found.
    for triplet in aarch64-linux-gnu x86_64-linux-gnu; do
        configure "$work/other" "${configure_of_test[s390x]}" --fresh "-DHINDED_TRIPLET=$triplet" || continue
        if big_endian "$configured" planted >"$work/verdict"; then
            echo "FAIL: the s390x preset with HINDED_TRIPLET=$triplet, planted: not found:"
            cat "$work/verdict"
            failed=1
        else
            echo "the s390x preset with HINDED_TRIPLET=$triplet, planted: found, $(cut -c 7- "$work/verdict")"
        fi
    done
else
    echo "FAIL: no s390x stage, and no suite runs big-endian"
    failed=1
fi

# The sanitize stage's tree and the tidy stage's, by their own account: the
# compile commands that the tree exports and the commands that its ninja
# would run for each of them. In the sanitize tree, every source compiled
# with AddressSanitizer and UndefinedBehaviorSanitizer, halting on the first
# report; in the tidy workflow's, every source compiled with clang-tidy
# beside the compiler, with no option of its own but the compiler's mode,
# which CMake gives, so that .clang-tidy alone says what it checks; and
# that workflow builds every target. A preset, or a target, that turns
# either off would pass every check above, and the tidy build with it.
# built TREE CHECK WHAT: TREE compiles every source with CHECK, sanitizers
# or clang-tidy.
built() {
    "$python3" - "$@" <<'PYTHON' || failed=1
import json
import os
import re
import shlex
import subprocess
import sys

tree, check, what = sys.argv[1:4]
try:
    cache = open(os.path.join(tree, "CMakeCache.txt")).read()
    entries = json.load(open(os.path.join(tree, "compile_commands.json")))
except OSError as error:
    print(f"FAIL: {what}: {error}")
    sys.exit(1)
ninja = re.search(r"^CMAKE_MAKE_PROGRAM:[A-Z]*=(.*)$", cache, re.M)
home = re.search(r"^CMAKE_HOME_DIRECTORY:[A-Z]*=(.*)$", cache, re.M)
if not entries or not ninja or not home:
    print(f"FAIL: {what}: no compile commands, or no make program or source folder in its cache")
    sys.exit(1)
failed = False
for entry in entries:
    args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    source = entry["file"]
    file = os.path.relpath(source, home.group(1))
    if check == "sanitizers":
        asked = {name for arg in args if arg.startswith("-fsanitize=") for name in arg[len("-fsanitize="):].split(",")}
        softened = [arg for arg in args if arg.startswith(("-fno-sanitize=", "-fsanitize-recover="))]
        if not {"address", "undefined"} <= asked or "-fno-sanitize-recover=all" not in args or softened:
            print(f"FAIL: {what}: {file} is compiled without -fsanitize=address,undefined -fno-sanitize-recover=all, "
                  f"or with a check taken out or recovering: {' '.join(arg for arg in args if 'sanitize' in arg) or 'no sanitizer'}")
            failed = True
        continue
    output = args[args.index("-o") + 1] if "-o" in args else ""
    run = subprocess.run([ninja.group(1), "-C", tree, "-t", "commands", output], capture_output=True, text=True)
    words = shlex.split(run.stdout.splitlines()[-1]) if run.returncode == 0 and run.stdout else []
    tidy = [word[len("--tidy="):].split(";") for word in words if word.startswith("--tidy=")]
    if not (words[1:3] == ["-E", "__run_co_compile"] and f"--source={source}" in words and len(tidy) == 1
            and re.fullmatch(r"clang-tidy(-[0-9.]+)?", os.path.basename(tidy[0][0]))
            and all(re.fullmatch(r"--extra-arg-before=--driver-mode=[a-z+]+", arg) for arg in tidy[0][1:])):
        print(f"FAIL: {what}: ninja compiles {file} without clang-tidy beside the compiler, or gives clang-tidy "
              f"options of its own: {' '.join(words[:5]) or run.stderr.strip()}")
        failed = True
if not failed:
    print(f"{what}: each of its {len(entries)} compiles", "with the sanitizers, halting on the first report"
          if check == "sanitizers" else "with clang-tidy beside the compiler, as .clang-tidy says")
sys.exit(failed)
PYTHON
}
read -r tidy_configure tidy_targets < <("$python3" - "$source/CMakePresets.json" <<'PYTHON'
import json
import sys

presets = json.load(open(sys.argv[1]))
builds = {preset["name"]: preset for preset in presets.get("buildPresets", [])}
steps = next((flow["steps"] for flow in presets.get("workflowPresets", []) if flow["name"] == "tidy"), [])
configure = next((step["name"] for step in steps if step["type"] == "configure"), "-")
# A build preset's targets are its own, or else those of the first that it
# inherits from that gives them.
targets, name = None, next((step["name"] for step in steps if step["type"] == "build"), None)
while targets is None and name in builds:
    targets = builds[name].get("targets")
    inherits = builds[name].get("inherits", [])
    name = inherits if isinstance(inherits, str) else (inherits or [None])[0]
print(configure, " ".join([targets] if isinstance(targets, str) else targets or ["all"]))
PYTHON
)
if grep -q -x sanitize <<<"$named_stages" && configure "$work/tree" "${configure_of_test[sanitize]:-sanitize}"; then
    built "$configured" sanitizers "the tree of the sanitize suite, ${configure_of_test[sanitize]:-sanitize}"
fi
if grep -q -x tidy <<<"$named_stages"; then
    if [[ $tidy_targets != all ]]; then
        echo "FAIL: the tidy workflow builds $tidy_targets, not every target, and clang-tidy checks only their sources"
        failed=1
    fi
    if [[ $tidy_configure == - ]]; then
        echo "FAIL: no tidy workflow configures a tree"
        failed=1
    elif configure "$work/tree" "$tidy_configure"; then
        built "$configured" clang-tidy "the tree of the tidy workflow, $tidy_configure"
    fi
fi

# Each stage failing in turn: the stages that DEVELOPING.md names, and the
# git ls-files that .ci/lint begins with, each a counted call, in the order
# of the first run's log. Their number is the list's, not what a run counted,
# which a stage run in the background would have made short. With CI unset
# and with CI=true alike: what .ci/run, or a file it reads, switches on for
# CI alone (a set +e, a cmake that passes over its failure) lets a stage
# fail and CI go on only there.
stages=$(($(wc -l <<<"$named_stages") + 1))
# failing CI...: each stage failing in turn, with each CI (unset: CI unset);
# where $until_found is set, only until the first stage that is not stopped.
until_found=''
failing() {
    local ci i stage
    for ci; do
        for ((i = 1; i <= stages; i++)); do
            stage=$(sed -n "${i}p" "$work/stages")
            {
                if [[ $ci == unset ]]; then attempt "$i"; else attempt "$i" "$ci"; fi
                if ((status != 0 && began == i)); then
                    echo "stage $i failing, CI $ci, ${stage:0:60}: exit status $status, no later stage"
                elif ((began < i)); then
                    echo "FAIL: stage $i failing, CI $ci, ${stage:0:60}: exit status $status, with $began stages begun, so stage $i never ran"
                    failed=1
                else
                    echo "FAIL: stage $i failing, CI $ci, ${stage:0:60}: exit status $status, and a later stage began ($began begun)"
                    failed=1
                fi
            } >"$work/case" 2>&1
            if [[ -n $until_found ]]; then
                cat "$work/case"
                ((failed)) && return
            else
                collapse failing "${stage:0:60}" <"$work/case"
            fi
        done
    done
}
failing unset true
collapsed failing
# And what only CI=true switches on, planted in the copy after .ci/run's
# cd to its root, must let a failing stage go on there, and be found: a set +e, a
# cmake that passes over its failure, and a sourced file that does set +e.
while IFS='|' read -r why text; do
    saved=$failed
    cp "$work/tree/.ci/run" "$work/original"
    printf 'if [[ ${CI-} == true ]]; then set +e; fi\n' >"$work/tree/.ci/settings"
    text=$text awk '{ print } /^cd / && !done { print ENVIRON["text"]; done = 1 }' "$work/original" >"$work/tree/.ci/run"
    failed=0 until_found=1
    failing true >"$work/verdict" 2>&1
    until_found=''
    found=$failed
    cp "$work/original" "$work/tree/.ci/run"
    rm -f "$work/tree/.ci/settings"
    failed=$saved
    if ((found)) && grep -q -E -e "$why" "$work/verdict"; then
        echo "CI with $text after its cd: found, $(grep -m 1 -E -e "$why" "$work/verdict")"
    else
        echo "FAIL: CI with $text after its cd: not found as $why:"
        cat "$work/verdict"
        failed=1
    fi
done <<'PLANTED'
^FAIL: stage 1 failing, CI true, git ls-files.*a later stage began|if [[ ${CI-} == true ]]; then set +e; fi
^FAIL: stage [0-9]+ failing, CI true, cmake --workflow --preset default: .*a later stage began|if [[ ${CI-} == true ]]; then cmake() { command cmake "$@" || echo "cmake failed"; }; fi
^FAIL: stage 1 failing, CI true, git ls-files.*a later stage began|source .ci/settings
PLANTED

# lint CASE DIR PATH [ENV...]: .ci/lint, run in DIR's copy with PATH and ENV,
# must fail without calling clang-format or shellcheck.
for name in clang-format shellcheck; do
    ln -s "$work/stubs/$name" "$work/tools/$name"
    ln -s "$work/stubs/$name" "$work/no-git/$name"
done
for name in bash cat dirname head; do
    ln -s "$(command -v "$name")" "$work/no-git/$name"
done
lint() {
    local case=$1 dir=$2 path=$3
    shift 3
    echo 0 >"$work/count"
    : >"$work/log"
    (cd "$dir" && env PATH="$path" "$@" bash .ci/lint) >"$work/out" 2>&1
    status=$?
    if ((status != 0)) && [[ ! -s $work/log ]]; then
        echo ".ci/lint $case: exit status $status, nothing checked"
    else
        echo "FAIL: .ci/lint $case: exit status $status, and it ran:"
        cat "$work/log" "$work/out"
        failed=1
    fi
}
lint "without git" "$work/tree" "$work/no-git"
lint "outside a git checkout" "$work/tree" "$work/tools:$PATH" GIT_CEILING_DIRECTORIES="$work"
mkdir -p "$work/checkout/.ci"
cp "$work/tree/.ci/lint" "$work/checkout/.ci/"
"$git" -C "$work/checkout" init -q
lint "in a checkout that tracks no file" "$work/checkout" "$work/tools:$PATH"
"$git" -C "$work/checkout" add .ci/lint
lint "in a checkout that tracks no C or C++ source" "$work/checkout" "$work/tools:$PATH"

# The layout that clang-format checks is the root's .clang-format: for each
# source it reads the first .clang-format or _clang-format from the source's
# folder up, so one in a subfolder, a DisableFormat: true say, would set
# another layout, or none, for every source beneath it; and clang-format 18
# and later leave out every file that a .clang-format-ignore names. And the
# layout itself is the one stated here, not read from .clang-format, which a
# change that weakens it would change too: WebKit's, with these settings,
# which clang-format itself expands, for the root's file as for this
# statement, to the whole of its settings, which must be the same (a
# SortIncludes: Never, say, leaves the order of includes unchecked).
layout='{BasedOnStyle: WebKit, ColumnLimit: 130, AlignAfterOpenBracket: Align, Cpp11BracedListStyle: true,
SpaceBeforeCpp11BracedList: false, SpaceInEmptyBlock: false, BreakConstructorInitializers: BeforeColon,
PackConstructorInitializers: NextLine}'
layout=${layout//$'\n'/ }
# format_settings DIR FILES: the tracked FILES of DIR give clang-format the
# root's layout, and that layout is the one above.
format_settings() {
    local formats found=0
    formats=$(grep -E '(^|/)([._]clang-format|\.clang-format-ignore)$' <<<"$2")
    if grep -v -x -e .clang-format -e _clang-format <<<"$formats" >"$work/formats"; then
        echo "FAIL: clang-format would read other settings than the root's, or leave files out, for the sources beneath these:"
        cat "$work/formats"
        found=1
    elif [[ -z $formats ]]; then
        echo "FAIL: the checkout's root has no .clang-format, and clang-format would read its user's own"
        return 1
    fi
    if ! diff <(cd "$1" && clang-format --dump-config "$(head -n 1 <<<"$sources")" 2>&1) \
        <(cd / && clang-format --style="$layout" --dump-config --assume-filename=layout.cpp 2>&1) >"$work/layout"; then
        echo "FAIL: the root's .clang-format sets another layout than WebKit's with $layout (< its, > that):"
        grep '^[<>]' "$work/layout"
        found=1
    fi
    ((found)) && return 1
    echo "the only clang-format settings of the tree: the root's ${formats//$'\n'/ }, WebKit's with $layout"
}
if command -v clang-format >/dev/null; then
    format_settings "$work/tree" "$(tracked)" || failed=1
    # And each of those faults planted in the copy must be found.
    while IFS='|' read -r why file edit; do
        files=$(tracked)
        cp "$work/tree/.clang-format" "$work/original"
        if [[ $file == .clang-format ]]; then
            sed -i "$edit" "$work/tree/.clang-format"
        else
            files+=$'\n'$file
        fi
        format_settings "$work/tree" "$files" >"$work/verdict"
        status=$?
        cp "$work/original" "$work/tree/.clang-format"
        if ((status != 0)) && grep -q -F -e "$why" "$work/verdict"; then
            echo "clang-format settings with $file ${edit:-tracked}, planted: found, $why"
        else
            echo "FAIL: clang-format settings with $file ${edit:-tracked}, planted: not found as $why:"
            cat "$work/verdict"
            failed=1
        fi
    done <<'PLANTED'
SortIncludes:    Never|.clang-format|$a SortIncludes: Never
ColumnLimit:     0|.clang-format|s/^ColumnLimit: 130/ColumnLimit: 0/
DisableFormat:   true|.clang-format|$a DisableFormat: true
.clang-format-ignore|.clang-format-ignore|
tests/.clang-format|tests/.clang-format|
PLANTED
elif [[ -n ${CI:-} ]]; then
    echo "FAIL: clang-format is missing, and it answers for the layout that the lint checks"
    failed=1
fi

# What clang-tidy checks, and which of its findings fail the tidy build, is
# the root's .clang-tidy alone: for each source it reads the first
# .clang-tidy from the source's folder up, so one in a subfolder, with
# InheritParentConfig or not, would drop checks for every source beneath it.
# And each check that it makes must be an error, as WarningsAsErrors says:
# a finding that is only a warning passes the build. For each tracked
# source, clang-tidy's own answer: the checks it makes (--list-checks) and
# the WarningsAsErrors it reads (--dump-config), whose globs, the last that
# matches deciding, must make each of those an error.
# tidy_settings DIR: the tracked sources of DIR, the copy that $work/tree.git
# indexes, as clang-tidy reads them.
tidy_settings() {
    local tidies only=0
    tidies=$("$git" --git-dir="$work/tree.git" --work-tree="$1" ls-files | grep -E '(^|/)\.clang-tidy$')
    if [[ $tidies != .clang-tidy ]]; then
        echo "FAIL: clang-tidy would read other settings than the root's .clang-tidy, or none, for the sources beneath these:"
        grep -v -x .clang-tidy <<<"$tidies" || echo "(no .clang-tidy at the root)"
        only=1
    fi
    "$python3" - "$1" "$clang_tidy" "$sources" "$clang_tidy_14" "$source/tests/clang_tidy_14_checks" <<'PYTHON' && ((!only))
import os
import re
import subprocess
import sys

folder, clang_tidy, sources, clang_tidy_14, stated = sys.argv[1], sys.argv[2], sys.argv[3].splitlines(), sys.argv[4], sys.argv[5]

# What the code is held to, stated here and not read from .clang-tidy, which
# a change that narrows the checks would change too: every check of these
# families that clang-tidy 14 (Debian 12's) has, but those that .clang-tidy
# leaves out, each for its reason; each with clang-tidy's own options, and
# its findings in headers too. A check that only a later clang-tidy has is
# off until .clang-tidy names it, so the families are clang-tidy 14's: as
# tests/clang_tidy_14_checks lists them, which must be clang-tidy 14's own
# list where it is there; where it is not, as on Debian 13, the list stands.
families = ["bugprone", "cert", "misc", "modernize", "performance", "portability", "readability"]
left_out = {"readability-magic-numbers", "readability-identifier-length", "readability-braces-around-statements",
            "readability-implicit-bool-conversion", "readability-uppercase-literal-suffix", "modernize-avoid-c-arrays",
            "modernize-use-auto", "modernize-use-trailing-return-type", "cert-dcl21-cpp", "performance-avoid-endl"}
settings = {"Checks", "WarningsAsErrors", "HeaderFilterRegex"}


def family_checks(tool):
    run = subprocess.run([tool, "--list-checks", "-checks=-*," + ",".join(f"{name}-*" for name in families), "--"],
                         cwd="/", capture_output=True, text=True)
    return {line.strip() for line in run.stdout.splitlines()[1:] if line.startswith(" ")}


listed = {line.strip() for line in open(stated) if line.strip() and not line.startswith("#")}
failed = False
if clang_tidy_14:
    own = family_checks(clang_tidy_14)
    if own != listed:
        print(f"FAIL: {stated} is not clang-tidy 14's own list of the families' checks: "
              f"it lacks {', '.join(sorted(own - listed)) or 'none'}, and has besides {', '.join(sorted(listed - own)) or 'none'}")
        failed = True
expected = listed - left_out
known = family_checks(clang_tidy)
keys = {line.split(":")[0] for line in open(os.path.join(folder, ".clang-tidy")) if re.match(r"[A-Za-z]+:", line)}
if keys != settings:
    print(f"FAIL: the root's .clang-tidy sets {', '.join(sorted(keys))}, not {', '.join(sorted(settings))} alone: "
          "CheckOptions, say, changes what a check finds")
    failed = True


def errors(globs, check):
    """Whether CHECK is an error under the globs of WarningsAsErrors: the last glob that matches decides."""
    verdict = False
    for glob in (glob.strip() for glob in globs.split(",")):
        negated = glob.startswith("-")
        pattern = "".join(".*" if part == "*" else re.escape(part) for part in re.split(r"(\*)", glob.lstrip("-").strip()))
        if glob.lstrip("-") and re.fullmatch(pattern, check):
            verdict = not negated
    return verdict


for source in sources:
    run = lambda option: subprocess.run([clang_tidy, option, source, "--"], cwd=folder, capture_output=True, text=True)
    listed, dumped = run("--list-checks"), run("--dump-config")
    checks = [line.strip() for line in listed.stdout.splitlines()[1:] if line.startswith(" ")]
    setting = re.search(r"^WarningsAsErrors:[ \t]*(.*?)[ \t]*$", dumped.stdout, re.M)
    if listed.returncode or dumped.returncode or not checks or not setting:
        print(f"FAIL: clang-tidy lists no check, or no WarningsAsErrors, for {source}: {listed.stderr}{dumped.stderr}")
        failed = True
        continue
    value = setting.group(1)
    if value[:1] == "'":
        value = value[1:-1].replace("''", "'")
    elif value[:1] == '"':
        value = value[1:-1].encode().decode("unicode_escape")
    missing = sorted(expected & known - set(checks))
    if missing:
        print(f"FAIL: clang-tidy does not check {source} with {', '.join(missing[:5])}{' ...' if len(missing) > 5 else ''}, "
              f"of the families {', '.join(families)} that the code is held to")
        failed = True
    header = re.search(r"^HeaderFilterRegex:[ \t]*'?(.*?)'?[ \t]*$", dumped.stdout, re.M)
    if not header or header.group(1) != ".*":
        print(f"FAIL: clang-tidy reports for {source} findings in headers of {header.group(1) if header else 'none'!r}, "
              "not '.*': those in the project's headers would pass")
        failed = True
    warnings = [check for check in checks if not errors(value, check)]
    if warnings:
        print(f"FAIL: clang-tidy's findings for {source} of {', '.join(warnings[:5])}{' ...' if len(warnings) > 5 else ''} "
              f"are only warnings, which pass the tidy build: WarningsAsErrors is {value!r}")
        failed = True
if not failed:
    print(f"clang-tidy reads only the root's .clang-tidy for the {len(sources)} tracked sources, each of its checks an error")
sys.exit(failed)
PYTHON
}
if clang_tidy=$(command -v clang-tidy); then
    clang_tidy_14=$(command -v clang-tidy-14) || clang_tidy_14=''
    [[ -z $clang_tidy_14 && $("$clang_tidy" --version) == *" version 14."* ]] && clang_tidy_14=$clang_tidy
    tidy_settings "$work/tree" || failed=1
    # And a .clang-tidy that narrows the checks, or sets their options, or
    # the headers that they report on, each planted in the copy, must be
    # found.
    while IFS='|' read -r why edit; do
        cp "$work/tree/.clang-tidy" "$work/original"
        sed -i "$edit" "$work/tree/.clang-tidy"
        tidy_settings "$work/tree" >"$work/verdict"
        status=$?
        cp "$work/original" "$work/tree/.clang-tidy"
        if ((status != 0)) && grep -q -F -e "$why" "$work/verdict"; then
            echo "clang-tidy settings changed by $edit, planted: found, $why"
        else
            echo "FAIL: clang-tidy settings changed by $edit, planted: not found as $why:"
            cat "$work/verdict"
            failed=1
        fi
    done <<'PLANTED'
with bugprone-use-after-move|/^  bugprone-use-after-move,$/d
with bugprone-integer-division|s/^  readability-use-anyofallof$/&,\n  -bugprone-integer-division/
with readability-avoid-const-params-in-decls|s/^  readability-use-anyofallof$/&,\n  -readability-*/
sets CheckOptions|$a CheckOptions:\n  - key: readability-function-cognitive-complexity.Threshold\n    value: 1000
findings in headers of ''|s/^HeaderFilterRegex: .*/HeaderFilterRegex: ''/
PLANTED
    # And each of those faults planted in the copy must be found: no check
    # an error, and a tests/.clang-tidy that inherits the root's and drops
    # checks.
    cp "$work/tree/.clang-tidy" "$work/original"
    sed -i "s/^WarningsAsErrors: .*/WarningsAsErrors: ''/" "$work/tree/.clang-tidy"
    tidy_settings "$work/tree" >"$work/verdict"
    status=$?
    cp "$work/original" "$work/tree/.clang-tidy"
    if ((status != 0)) && grep -q "only warnings, which pass the tidy build: WarningsAsErrors is ''" "$work/verdict"; then
        echo "clang-tidy settings with WarningsAsErrors: '', planted: found"
    else
        echo "FAIL: clang-tidy settings with WarningsAsErrors: '', planted: not found:"
        cat "$work/verdict"
        failed=1
    fi
    printf 'InheritParentConfig: true\nChecks: -bugprone-*\n' >"$work/tree/tests/.clang-tidy"
    "$git" --git-dir="$work/tree.git" --work-tree="$work/tree" add -f tests/.clang-tidy || exit 1
    tidy_settings "$work/tree" >"$work/verdict"
    status=$?
    "$git" --git-dir="$work/tree.git" --work-tree="$work/tree" rm -q -f tests/.clang-tidy || exit 1
    if ((status != 0)) && grep -q -x tests/.clang-tidy "$work/verdict"; then
        echo "a tests/.clang-tidy that drops checks, planted: found"
    else
        echo "FAIL: a tests/.clang-tidy that drops checks, planted: not found:"
        cat "$work/verdict"
        failed=1
    fi
elif [[ -n ${CI:-} ]]; then
    echo "FAIL: clang-tidy is missing, and it answers for what the tidy build checks"
    failed=1
else
    echo "not checked on this machine, which lacks clang-tidy: what the tidy build checks"
fi

# The real checks, in a checkout of the tracked files, each given one fault:
# a space before the semicolon that ends a line of a C++ source, and a shell
# script given a variable that nothing uses (SC2034, a warning). .ci/lint must
# fail on each and name the file and the line. Without the tools, the rest of
# this test has run; under CI, where they are installed, that is a failure.
if ! command -v clang-format >/dev/null || ! command -v shellcheck >/dev/null; then
    ((failed)) && exit 1
    skip "clang-format or shellcheck is missing, and .ci/lint's own checks need them"
fi
mkdir "$work/real"
"$git" -C "$source" ls-files -z | tar -C "$source" --null -T - -cf - | tar -C "$work/real" -xf - || exit 1
"$git" -C "$work/real" init -q && "$git" -C "$work/real" add -A || exit 1
# real_lint: the real .ci/lint in that checkout, output in $work/out, with a
# home whose shellcheckrc, were shellcheck to read it, would turn every
# check off: what the tree's lint finds must not hang on its user's settings.
mkdir -p "$work/home/.config"
echo disable=all | tee "$work/home/.shellcheckrc" >"$work/home/.config/shellcheckrc"
real_lint() {
    (cd "$work/real" && env HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" bash .ci/lint) >"$work/out" 2>&1
}

# The tree as it is passes the real checks, with its own .clang-format and
# .shellcheckrc: a check run with other settings than the project's would
# fail here, or pass only the faults planted below. With it, a script that
# reads a variable from a file that it sources, a file of settings that is no
# script of its own: shellcheck follows that file only with -x, and without
# it takes the variable for one that nothing sets. (The tree's own sourced
# files are scripts that shellcheck is given, which it follows even without
# -x.)
mkdir "$work/real/planted"
printf '# The setting that uses-settings reads.\nplanted_setting=1\n' >"$work/real/planted/settings"
# shellcheck disable=SC2016 # the planted script's own code
printf '#!/bin/bash\n# shellcheck source=planted/settings\nsource "$(dirname "$0")/settings"\necho "$planted_setting"\n' \
    >"$work/real/planted/uses-settings"
"$git" -C "$work/real" add -f planted || exit 1
real_lint
status=$?
"$git" -C "$work/real" rm -r -q -f --cached planted && rm -rf "$work/real/planted" || exit 1
if ((status == 0)); then
    echo ".ci/lint on the tree as it is, with a script that reads a setting from a file that it sources: exit status 0"
else
    echo "FAIL: .ci/lint on the tree as it is, with a script that reads a setting from a file that it sources: exit status $status:"
    cat "$work/out"
    failed=1
fi

# And without either tool on PATH, the real checks fail: a lint that passes
# over a missing tool would pass with nothing checked on a machine that
# lacks it. PATH is the test's own, each command in its folders but that one.
for name in clang-format shellcheck; do
    mkdir "$work/without-$name"
    IFS=: read -ra folders <<<"$PATH"
    for folder in "${folders[@]}"; do
        [[ -d $folder ]] && ln -s -t "$work/without-$name" "$folder"/* 2>/dev/null
    done
    rm -f "$work/without-$name/$name"
    (cd "$work/real" && env PATH="$work/without-$name" HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" bash .ci/lint) >"$work/out" 2>&1
    status=$?
    if ((status != 0)); then
        echo ".ci/lint without $name on PATH: exit status $status"
    else
        echo "FAIL: .ci/lint without $name on PATH: exit status 0:"
        cat "$work/out"
        failed=1
    fi
done

# The shellcheckrc that shellcheck reads for each tracked script, the first
# .shellcheckrc or shellcheckrc from the script's folder up: the tree's own,
# which only tells it where sourced files are. One that turns a check off,
# or sets a severity, would hide findings from every script beneath it
# (a disable stands in the script, on the line before the one it concerns);
# a script with none would be checked with its user's own ~/.shellcheckrc.
# rc_settings RC: the lines of RC that are more than a remark or where
# sourced files are, each whole line: after source-path=SCRIPTDIR, a
# disable=all on the same line is read too.
rc_settings() {
    grep -v -E '^[[:space:]]*(#.*)?$|^[[:space:]]*(source-path=[^[:space:]#]+|external-sources=(true|false))[[:space:]]*$' "$1"
}
# Each of those, planted after the tree's own settings, must be found.
while IFS= read -r setting; do
    { cat "$source/.shellcheckrc" && echo "$setting"; } >"$work/planted-rc"
    if rc_settings "$work/planted-rc" | grep -q -x -F -e "$setting"; then
        echo "a shellcheckrc with $setting, planted: found"
    else
        echo "FAIL: a shellcheckrc with $setting, planted: not found"
        failed=1
    fi
done <<'PLANTED'
source-path=SCRIPTDIR disable=all
external-sources=true severity=error
disable=SC2034
source-path=SCRIPTDIR # and disable=all
PLANTED
while IFS= read -r dir; do
    rc=
    at=$(cd "$source/$dir" && pwd -P)
    while :; do
        for name in .shellcheckrc shellcheckrc; do
            [[ -f $at/$name ]] && rc=$at/$name && break 2
        done
        [[ $at == / ]] && break
        at=$(dirname "$at")
    done
    if [[ -z $rc ]]; then
        echo "FAIL: shellcheck reads no shellcheckrc of the tree's for $dir/, but its user's own"
        failed=1
    elif rc_settings "$rc" >"$work/settings"; then
        echo "FAIL: $rc, which shellcheck reads for $dir/, sets more than where sourced files are:"
        cat "$work/settings"
        failed=1
    else
        echo "the shellcheckrc that shellcheck reads for $dir/, $rc: where sourced files are, and no other setting"
    fi
done < <(while IFS= read -r file; do dirname "$file"; done <<<"$scripts" | sort -u)
# And no script turns a check off for the whole of itself: shellcheck takes
# a disable directive before the script's first command, after its #! line
# and its remarks, for one of the whole file, so that a finding of that kind
# anywhere in it passes. A disable stands on the line before the one that it
# concerns.
# file_wide SCRIPT: the lines of SCRIPT's disables that are file-wide.
file_wide() {
    awk 'NR == 1 && /^#!/ { next }
        /^[[:space:]]*#[[:space:]]*shellcheck[[:space:]](.*[[:space:]])?disable=/ { print FILENAME ":" FNR ": " $0; next }
        !/^[[:space:]]*(#.*)?$/ { exit }' "$1"
}
: >"$work/file-wide"
while IFS= read -r file; do
    file_wide "$source/$file" >>"$work/file-wide"
done <<<"$scripts"
if [[ -s $work/file-wide ]]; then
    echo "FAIL: these scripts turn a shellcheck check off for the whole of themselves:"
    cat "$work/file-wide"
    failed=1
else
    echo "no tracked script turns a shellcheck check off for the whole of itself"
fi
while IFS= read -r planted; do
    printf '%b' "$planted" >"$work/planted-script"
    if [[ -n $(file_wide "$work/planted-script") ]]; then
        echo "a script with a file-wide disable, planted: found, $(file_wide "$work/planted-script" | cut -d: -f2-)"
    else
        echo "FAIL: a script with a file-wide disable, planted: not found: $planted"
        failed=1
    fi
done <<'PLANTED'
#!/bin/bash\n# shellcheck disable=SC2034\nplanted=1\n
#!/bin/bash\n# What it does.\n\n# shellcheck source=tests/skip.sh disable=SC1091 # a reason\nsource skip.sh\n
# shellcheck shell=bash\n#   shellcheck   disable=all\nplanted=1\n
PLANTED
# faulty CASE FILE LINE SED: .ci/lint with FILE's LINE changed by SED.
faulty() {
    local case=$1 file=$2 line=$3
    cp "$work/real/$file" "$work/original"
    sed -i "$4" "$work/real/$file"
    real_lint
    status=$?
    cp "$work/original" "$work/real/$file"
    if ((status != 0)) && grep -q -e "^$file:$line:" -e "^In $file line $line:" "$work/out"; then
        echo ".ci/lint, $case: exit status $status, names $file line $line"
    else
        echo "FAIL: .ci/lint, $case: exit status $status, where it was due to name $file line $line:"
        cat "$work/out"
        failed=1
    fi
}
# A layout fault in every tracked C and C++ source at once, on the first and
# the last line of each that ends a statement (or a line of its own after
# its end): a clang-format off at the top of a source, or one that runs to
# its end, would leave the source unchecked, and one run must name each.
: >"$work/expected"
while IFS= read -r file; do
    lines=$(grep -n '^ *[a-z].*[^ ];$' "$work/real/$file" | sed -n '1p;$p' | cut -d: -f1 | sort -u)
    if [[ -z $lines ]]; then
        echo 'int planted() ;' >>"$work/real/$file"
        lines=$(wc -l <"$work/real/$file")
    fi
    for line in $lines; do
        sed -i "${line}s/;\$/ ;/" "$work/real/$file"
        echo "$file:$line:" >>"$work/expected"
    done
done <<<"$sources"
real_lint
status=$?
"$git" -C "$work/real" checkout -q -- . || exit 1
if missed=$(grep -o -E '^[^ :]+:[0-9]+:' "$work/out" | sort -u | comm -13 - <(sort -u "$work/expected")) && [[ -z $missed ]] && ((status != 0)); then
    echo ".ci/lint, a space before the semicolon on the first and last statement of each of the $(wc -l <<<"$sources") sources: exit status $status, names each"
else
    echo "FAIL: .ci/lint, a space before the semicolon on the first and last statement of each source: exit status $status, and it does not name:"
    echo "$missed"
    failed=1
fi
file=$(grep '\.sh$' <<<"$scripts" | head -n 1)
faulty "a variable in $file that nothing uses" "$file" 2 '1a unused_by_anything=1'

# The real checks again, each given files where no tracked file is of their
# kind, in planted/ of that checkout. First a layout fault, on line 2, in a
# source by each name that clang-format takes for C or C++.
# named FILE LINE FINDING: .ci/lint's output names FINDING at FILE's LINE, in
# the form of shellcheck's own output or in the compilers' one, which
# clang-format writes.
named() {
    awk -v at="$1:$2:" -v header="In $1 line $2:" -v finding="$3" '
        $0 == header { block = 1; next }
        /^$/ { block = 0 }
        (block || index($0, at) == 1) && index($0, finding) { found = 1 }
        END { exit !found }' "$work/out"
}
# planted CASE: .ci/lint, run on planted/, whose findings $work/expected lists
# (FILE LINE FINDING WHAT a line), must fail and name each.
planted() {
    "$git" -C "$work/real" add -f planted || exit 1
    real_lint
    status=$?
    "$git" -C "$work/real" rm -r -q -f --cached planted && rm -rf "$work/real/planted" || exit 1
    local missed=0 file line finding what
    while read -r file line finding what; do
        if ((status != 0)) && named "$file" "$line" "$finding"; then
            echo ".ci/lint, $1, $what: exit status $status, names $finding at $file line $line"
        else
            echo "FAIL: .ci/lint, $1, $what: exit status $status, where it was due to name $finding at $file line $line"
            missed=1 failed=1
        fi
    done <"$work/expected"
    ((missed)) && cat "$work/out"
}
mkdir "$work/real/planted"
: >"$work/expected"
for name in "${cxx_names[@]}"; do
    printf '// A C or C++ source by its name alone.\nint planted() ;\n' >"$work/real/planted/source.$name"
    echo "planted/source.$name 2 clang-format-violations a layout fault in a source named *.$name" >>"$work/expected"
done
planted "each kind of C and C++ source"

# Then a variable that nothing uses (SC2034, a warning), on line 2, in a
# script of each kind: by its name alone, and by each shell, by its #! line,
# through env or not, or by its shell= directive.
mkdir "$work/real/planted"
: >"$work/expected"
kind() {
    printf '%s\nplanted_and_unused=1\n' "$2" >"$work/real/planted/$1"
    echo "planted/$1 2 SC2034 an unused variable in a script $3" >>"$work/expected"
}
kind by-name.sh '# Only sourced, and a script by its name.' 'named *.sh'
for shell in "${script_shells[@]}"; do
    kind "$shell" "#!/bin/$shell" "whose #! line runs $shell"
    kind "env-$shell" "#!/usr/bin/env $shell" "whose #! line runs $shell through env"
    kind "directive-$shell" "# shellcheck shell=$shell" "whose directive names $shell"
done
# And one finding of each kind of check that shellcheck reports at -S warning,
# on line 2 of a script of its own, so that an exclusion of any of them, or a
# severity above warning, fails: a variable used unset; $@ and $(...)
# split; a cd and an export that hide a failure; an rm that may reach /; a
# trap expanded too early; ls parsed; a test that compares strings for
# numbers, and one that is constant; a script that does not parse;
# [[ ]] in an sh script; a command's output split into an array, and a
# word; an array read as a string, made one, or given as one; a quoted
# regular expression; a quoted ~; ls and find parsed; test's -a; a function
# called without the arguments it reads; a variable set for a command and
# read in its own line; export of a value for a name; a word taken for an
# option; and the $? of echo.
while read -r code shell text; do
    printf '#!/bin/%s\n%s\n' "$shell" "$text" >"$work/real/planted/$code"
    echo "planted/$code 2 $code $code in a script of its own" >>"$work/expected"
done <<'FINDINGS'
SC2154 bash echo "$nothing_sets_this"
SC2068 bash printf '%s\n' $@
SC2046 bash printf '%s\n' $(echo planted)
SC2164 bash cd planted
SC2155 bash export now=$(date)
SC2115 bash rm -rf "$1/"
SC2064 bash trap "echo $PWD" EXIT
SC2045 bash for file in $(ls); do echo "$file"; done
SC2071 bash [[ $1 > 2 ]]
SC2050 bash [[ planted == yes ]]
SC1073 bash if true; then
SC3010 sh [[ -n $1 ]] && echo planted
SC2207 bash files=($(echo planted)); echo "${files[@]}"
SC2206 bash files=($1); echo "${files[@]}"
SC2128 bash files=(a b); echo "$files"
SC2178 bash files=(a b); files=planted; echo "$files"
SC2124 bash all=$@; echo "$all"
SC2076 bash [[ $1 =~ "a.b" ]] && echo planted
SC2088 bash echo "~/planted"
SC2010 bash ls | grep planted
SC2044 bash for file in $(find .); do echo "$file"; done
SC2166 bash [ -n "$1" -a -n "$2" ] && echo planted
SC2120 bash planted() { echo "$1"; }; planted
SC2097 bash planted=1 echo $planted
SC2163 bash planted=1; export "$planted"
SC2215 bash -planted
SC2320 bash echo planted; echo $?
FINDINGS
planted "each kind of script and of check"
exit $failed
