#!/usr/bin/env bash
# fuzz_finds_planted_faults.sh SOURCE-DIR WORK-DIR FUZZER PROCESSES TREE CTEST CMAKE CMAKE-ARGS...
# The fuzz test's check is strong enough to see a fault in any of the
# program's parts, and its fuzzing strong enough to reach the input that shows
# it. For each fault below, the project is copied from SOURCE-DIR into WORK-DIR
# with the one change made in the copy of the part's real source file (a change
# whose text the source no longer holds, exactly once, fails), configured with
# CMAKE and CMAKE-ARGS (the build tree's own compiler and settings), and its
# fuzz target built as the project builds it. That fuzzer, run with the fuzz
# test's options as CTEST has them in the build tree TREE (its input length
# and dictionary among them, its time and fuzzers as a number of runs, one
# fuzzer for each fault), but from
# plain grades only, not from the fuzz test's seeds, must end on a report
# that differs from the one that
# the grades give, not on a sanitizer's finding or a timeout; and the input
# that it found must pass FUZZER, the fuzz target built from the real sources,
# so that the fault, and nothing else of the copy, is what was found. The
# seeds hold inputs that show most of these faults at once; from the plain
# grades, the fuzzer itself has to make the Ctrl-Z, the equal grades, the
# millions and the variable's value that show them. The grades are also given
# with 66000 spaces after the first, so that a read of the whole buffer (the
# read size that the fuzz target takes from the input) ends among them: a
# fault that only such a read shows is found only where the fuzz target reads
# that much and the options let inputs be that long. PROCESSES faults are tried
# side by side, as the fuzz test runs that many fuzzers. The faults in the
# number format would pass unseen if the check's reference wrote its reals
# with the program's own format; those in the deviations and the black sheep,
# if it stopped after the mean; the last line's end, if it compared only a
# prefix.
set -u
source=$1 work=$2 fuzzer=$3 processes=$4 tree=$5 ctest=$6 cmake=$7
shift 7
configure=("$@")
failed=0

# The fuzz test's flags, from its command as ctest runs it: all but the number
# of fuzzers and its time, and none of its folders of inputs. Its time and
# fuzzers are given here as a number of runs, so that the machine's load, or
# this test's own builds beside its fuzzers, cannot decide whether a fault is
# found: as many runs as all its fuzzers make in its time (the fuzzers share
# their finds), at a rate below what each of its two fuzzers made on two
# cores with the sanitize suite's other tests beside them, 2967 and 3061 runs
# a second (average_exec_per_sec in their final stats): what is found here
# within those runs, the fuzz test makes as many runs to find.
rate=2500
command=$("$ctest" --test-dir "$tree" --show-only=json-v1 -R '^fuzz_dialogue$') || exit 1
options=()
while IFS= read -r option; do
    options+=("$option")
done < <(python3 -c '
import json, sys
for test in json.load(sys.stdin)["tests"]:
    for word in test["command"][1:]:
        if word.startswith("-"):
            print(word)' <<<"$command")
seconds=0 jobs=1
for option in "${options[@]}"; do
    case $option in
    -max_total_time=*) seconds=${option#*=} ;;
    -jobs=*) jobs=${option#*=} ;;
    esac
done
for option in "${!options[@]}"; do
    case ${options[option]} in
    -max_total_time=* | -jobs=* | -workers=*) unset 'options[option]' ;;
    esac
done
options=("${options[@]}")
if ! [[ $seconds =~ ^[0-9]+$ && $jobs =~ ^[0-9]+$ ]] || ((seconds == 0 || jobs == 0)); then
    echo "FAIL: ctest has no fuzz_dialogue test in $tree with a time and a number of fuzzers: ${options[*]}"
    exit 1
fi
runs=$((seconds * jobs * rate))
echo "fuzzing with the fuzz test's options: ${options[*]}"
echo "and its $seconds s of $jobs fuzzers as $runs runs ($rate a second each), for each fault"

# fault NAME FILE FROM TO: the fault NAME is FILE's text FROM written as TO.
names=()
declare -A files froms tos
fault() {
    names+=("$1")
    files[$1]=$2 froms[$1]=$3 tos[$1]=$4
}
fault mean_in_5_digits dialoog.cpp \
    '    out << "Keskmine = " << keskmine << std::endl;' \
    $'    out.precision(5);\n    out << "Keskmine = " << keskmine << std::endl;\n    out.precision(6);'
fault deviation_sign_reversed dialoog.cpp \
    'static_cast<double>(hinded[j - 1]) - keskmine' \
    'keskmine - static_cast<double>(hinded[j - 1])'
fault deviation_in_float dialoog.cpp \
    'static_cast<float>(static_cast<double>(hinded[j - 1]) - keskmine)' \
    'static_cast<float>(hinded[j - 1]) - keskmine'
fault black_sheep_one_space dialoog.cpp \
    'out << j << "  ";' \
    'out << j << " ";'
fault black_sheep_when_all_equal dialoog.cpp \
    'if (max_erinevus > 0)' \
    'if (max_erinevus >= 0)'
fault last_line_unended dialoog.cpp \
    $'\n        out << std::endl;' \
    ''
fault grade_reset_before_each_read dialoog.cpp \
    $'\n        in >> hinne;' \
    $'\n        hinne = 0;\n        in >> hinne;'
