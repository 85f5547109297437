#!/usr/bin/env bash
# ci_run.sh RUN: CI stops at the first stage that fails, and fails. RUN, the CI
# script, runs in a scratch tree with every tool it calls replaced by a stub
# that logs its call: once with none failing, which must pass, and then once
# for each stage of that run, with that stage failing, which must fail with no
# later stage begun. The stages are the calls of cmake, clang-format and
# of shellcheck, of bench/run, and of git ls-files, whose list the checks read.
set -u
run=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tree/.ci" "$work/tree/bench" "$work/stubs"
cp "$run" "$work/tree/.ci/run"
cp "$(dirname "$run")/lint" "$work/tree/.ci/lint"

# stub FILE NAME STAGE BODY: a command that logs its call as NAME and runs BODY.
# When STAGE is true, it counts its call first, and fails if it is the one that
# $FAIL_AT names.
stub() {
    cat >"$1" <<STUB
#!/usr/bin/env bash
echo "$2 \$*" >>"$work/log"
if $3; then
    n=\$((\$(cat "$work/count") + 1))
    echo "\$n" >"$work/count"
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
# shellcheck disable=SC2016 # the stub's own code, expanded when the stub runs
stub "$work/stubs/git" git '[[ $1 == ls-files ]]' '[[ $1 == ls-files ]] && printf "main.cpp\nbench/run\n"'
stub "$work/stubs/perl" perl false 'echo "cmake (>= 3.25), wine32:i386 <!nocheck>"'
# shellcheck disable=SC2016 # as above
stub "$work/stubs/dpkg" dpkg false \
    '[[ $1 == --print-architecture ]] && echo amd64; [[ $1 == --print-foreign-architectures ]] && echo i386'
for name in dpkg-checkbuilddeps apt-get; do
    stub "$work/stubs/$name" $name false ''
done

# attempt FAIL-AT: runs CI with stage FAIL-AT failing (0: none), and sets its
# exit status and the number of stages that began.
attempt() {
    echo 0 >"$work/count"
    : >"$work/log"
    FAIL_AT=$1 PATH="$work/stubs:$PATH" bash "$work/tree/.ci/run" >"$work/out" 2>&1
    status=$?
    began=$(cat "$work/count")
}

attempt 0
stages=$began
if ((status != 0 || stages == 0)); then
    echo "FAIL: with no stage failing, CI exits with status $status after $stages stages:"
    cat "$work/out"
    exit 1
fi
echo "with no stage failing: exit status 0, $stages stages"
grep -E '^(cmake|clang-format|shellcheck|bench/run|git ls-files)' "$work/log" >"$work/stages"
failed=0
for ((i = 1; i <= stages; i++)); do
    attempt "$i"
    stage=$(sed -n "${i}p" "$work/stages")
    if ((status != 0 && began == i)); then
        echo "stage $i failing, $stage: exit status $status, no later stage"
    else
        echo "FAIL: stage $i failing, $stage: exit status $status, and $((began - i)) later stages began"
        failed=1
    fi
done
exit $failed
