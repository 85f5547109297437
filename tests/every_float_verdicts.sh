#!/usr/bin/env bash
# every_float_verdicts.sh CXX: every_float.sh given cases that must fail. A
# stand-in for every_float, built here with CXX, with a runtime library of its
# own and a copy of the system's loader, says what it is and ends as it is told;
# every_float.sh runs it with a scratch folder of verdicts. A pass must be
# kept and shown again for the very same bytes, under whatever names, and only
# for them: a change in the bytes of the program, of its runtime or of its
# loader gives a run in full. A run that fails or is killed keeps nothing, even
# one that printed the last line of a pass first (a report at exit) or ended
# with status 77, which is no skip here, nor one that ended with status 0 but
# reported mismatches, or fewer values than every finite float, or a line
# after that of a pass, nor does a verdict that a crash left empty or cut
# short, nor one that does not end with the last line of a pass. The verdicts
# are by default in the running user's own cache folder, and a folder or
# verdict that others may write in is refused, as are a relative folder and a
# verdict that is a symbolic link. A pass that another every_float.sh kept is
# not taken. The program that the stand-in vouches for, HINDED_PROGRAM, must be
# named, be the program by the account of a ninja build, built from the
# project's main.cpp and dialoog.cpp (the stand-in itself is not, though it
# waits for the program by an order-only edge, as every_float does), ask for
# the same loader and libraries, and link the very archives that the
# stand-in links, and define in none of its other objects what they define,
# but what the linker takes once (an inline function, the compiler's own).
set -u
cxx=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# Each variant of the stand-in and of its runtime differs from the other in
# one letter or number, which it prints, and so in bytes but not in size.
cat >"$work/stand_in.cpp" <<'EOF'
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifdef NUMBER // a static stand-in, with its runtime in its own bytes
extern "C" int stand_in_runtime() { return NUMBER; }
#else
extern "C" int stand_in_runtime();
#endif

int main()
{
    fclose(fopen(getenv("STAND_IN_RAN"), "w"));
    printf("stand-in %c, runtime %d\n", LETTER, stand_in_runtime());
    for (const char* lines = getenv("STAND_IN_LINES"); lines && *lines; lines++)
        printf("%94s\n", "a line of what every_float checked");
    fflush(stdout);
    const char* end = getenv("STAND_IN_END");
    // "pass, then ..." prints the last line of a pass before it ends as told,
    // as a program whose sanitizer reports a leak at its exit does.
    // "3 mismatches, status 0" reports mismatches but ends as a pass does.
    // STAND_IN_LAST, where set, is printed in place of the count.
    const char* last = getenv("STAND_IN_LAST");
    if (last)
        printf("%s\n", last);
    else
        printf("%s finite values checked, %d mismatches\n", getenv("STAND_IN_CHECKED"),
               strstr(end, "3 mismatches") ? 3 : strncmp(end, "pass", 4) != 0);
    fflush(stdout);
    if (strstr(end, "exit 77")) // the status by which ctest can skip a test
        return 77;
    if (strstr(end, "all killed")) // as ctest ends a test at its timeout
        kill(0, SIGKILL);
    if (strstr(end, "killed"))
        raise(SIGKILL);
    return strstr(end, "fail") != nullptr;
}
EOF
echo 'extern "C" int stand_in_runtime() { return NUMBER; }' >"$work/runtime.cpp"
mkdir "$work/runtime" "$work/loader" "$work/other" "$work/elsewhere"
build() {
    "$cxx" "$@" >>"$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }
}
for number in 1 2; do
    build -shared -fPIC -DNUMBER="$number" -o "$work/runtime-$number.so" "$work/runtime.cpp"