fault ctrl_z_ends_one_read text_mode_input.cpp \
    $'            n = z - buffer_;\n            ended_ = true;' \
    '            n = z - buffer_;'
fault exponent_digits_from_2 number_format.cpp \
    "setting[0] <= '2'" \
    "setting[0] < '2'"
fault exponent_digits_for_0 number_format.cpp \
    "setting[0] >= '0'" \
    "setting[0] > '0'"
fault exponent_sign_counted number_format.cpp \
    's.size() - (e + 2)' \
    's.size() - (e + 1)'
fault exponent_zeros_before_sign number_format.cpp \
    's.insert(e + 2, ' \
    's.insert(e + 1, '
fault ctrl_z_sought_in_8_kib text_mode_input.cpp \
    'std::memchr(buffer_, ctrl_z, static_cast<std::size_t>(n))' \
    'std::memchr(buffer_, ctrl_z, std::min<std::size_t>(static_cast<std::size_t>(n), 8192))'
fault ctrl_z_unsought_in_a_full_buffer text_mode_input.cpp \
    '    if (n > 0) {' \
    '    if (n > 0 && static_cast<std::size_t>(n) < buffer_size) {'

# plant NAME COPY: makes the fault NAME in the project copied to COPY.
plant() {
    local file=$2/${files[$1]} from=${froms[$1]} text rest
    text=$(cat "$file" && echo .) || return 1 # the dot keeps the file's last line ends
    text=${text%.}
    rest=${text#*"$from"}
    if [[ $rest == "$text" ]]; then
        echo "FAIL: $1: ${files[$1]} no longer has the text to change:"
        printf '%s\n' "$from" | sed 's/^/    /'
        return 1
    fi
    if [[ $rest == *"$from"* ]]; then
        echo "FAIL: $1: ${files[$1]} has the text to change more than once:"
        printf '%s\n' "$from" | sed 's/^/    /'
        return 1
    fi
    printf '%s' "${text%%"$from"*}${tos[$1]}$rest" >"$file"
}

# try NAME: the fault NAME planted, built and fuzzed in $work/NAME; its verdict
# goes to the file verdict there, the lines to show to the file log.
try() {
    local name=$1 dir=$work/$1 status crash
    rm -rf "$dir"
    mkdir -p "$dir/source" "$dir/corpus"
    exec >"$dir/log" 2>&1
    # The project as it is, but for its build trees and version control.
    tar -C "$source" --exclude-vcs --exclude-tag-all=CMakeCache.txt -cf - . | tar -C "$dir/source" -xf - &&
        plant "$name" "$dir/source" || { echo failed >"$dir/verdict"; return; }
    if ! "$cmake" -S "$dir/source" -B "$dir/build" "${configure[@]}" >"$dir/build.log" 2>&1 ||
        ! "$cmake" --build "$dir/build" --target fuzz_dialogue >>"$dir/build.log" 2>&1; then
        echo "FAIL: $name: the fuzz target with the fault does not build:"
        sed 's/^/    /' "$dir/build.log"
        echo failed >"$dir/verdict"
        return
    fi
    local planted
    planted=$(find "$dir/build" -type f -name fuzz_dialogue -perm -u+x)
    # No variable set (255), each read the whole buffer (0xFFFF), the grades;
    # the same with 16000 spaces before the last, for the faults that only an
    # input past a read's first few KiB shows; and with 66000 after the first,
    # so that the first read fills the buffer with the first grade and spaces.
    printf '\377\377\377%s\n' '8 9 8 10 4' >"$dir/corpus/grades"
    printf '\377\377\377%s%16000s%s\n' '8 9 8 10' '' ' 4' >"$dir/corpus/grades_far_apart"
    printf '\377\377\377%s%66000s%s\n' '8' '' ' 9 8 10 4' >"$dir/corpus/grades_past_a_buffer"
    local start=$EPOCHREALTIME
    (cd "$dir" && "$planted" "${options[@]}" -runs="$runs" -artifact_prefix="$dir/" corpus >fuzz.log 2>&1)
    status=$?
    local took
    took=$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", b - a }')
    crash=$(find "$dir" -maxdepth 1 -name 'crash-*' | head -n 1)
    if ((status == 0)); then
        echo "FAIL: $name: not found in $runs runs, in $took s; the fuzzer's last lines:"
        tail -n 5 "$dir/fuzz.log" | sed 's/^/    /'
    elif [[ -z $crash ]] || ! grep -q '^but the grades give:$' "$dir/fuzz.log"; then
        echo "FAIL: $name: the fuzzer ended with $status, but not on a report that the grades do not give:"
        tail -n 30 "$dir/fuzz.log" | sed 's/^/    /'
    elif ! "$fuzzer" "$crash" >"$dir/real.log" 2>&1; then
        echo "FAIL: $name: the input found fails the fuzz target of the real sources too:"
        sed 's/^/    /' "$dir/real.log"
    else
        echo "$name: found after $(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/fuzz.log") inputs, in $took s"
        echo found >"$dir/verdict"
        return
    fi
    echo failed >"$dir/verdict"
}

running=0
for name in "${names[@]}"; do
    if ((running >= processes)); then
        wait -n
        running=$((running - 1))
    fi
    try "$name" &
    running=$((running + 1))
done
wait
for name in "${names[@]}"; do
    cat "$work/$name/log"
    [[ $(cat "$work/$name/verdict" 2>/dev/null) == found ]] || failed=1
done
exit $failed
