#!/usr/bin/env bash
# 100 MB on standard input: white space before the grades, and one number of
# 100 MB of digits. The report must be right, and the peak memory within 1 MiB of
# a five-grade run's. Arguments: see common.sh; needs /usr/bin/time.
# shellcheck source=tests/common.sh
source "$(dirname "$0")/common.sh"

[[ -x /usr/bin/time ]] || skip "/usr/bin/time is missing (Debian's package time)"

size=100000000
report_54321="${prompts}Keskmine = 3\n1.\t5\t2\n2.\t4\t1\n3.\t3\t0\n4.\t2\t-1\n5.\t1\t-2\nMax erinevus = 2\nMustad lambad on 1  5  \n"
report_max="${prompts}Keskmine = 2.14748e+009\n1.\t2147483647\t-1\n2.\t2147483647\t-1\n3.\t2147483647\t-1\n4.\t2147483647\t-1\n5.\t2147483647\t-1\nMax erinevus = 1\nMustad lambad on 1  2  3  4  5  \n"

five() { printf '5 4 3 2 1\n'; }
blanks() {
    head -c "$size" /dev/zero | tr '\0' ' '
    five
}
digits() { head -c "$size" /dev/zero | tr '\0' 7; }

# peak INPUT: runs the program on what the function INPUT writes; its peak memory
# in KiB goes to $work/INPUT.kib, its output to $work/INPUT.out.
peak() {
    "$1" | /usr/bin/time -f %M -o "$work/$1.kib" "${prog[@]}" >"$work/$1.out"
    check "$1: exit status" $?
}

peak five
peak blanks
peak digits

expected "$report_54321" >"$work/expected_54321"
expected "$report_max" >"$work/expected_max"
same_bytes 'five grades' "$work/expected_54321" "$work/five.out"
same_bytes '100 MB of white space, then the grades' "$work/expected_54321" "$work/blanks.out"
same_bytes 'one number of 100 MB of digits' "$work/expected_max" "$work/digits.out"

base=$(<"$work/five.kib")
for name in blanks digits; do
    kib=$(<"$work/$name.kib")
    # An empty figure would count as 0 and pass.
    [[ $base =~ ^[0-9]+$ && $kib =~ ^[0-9]+$ ]] && ((kib <= base + 1024))
    check "$name: peak memory $kib KiB, five grades $base KiB" $? "more than 1 MiB above a five-grade run"
done

finish