done
cp "$work/runtime-1.so" "$work/runtime/libstand_in.so"
build -o "$work/default" -DLETTER="'a'" "$work/stand_in.cpp" -L"$work/runtime" -lstand_in
system_loader=$(readelf -l "$work/default" | sed -n 's/.*\[Requesting program interpreter: \(.*\)\]$/\1/p')
cp -L "$system_loader" "$work/loader-1"
echo 'the loader changed' >"$work/section"
objcopy --add-section .note.stand_in="$work/section" "$work/loader-1" "$work/loader-2"
cp "$work/loader-1" "$work/loader/ld.so"
for letter in a b; do
    build -o "$work/stand-in-$letter" -DLETTER="'$letter'" "$work/stand_in.cpp" -L"$work/runtime" -lstand_in \
        -Wl,--dynamic-linker="$work/loader/ld.so"
done
for letter in a b; do
    build -static -o "$work/static-$letter" -DLETTER="'$letter'" -DNUMBER=1 "$work/stand_in.cpp"
done
for pair in stand-in-a:stand-in-b runtime-1.so:runtime-2.so static-a:static-b; do
    if [[ $(stat -c %s "$work/${pair%:*}") != $(stat -c %s "$work/${pair#*:}") ]]; then
        echo "FAIL: $pair differ in size, and so would not show that a change in bytes alone is seen"
        failed=1
    fi
done
program=$work/every_float
cp "$work/stand-in-a" "$program"
letter=a number=1

# A ninja build of the project in $work/project, as its CMake cache names it,
# that says what the stand-in and the programs that it vouches for link: the
# stand-in, its own object and the number format from an archive, waiting
# for the program (order-only, as every_float does); a program, its main.cpp
# and the dialogue's archive, with the same archive, or one of the number
# format compiled otherwise, or that, as an object of its own, beside the same
# archive, or an object with the same inline function and the
# compiler's reference to its exception personality as the archive's.
cat >"$work/inline.h" <<'EOF'
#include <string>
[[gnu::noinline]] inline std::string stand_in_twice(const std::string& s) { return s + s; }
EOF
printf '#include "inline.h"\nfloat stand_in_format(float value) { return value / 3; }\n%s\n' \
    'std::string stand_in_label() { return stand_in_twice("format"); }' >"$work/format.cpp"
printf '#include "inline.h"\nstd::string stand_in_helper() { return stand_in_twice("helper"); }\n' >"$work/helper.cpp"
echo 'int main() {}' >"$work/main.cpp"
echo 'int stand_in_dialogue() { return 1; }' >"$work/dialogue.cpp"
build -c -O2 -fPIC -o "$work/format.o" "$work/format.cpp"
build -c -O0 -ffast-math -fPIC -o "$work/format-fast.o" "$work/format.cpp"
build -c -O2 -fPIC -o "$work/helper.o" "$work/helper.cpp"
build -c -o "$work/main.o" "$work/main.cpp"
build -c -o "$work/check.o" "$work/main.cpp"
build -c -o "$work/dialogue.o" "$work/dialogue.cpp"
ar rcs "$work/libformat.a" "$work/format.o"
ar rcs "$work/libformat-fast.a" "$work/format-fast.o"
ar rcs "$work/libdialogue.a" "$work/dialogue.o"
echo "CMAKE_HOME_DIRECTORY:INTERNAL=$work/project" >"$work/CMakeCache.txt"
cat >"$work/build.ninja" <<'EOF'
rule compile
  command = false
rule archive
  command = false
rule link
  command = false
build main.o: compile project/main.cpp
build check.o: compile project/tests/every_float.cpp
build dialogue.o: compile project/dialoog.cpp
build libdialogue.a: archive dialogue.o
build every_float other/every_float static/every_float: link check.o | libformat.a || hinded
build hinded stand-in-a stand-in-b static-a hinded-loader: link main.o | libdialogue.a libformat.a
build hinded-fast: link main.o | libdialogue.a libformat-fast.a
build hinded-own: link main.o format-fast.o | libdialogue.a libformat.a
build hinded-inline: link main.o helper.o | libdialogue.a libformat.a
build hinded-none: link main.o | libdialogue.a
build hinded-undialogued: link main.o | libformat.a
build bare/every_float: link check.o
EOF
for name in hinded hinded-fast hinded-own hinded-inline hinded-none hinded-undialogued; do
    cp "$work/stand-in-a" "$work/$name"
