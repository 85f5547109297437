#!/usr/bin/env bash
# ci_run.sh SOURCE-DIR [TREE]: CI runs what DEVELOPING.md says it runs, in that order,
# on every file that it concerns, and stops at the first stage that fails, and
# fails. SOURCE-DIR's .ci/run runs in a scratch copy of the files that git
# tracks there, with every tool it calls replaced by a stub that logs its call;
# git ls-files gives the real list of SOURCE-DIR. Beside the stubs, PATH holds
# only the basic utilities, so that no stage hangs on another tool's presence.
# With no stage failing, CI must pass, with CI=true as on a CI machine and with
# CI unset as on a developer's, every stage must be given the CI that CI was
# started with, and its stages must be those of DEVELOPING.md's paragraph on
# .ci/run, in its order: "these checks", the layout (clang-format) and the
# shell scripts (shellcheck), the workflows it names and the benchmark. Each
# workflow that has a test preset of its name must end in its tests.
# clang-format must be given every tracked C and C++ source, by each name that
# clang-format itself takes for C or C++, as git's own patterns find them, and
# every tracked file that TREE's compile_commands.json compiles; and the script
# check every tracked shell script, by its name, by the shell that its #! line
# runs or by the one that its shell= directive names; and nothing else. Then
# CI runs once for each stage with that stage failing, which must fail with no
# later stage begun. The checks' own script, .ci/lint, must fail, and check
# nothing, without git, outside a git checkout, and in one with nothing to
# check; and, with the real tools, fail and name the file and line of a layout
# fault in a C++ source and of a shellcheck warning in a script.
set -u
source=$1 tree=${2-}
# shellcheck source=tests/skip.sh
source "$(dirname "$0")/skip.sh"
git=$(command -v git) || skip "git is missing, and this test reads the sources' list with it"
"$git" -C "$source" rev-parse --git-dir >/dev/null 2>&1 || skip "$source is not a git checkout"
python3=$(command -v python3) || skip "python3 is missing, and this test reads CMakePresets.json with it"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tree" "$work/stubs" "$work/basic" "$work/tools" "$work/no-git" "$work/args"
"$git" -C "$source" ls-files -z | tar -C "$source" --null -T - -cf - | tar -C "$work/tree" -xf - || exit 1
failed=0

# stub FILE NAME STAGE BODY: a command that logs its call as NAME, and each of
# its arguments that names a file in $work/args/NAME, and runs BODY. When STAGE
# is true, it counts its call first, logs the CI that it was given in
# $work/ci, and fails if it is the one that $FAIL_AT names.
stub() {
    cat >"$1" <<STUB
#!/usr/bin/env bash
echo "$2 \$*" >>"$work/log"
for arg; do
    [[ -f \$arg ]] && echo "\$arg" >>"$work/args/${2//\//_}"
done
if $3; then
    n=\$((\$(cat "$work/count") + 1))
    echo "\$n" >"$work/count"
    echo "CI \${CI-unset}: $2 \$*" >>"$work/ci"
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
stub "$work/stubs/git" git '[[ $1 == ls-files ]]' "[[ \$1 == ls-files ]] && exec '$git' -C '$source' \"\$@\""
stub "$work/stubs/perl" perl false 'echo "cmake (>= 3.25), wine32:i386 <!nocheck>"'
# shellcheck disable=SC2016 # the stub's own code, expanded when the stub runs
stub "$work/stubs/dpkg" dpkg false \
    '[[ $1 == --print-architecture ]] && echo amd64; [[ $1 == --print-foreign-architectures ]] && echo i386'
for name in dpkg-checkbuilddeps apt-get; do
    stub "$work/stubs/$name" $name false ''
done

# The utilities that .ci/run and the stubs use, and no other tool: a stage that
# runs only where some tool is found would be left out.
for name in bash cat dirname grep head sed sort tr; do
    ln -s "$(command -v "$name")" "$work/basic/$name"
done

# attempt FAIL-AT [CI]: runs CI with stage FAIL-AT failing (0: none), with CI
# set to CI, or unset without it, and sets its exit status and the number of
# stages that began. Every stage must be given the CI that .ci/run was.
attempt() {
    local ci=(-u CI)
    (($# > 1)) && ci=("CI=$2")
    echo 0 >"$work/count"
    : >"$work/log"
    : >"$work/ci"
    rm -f "$work/args/"*
    env "${ci[@]}" FAIL_AT="$1" PATH="$work/stubs:$work/basic" bash "$work/tree/.ci/run" >"$work/out" 2>&1
    status=$?
    began=$(cat "$work/count")
    if grep -v "^CI ${2-unset}: " "$work/ci" >"$work/other-ci"; then
        echo "FAIL: CI started with CI ${2-unset} gave its stages another CI:"
        cat "$work/other-ci"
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

# The stages that DEVELOPING.md names, from "then runs" to "and stops" in its
# paragraph on .ci/run: "these checks" are the layout and the shell scripts
# of the section before it, "the benchmark" is bench/run, and each name in
# backquotes is a workflow.
paragraph=$(sed -n '/^`\.ci\/run` is CI:/,/^$/p' "$source/DEVELOPING.md" | tr '\n' ' ')
named=${paragraph#*then runs }
named=${named%%, and stops*}
named_stages=$(grep -oE '`[^`]+`|these checks|the benchmark' <<<"$named" | sed -e 's/^these checks$/layout\nshellcheck/' \
    -e 's/^the benchmark$/benchmark/' -e 's/`//g')
[[ -n $named_stages ]] || {
    echo "FAIL: DEVELOPING.md has no paragraph that begins \`.ci/run\` is CI: and names what it runs"
    failed=1
}

# The files that the checks must be given, from git itself and the files' own
# first lines.
tracked() { "$git" -C "$source" ls-files "$@"; }
sources=$(tracked '*.c' '*.cc' '*.cpp' '*.cxx' '*.h' '*.hh' '*.hpp' '*.hxx' | sort)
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
        [[ $file == *.sh || $shell =~ ^(sh|bash|dash|ksh)$ ]] && echo "$file"
    done < <(tracked) | sort
)

# With no stage failing, CI passes and runs those stages on those files, on a
# CI machine (CI=true) and on a developer's (CI unset) alike.
for ci in true ''; do
    attempt 0 ${ci:+"$ci"}
    stages=$began
    if ((status != 0 || stages == 0)); then
        echo "FAIL: with no stage failing, CI ${ci:-unset}, CI exits with status $status after $stages stages:"
        cat "$work/out"
        exit 1
    fi
    echo "with no stage failing, CI ${ci:-unset}: exit status 0"
    got=$(sed -n -e 's/^clang-format .*/layout/p' -e 's/^shellcheck .*/shellcheck/p' -e 's/^bench\/run.*/benchmark/p' \
        -e 's/^cmake --workflow --preset \([^ ]*\)$/\1/p' -e 's/^cmake .*/&/p' "$work/log")
    same "the stages, CI ${ci:-unset}, against DEVELOPING.md's paragraph on .ci/run," "$named_stages" "$got"
    got=$(sort -u "$work/args/clang-format" 2>/dev/null)
    same "the C and C++ sources given to clang-format, CI ${ci:-unset}," "$sources" "$got"
    got=$(sort -u "$work/args/shellcheck" 2>/dev/null)
    same "the shell scripts given to shellcheck, CI ${ci:-unset}," "$scripts" "$got"
done

# Each workflow that CI runs and that CMakePresets.json has a test preset of
# the same name for ends in that preset's tests: one without would build and
# pass, testing nothing. The others only build (default, tidy).
# shellcheck disable=SC2046 # a workflow's name is one word
"$python3" - "$source/CMakePresets.json" $(sed -n 's/^cmake --workflow --preset //p' "$work/log") <<'PYTHON' || failed=1
import json
import sys

presets = json.load(open(sys.argv[1]))
tests = {preset["name"] for preset in presets.get("testPresets", [])}
steps = {flow["name"]: flow["steps"] for flow in presets.get("workflowPresets", [])}
failed = False
for name in sys.argv[2:]:
    if name not in tests:
        print(f"workflow {name}: builds only, with no test preset of its name")
    elif steps.get(name, [{}])[-1] == {"type": "test", "name": name}:
        print(f"workflow {name}: ends in the tests of its test preset")
    else:
        print(f"FAIL: workflow {name} does not end in the tests of the test preset {name}: {steps.get(name)}")
        failed = True
sys.exit(failed)
PYTHON

# Each stage failing in turn; the stages are the counted calls of the log.
grep -E '^(cmake|clang-format|shellcheck|bench/run|git ls-files)' "$work/log" >"$work/stages"
for ((i = 1; i <= stages; i++)); do
    attempt "$i"
    stage=$(sed -n "${i}p" "$work/stages")
    if ((status != 0 && began == i)); then
        echo "stage $i failing, ${stage:0:60}: exit status $status, no later stage"
    else
        echo "FAIL: stage $i failing, ${stage:0:60}: exit status $status, and $((began - i)) later stages began"
        failed=1
    fi
done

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
# faulty CASE FILE LINE SED: .ci/lint with FILE's LINE changed by SED.
faulty() {
    local case=$1 file=$2 line=$3
    cp "$work/real/$file" "$work/original"
    sed -i "$4" "$work/real/$file"
    (cd "$work/real" && bash .ci/lint) >"$work/out" 2>&1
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
file=$(grep '\.cpp$' <<<"$sources" | head -n 1)
line=$(grep -n -m 1 '^ *[a-z].*[^ ];$' "$work/real/$file" | cut -d: -f1)
faulty "a space before the semicolon on a line of $file" "$file" "$line" "${line}s/;\$/ ;/"
file=$(grep '\.sh$' <<<"$scripts" | head -n 1)
faulty "a variable in $file that nothing uses" "$file" 2 '1a unused_by_anything=1'
exit $failed