done
# The same program, but for the loader that it asks for: the system's.
cp "$work/default" "$work/hinded-loader"

# replace FILE VARIANT: gives FILE the bytes of VARIANT, and keeps its name,
# inode and time of change.
replace() {
    touch -r "$1" "$work/time"
    cat "$2" >"$1"
    touch -r "$work/time" "$1"
}

# The count of a pass, every finite float: all 2^32 bit patterns but the 2^24
# whose exponent bits are all ones, the infinities and NaNs.
full=$(((1 << 32) - (1 << 24)))

# run EXPECTED NAME [VAR=VALUE...]: runs every_float.sh on $program, keeping
# its verdicts in $verdicts (or, where $verdicts is empty, where it keeps them
# by default, which $kept_in names), with the environment VAR=VALUE... The
# stand-in counts every finite float, unless STAND_IN_CHECKED says otherwise,
# and vouches for $vouched, unless HINDED_PROGRAM says otherwise.
# EXPECTED is:
#   ran: the stand-in ran, and passed, as did every_float.sh;
#   kept: every_float.sh passed, showing the stand-in's output, without running
#     it, and named the kept pass, with its date, in the file HINDED_KEPT_PASS;
#   failed: every_float.sh failed (and did not skip).
# The run has a session of its own, whose processes the stand-in may kill, and
# may write files of at most $file_limit blocks, if set, as ulimit -f counts.
file_limit=
script=$here/every_float.sh
vouched=$work/hinded
run() {
    local expected=$1 name=$2 status got
    shift 2
    rm -f "$work/ran" "$work/kept"
    # The braces take bash's own word of a kill, too.
    {
        setsid -w env TMPDIR="$work" LD_LIBRARY_PATH="$work/runtime" STAND_IN_RAN="$work/ran" STAND_IN_END=pass \
            STAND_IN_CHECKED="$full" HINDED_KEPT_PASS="$work/kept" HINDED_PROGRAM="$vouched" HINDED_BUILD="$work" "$@" \
            bash -c '[[ -z $0 ]] || ulimit -f "$0"; exec bash "$@"' "$file_limit" \
            "$script" "$program" ${verdicts:+"$verdicts"}
    } 2>&1 | cat >"$work/out"
    status=${PIPESTATUS[0]}
    if ((status != 0)); then
        got=failed
    elif [[ -f $work/ran ]]; then
        got=ran
    else
        got=kept
    fi
    if [[ $got != "$expected" ]]; then
        echo "FAIL: $name: the stand-in was $got, not $expected; the output:"
    elif [[ $got != failed ]] && ! grep -q -x "stand-in $letter, runtime $number" "$work/out"; then
        echo "FAIL: $name: the output does not show what the stand-in $letter with runtime $number prints:"
    elif ((status == 77)); then
        echo "FAIL: $name: a skip is no failure; the output:"
    elif [[ $got == kept ]] && ! kept_pass; then
        echo "FAIL: $name: the kept pass is not named, with its date, in $verdicts: $(cat "$work/kept" 2>&1); the output:"
    elif [[ $got != kept && -e $work/kept ]]; then
        echo "FAIL: $name: a pass that was not kept is named as one: $(cat "$work/kept"); the output:"
    else
        echo "ok: $name ($got)"
        return
    fi
    sed 's/^/    /' "$work/out"
    failed=1
}

# kept_pass: the file HINDED_KEPT_PASS names a verdict in $verdicts and its
# date, one since this test started.
start=$(date -u +%s)
kept_pass() {
    local named='^the pass kept on (.+) for these bytes, not run again \((.+)\)$' date
    [[ $(cat "$work/kept" 2>&1) =~ $named ]] &&
        [[ ${BASH_REMATCH[2]} == "${verdicts:-$kept_in}"/every_float-* && -f ${BASH_REMATCH[2]} ]] &&
        date=$(date -u -d "${BASH_REMATCH[1]}" +%s) && ((start <= date && date <= $(date -u +%s)))
}

verdicts=$work/verdicts
run ran 'the first run'
run kept 'the same bytes again'
run kept 'under CI=true, where a skip fails, a kept pass passes' CI=true
cp "$work/stand-in-a" "$work/other/every_float"
program=$work/other/every_float run kept 'the same bytes under another name'
cp "$work/runtime/libstand_in.so" "$work/elsewhere"
run kept 'the same runtime from another folder' LD_LIBRARY_PATH="$work/elsewhere"
replace "$program" "$work/stand-in-b"
letter=b
run ran 'the program changed, not its name, size or time'
run kept 'that pass, kept'
replace "$program" "$work/stand-in-a"
letter=a
run kept 'the first program again'
# An older every_float.sh, with other rules for a pass: its pass is its own.
mkdir "$work/older"
sed 's/^set -euo pipefail$/set -eu/' "$script" >"$work/older/every_float.sh"
cmp -s "$script" "$work/older/every_float.sh" && { echo "FAIL: the older every_float.sh is not another"; failed=1; }
script=$work/older/every_float.sh run ran 'another every_float.sh, on the same bytes'
run kept 'this every_float.sh again'
# What the program links, by the build's account, with the stand-in's bytes.
run kept 'a program that links the same archive' HINDED_PROGRAM="$work/hinded"
run failed 'a program that links the number format compiled otherwise' HINDED_PROGRAM="$work/hinded-fast"
grep -q 'libformat.a' "$work/out" || { echo "FAIL: the archive that the program does not link is not named"; failed=1; }
run failed 'a program with a number format of its own beside the archive' HINDED_PROGRAM="$work/hinded-own"
grep -q 'stand_in_format' "$work/out" || { echo "FAIL: what the program defines twice is not named"; failed=1; }
run failed 'a program that links none of the archives' HINDED_PROGRAM="$work/hinded-none"
run kept 'a program whose other object defines the same inline function and personality reference' \
    HINDED_PROGRAM="$work/hinded-inline"
run failed 'a program that asks for another loader, the same libraries' HINDED_PROGRAM="$work/hinded-loader"
grep -q "$work/loader/ld.so" "$work/out" || { echo "FAIL: the loader that the programs differ in is not named"; failed=1; }
run failed 'the stand-in itself, which waits for the program, as the program it vouches for' HINDED_PROGRAM="$program"
grep -q "$work/project/main.cpp" "$work/out" || { echo "FAIL: the program's main.cpp is not named"; failed=1; }
run failed 'a program built without the dialogue' HINDED_PROGRAM="$work/hinded-undialogued"
grep -q "$work/project/dialoog.cpp" "$work/out" || { echo "FAIL: the program's dialoog.cpp is not named"; failed=1; }
cp "$work/stand-in-a" "$work/elsewhere/hinded"
run failed 'a program that the build does not build' HINDED_PROGRAM="$work/elsewhere/hinded"
mkdir "$work/bare"
cp "$work/stand-in-a" "$work/bare/every_float"
program=$work/bare/every_float run failed 'a stand-in that links none of the archives'
grep -q "links none of the program's parts" "$work/out" || { echo "FAIL: that the stand-in links none of the parts is not said"; failed=1; }
run failed 'no HINDED_PROGRAM' HINDED_PROGRAM=
grep -q 'HINDED_PROGRAM is not set' "$work/out" || { echo "FAIL: the unset HINDED_PROGRAM is not named"; failed=1; }
run failed 'no HINDED_BUILD' HINDED_BUILD=
run failed 'a HINDED_BUILD that is no ninja build' HINDED_BUILD="$work/elsewhere"
grep -q 'is no ninja build' "$work/out" || { echo "FAIL: the HINDED_BUILD that is no ninja build is not named"; failed=1; }
replace "$work/runtime/libstand_in.so" "$work/runtime-2.so"
number=2
run ran 'the runtime changed, not its name, size or time'
replace "$work/runtime/libstand_in.so" "$work/runtime-1.so"
number=1
replace "$work/loader/ld.so" "$work/loader-2"
run ran 'the loader changed'
run kept 'that pass, kept'
# The C runtime and each other library of the system that the loader finds for
# the stand-in, copied to a folder before the system's and changed there.
mkdir "$work/libraries"
mapfile -t libraries < <(ldd "$program" | awk '$2 == "=>" && $1 !~ "^/" && $3 ~ "^/" && $1 != "libstand_in.so" { print $1 " " $3 }')
for library in "${libraries[@]}"; do
    cp -L "${library#* }" "$work/libraries/${library%% *}"
done
path=$work/runtime:$work/libraries
run kept 'the libraries of the system copied' LD_LIBRARY_PATH="$path"
for library in "${libraries[@]}"; do
    library=$work/libraries/${library%% *}
    cp "$library" "$work/library"
    objcopy --add-section .note.stand_in="$work/section" "$work/library" "$library"
    run ran "${library##*/} changed" LD_LIBRARY_PATH="$path"
    replace "$library" "$work/library"
done
((${#libraries[@]} > 0)) || { echo "FAIL: the loader finds no library of the system for the stand-in"; failed=1; }

# Runs that keep nothing, each with a folder of its own: the run after them
# runs in full.
for end in fail killed 'all killed' 'pass, then fail' 'pass, then killed' 'pass, then exit 77' '3 mismatches, status 0'; do
    verdicts=$work/after-$end
    run failed "the stand-in: $end" STAND_IN_END="$end"
    run ran "after the stand-in: $end"
done
# Runs that end with status 0, but whose last line is no pass: each
# STAND_IN_LAST (printf's %b) is printed in place of the count.
while IFS='|' read -r what last; do
    verdicts=$work/last-$what
    run failed "the stand-in, with status 0: $what" STAND_IN_LAST="$(printf '%b' "$last")"
    run ran "after the stand-in, with status 0: $what"
done <<EOF
1 value, 10 mismatches|1 finite values checked, 10 mismatches
every float, 10 mismatches|$full finite values checked, 10 mismatches
the pass, then another line|$full finite values checked, 0 mismatches\na line after it
the pass, not last|$full finite values checked, 0 mismatches\n$full finite values checked, 1 mismatches
the pass, with more after it|$full finite values checked, 0 mismatches, and 1 more
the pass, with more before it|1$full finite values checked, 0 mismatches
EOF
# A checker that counts fewer values, or more, than every finite float.
for checked in 1 2097152 $((full - 1)) $((full + 1)) $((1 << 32)); do
    verdicts=$work/checked-$checked
    run failed "the stand-in, with status 0: $checked values checked, 0 mismatches" STAND_IN_CHECKED="$checked"
done
verdicts=$work/damaged
run ran 'a pass to damage'
for size in 0 9 header; do
    verdict=$(find "$verdicts" -type f)
    [[ $size == header ]] && size=$(head -n 1 "$verdict" | wc -c)
    truncate -s "$size" "$verdict"
    run ran "its verdict cut to $size bytes, as a crash can leave it"
done
# Verdicts written in place of a pass, under its date and with what the
# stand-in printed: one that ends with the last line of a pass, every_float's
# count of the values that it checked, at least one, and "0 mismatches", is
# kept; one that ends otherwise is no pass, and the run on it runs in full.
verdicts=$work/endings
run ran 'a pass to write others in its place'
while IFS='|' read -r expected what end; do
    verdict=$(find "$verdicts" -type f)
    printf '%s\nstand-in a, runtime 1\n%b\n' "$(head -n 1 "$verdict")" "$end" >"$verdict"
    run "$expected" "a verdict that ends with $what"
done <<EOF
kept|the last line of a pass, every finite float checked|$full finite values checked, 0 mismatches
ran|1 value checked|1 finite values checked, 0 mismatches
ran|2^21 values checked|2097152 finite values checked, 0 mismatches
ran|one value fewer|$((full - 1)) finite values checked, 0 mismatches
ran|every bit pattern counted|$((1 << 32)) finite values checked, 0 mismatches
ran|10 mismatches|$full finite values checked, 10 mismatches
ran|a mismatch|$full finite values checked, 1 mismatches
ran|0 values checked|0 finite values checked, 0 mismatches
ran|a count that every_float does not print|0$full finite values checked, 0 mismatches
ran|no count|finite values checked, 0 mismatches
ran|no count of mismatches|$full finite values checked
ran|text after the line|$full finite values checked, 0 mismatches, and more
ran|text before the line|not $full finite values checked, 0 mismatches
ran|a line after the line|$full finite values checked, 0 mismatches\na line after it
ran|the line, then a mismatch|$full finite values checked, 0 mismatches\n$full finite values checked, 1 mismatches
EOF
# A verdict whose write is cut short, here by a limit on the size of files
# between the size of the stand-in's output and that of its verdict.
verdicts=$work/cut-short
file_limit=1
run failed 'the verdict cut short as it is written' STAND_IN_LINES=0123456789
file_limit=
[[ -z $(find "$verdicts" -type f) ]] || { echo "FAIL: the run whose verdict was cut short left $(find "$verdicts" -type f)"; failed=1; }
run ran 'after the verdict cut short' STAND_IN_LINES=0123456789
# Two runs that write their verdicts at once, the first held before it moves
# its own into place until the second has written and moved its: each
# passes, and the verdict they leave is whole.
verdicts=$work/together
mkdir "$work/held"
mkfifo "$work/at-mv" "$work/go"
printf '#!/bin/sh\necho >"%s"\ncat "%s" >/dev/null\nexec "%s" "$@"\n' "$work/at-mv" "$work/go" "$(command -v mv)" >"$work/held/mv"
chmod +x "$work/held/mv"
setsid -w env TMPDIR="$work" LD_LIBRARY_PATH="$work/runtime" STAND_IN_RAN="$work/ran-held" STAND_IN_END=pass STAND_IN_CHECKED="$full" \
    PATH="$work/held:$PATH" HINDED_PROGRAM="$vouched" HINDED_BUILD="$work" bash "$script" "$program" "$verdicts" >"$work/held.out" 2>&1 &
held=$!
if timeout 60 cat "$work/at-mv" >/dev/null; then
    run ran 'a second run while the first is about to move its verdict'
    echo >"$work/go"
else
    echo "FAIL: the first of two runs at once moved no verdict into place"
    failed=1
fi
wait "$held" || { echo "FAIL: the first of two runs at once failed:"; sed 's/^/    /' "$work/held.out"; failed=1; }
run kept 'the verdict of two runs at once, whole'
verdicts=$work/not-found
run failed 'the runtime not found' LD_LIBRARY_PATH=
grep -q 'libstand_in.so => not found' "$work/out" || { echo "FAIL: the runtime that was not found is not named"; failed=1; }
[[ ! -e $verdicts ]] || { echo "FAIL: the run without its runtime left $(ls "$verdicts")"; failed=1; }

# A static program, as every_float is linked where the program is: its own
# bytes are all that is run.
verdicts=$work/static
program=$work/static/every_float
vouched=$work/static-a
mkdir "$verdicts"
cp "$work/static-a" "$program"
run ran 'a static program'
run kept 'a static program, kept'
replace "$program" "$work/static-b"
letter=b
run ran 'the static program changed, not its name, size or time'
# The program whose printing code the check vouches for, linked as the
# check is, or otherwise.
run kept 'the static program, as static as the program it vouches for' HINDED_PROGRAM="$work/static-a"
run failed 'the static program, for a dynamic one' HINDED_PROGRAM="$work/stand-in-a"
run failed 'the static program, for one that is not there' HINDED_PROGRAM="$work/no-such-program"
program=$work/every_float
vouched=$work/hinded
letter=a
run ran 'the dynamic program, with the same libraries as the program it vouches for' HINDED_PROGRAM="$work/stand-in-b"
run failed 'the dynamic program, for a static one' HINDED_PROGRAM="$work/static-a"

# A folder of verdicts, or a verdict, that others may write in: no pass is
# taken from it or written in it.
verdicts=$work/shared
run ran 'a pass in a folder that is to be shared'
for mode in g+w o+w 1777; do
    chmod "$mode" "$verdicts"
    run failed "its folder, chmod $mode"
    chmod 755 "$verdicts"
done
verdict=$(find "$verdicts" -type f)
chmod g+w "$verdict"
run failed 'its verdict, chmod g+w'
chmod 644 "$verdict"
run kept "its folder and its verdict, the user's alone again"
mkdir -m 777 "$work/open"
verdicts=$work/open
run failed 'a new folder that others may write in'
[[ -z $(ls -A "$verdicts") ]] || { echo "FAIL: a pass was written where others may write: $(ls "$verdicts")"; failed=1; }
# A relative folder, which would be taken from wherever the test runs, and a
# verdict that is a symbolic link to one elsewhere.
cd "$work" || exit 1
verdicts=relative-verdicts
run failed 'a relative folder of verdicts'
cd - >/dev/null || exit 1
[[ ! -e $work/relative-verdicts ]] || { echo "FAIL: a relative folder of verdicts was written"; failed=1; }
verdicts=$work/linked
mkdir "$verdicts"
ln -s "$(find "$work/shared" -type f)" "$verdicts"
run failed 'a verdict that is a symbolic link to a pass'
# Under a umask that lets others write, what is written is still no one else's to write in.
verdicts=$work/umask
umask 000
run ran 'under umask 000'
umask 022
[[ -z $(find "$verdicts" -perm /022) ]] || { echo "FAIL: under umask 000, others may write in $(find "$verdicts" -perm /022)"; failed=1; }
run kept 'that pass, kept'

# By default, the verdicts are in the running user's own cache folder.
verdicts=
kept_in=$work/home/.cache/hinded/verdicts
run ran 'by default, in ~/.cache' HOME="$work/home" XDG_CACHE_HOME=
run kept 'that pass, kept' HOME="$work/home" XDG_CACHE_HOME=
cd "$work" || exit 1
run kept 'XDG_CACHE_HOME no absolute path: ~/.cache' HOME="$work/home" XDG_CACHE_HOME=relative
cd - >/dev/null || exit 1
[[ ! -e $work/relative ]] || { echo "FAIL: a relative XDG_CACHE_HOME was taken"; failed=1; }
kept_in=$work/cache/hinded/verdicts
run ran 'by default, in $XDG_CACHE_HOME' HOME="$work/home" XDG_CACHE_HOME="$work/cache"
run kept 'that pass, kept' HOME="$work/home" XDG_CACHE_HOME="$work/cache"
run failed 'no absolute HOME and no XDG_CACHE_HOME' HOME= XDG_CACHE_HOME=
run failed 'a relative HOME and no XDG_CACHE_HOME' HOME=home XDG_CACHE_HOME=
# A default that others may write in, as a cache folder shared among users would be.
mkdir -p "$work/shared-home/.cache/hinded/verdicts"
chmod 777 "$work/shared-home/.cache/hinded/verdicts"
cp "$(find "$work/home/.cache/hinded/verdicts" -type f)" "$work/shared-home/.cache/hinded/verdicts"
kept_in=$work/shared-home/.cache/hinded/verdicts
run failed 'by default, a cache folder that others may write in' HOME="$work/shared-home" XDG_CACHE_HOME=

((failed == 0)) && echo "every_float.sh keeps a pass for its bytes alone, and nothing else"
exit $failed
