#!/usr/bin/env bash
# Whole dialogues: the bytes given on standard input and the exact bytes expected
# on standard output, the prompts included. Arguments: see common.sh.
source "$(dirname "$0")/common.sh"

# transcript NAME INPUT REPORT [VAR=VALUE...]: INPUT and REPORT in printf's %b
# form; REPORT is what follows the five prompts.
transcript() {
    local name=$1 input=$2 report=$3
    shift 3
    printf '%b' "$input" >"$work/in"
    expected "$prompts$report" >"$work/expected"
    env "$@" "${prog[@]}" <"$work/in" >"$work/out"
    check "$name: exit status" $?
    same_bytes "$name" "$work/expected" "$work/out"
}

transcript 'two outliers, at both ends' '5\n4\n3\n2\n1\n' \
'Keskmine = 3\n1.\t5\t2\n2.\t4\t1\n3.\t3\t0\n4.\t2\t-1\n5.\t1\t-2\nMax erinevus = 2\nMustad lambad on 1  5  \n'

transcript 'tenths that single precision keeps short' '8\n9\n8\n10\n4\n' \
'Keskmine = 7.8\n1.\t8\t0.2\n2.\t9\t1.2\n3.\t8\t0.2\n4.\t10\t2.2\n5.\t4\t-3.8\nMax erinevus = 3.8\nMustad lambad on 5  \n'

transcript 'single precision mean below 100.2' '100\n100\n100\n100\n101\n' \
'Keskmine = 100.2\n1.\t100\t-0.199997\n2.\t100\t-0.199997\n3.\t100\t-0.199997\n4.\t100\t-0.199997\n5.\t101\t0.800003\nMax erinevus = 0.800003\nMustad lambad on 5  \n'

transcript 'equal grades: no outlier line' '7\n7\n7\n7\n7\n' \
'Keskmine = 7\n1.\t7\t0\n2.\t7\t0\n3.\t7\t0\n4.\t7\t0\n5.\t7\t0\nMax erinevus = 0\n'

transcript 'four outliers tie' '1\n1\n3\n3\n2\n' \
'Keskmine = 2\n1.\t1\t-1\n2.\t1\t-1\n3.\t3\t1\n4.\t3\t1\n5.\t2\t0\nMax erinevus = 1\nMustad lambad on 1  2  3  4  \n'

transcript 'negative grades' '-3\n0\n2\n5\n10\n' \
'Keskmine = 2.8\n1.\t-3\t-5.8\n2.\t0\t-2.8\n3.\t2\t-0.8\n4.\t5\t2.2\n5.\t10\t7.2\nMax erinevus = 7.2\nMustad lambad on 5  \n'

transcript 'a million: scientific reals, plain integers' '1000000\n1000000\n1000000\n1000000\n1000000\n' \
'Keskmine = 1e+006\n1.\t1000000\t0\n2.\t1000000\t0\n3.\t1000000\t0\n4.\t1000000\t0\n5.\t1000000\t0\nMax erinevus = 0\n'

transcript 'millions: signed scientific deviations' '1000000\n2000000\n3000000\n4000000\n7000000\n' \
'Keskmine = 3.4e+006\n1.\t1000000\t-2.4e+006\n2.\t2000000\t-1.4e+006\n3.\t3000000\t-400000\n4.\t4000000\t600000\n5.\t7000000\t3.6e+006\nMax erinevus = 3.6e+006\nMustad lambad on 5  \n'

transcript 'a tie at the sixth digit rounds to even' '1000005 1000005 1000005 1000005 1000005\n' \
'Keskmine = 1e+006\n1.\t1000005\t0\n2.\t1000005\t0\n3.\t1000005\t0\n4.\t1000005\t0\n5.\t1000005\t0\nMax erinevus = 0\n'

transcript 'the difference is taken in double precision' '16777217\n16777217\n16777217\n16777217\n16777217\n' \
'Keskmine = 1.67772e+007\n1.\t16777217\t1\n2.\t16777217\t1\n3.\t16777217\t1\n4.\t16777217\t1\n5.\t16777217\t1\nMax erinevus = 1\nMustad lambad on 1  2  3  4  5  \n'

transcript 'PRINTF_EXPONENT_DIGITS=2 shortens the exponent' '1000000\n2000000\n3000000\n4000000\n7000000\n' \
'Keskmine = 3.4e+06\n1.\t1000000\t-2.4e+06\n2.\t2000000\t-1.4e+06\n3.\t3000000\t-400000\n4.\t4000000\t600000\n5.\t7000000\t3.6e+06\nMax erinevus = 3.6e+06\nMustad lambad on 5  \n' \
PRINTF_EXPONENT_DIGITS=2

transcript 'PRINTF_EXPONENT_DIGITS=3 keeps three digits' '1000000\n1000000\n1000000\n1000000\n1000000\n' \
'Keskmine = 1e+006\n1.\t1000000\t0\n2.\t1000000\t0\n3.\t1000000\t0\n4.\t1000000\t0\n5.\t1000000\t0\nMax erinevus = 0\n' \
PRINTF_EXPONENT_DIGITS=3

# Near 2^24 floats are 2 apart: the two absolute deviations print alike, and differ
# by one step. Only the larger is an outlier; a tolerance would list both.
transcript 'deviations one float step apart: only the larger is listed' '16777218 -16777216 0 0 0\n' \
'Keskmine = 0.4\n1.\t16777218\t1.67772e+007\n2.\t-16777216\t-1.67772e+007\n3.\t0\t-0.4\n4.\t0\t-0.4\n5.\t0\t-0.4\nMax erinevus = 1.67772e+007\nMustad lambad on 1  \n'

# Input rules.
transcript 'one line, any white space, no final line end' ' \t5 4\t3\r\n\v2\f\f1' \
'Keskmine = 3\n1.\t5\t2\n2.\t4\t1\n3.\t3\t0\n4.\t2\t-1\n5.\t1\t-2\nMax erinevus = 2\nMustad lambad on 1  5  \n'

transcript 'signs and leading zeros; a lone sign fails' '+5 -0 007 +-3 9\n' \
'Keskmine = 2.4\n1.\t5\t2.6\n2.\t0\t-2.4\n3.\t7\t4.6\n4.\t0\t-2.4\n5.\t0\t-2.4\nMax erinevus = 4.6\nMustad lambad on 3  \n'

transcript 'a letter stores 0 and fails every later read' 'x\n1\n2\n3\n4\n' \
'Keskmine = 0\n1.\t0\t0\n2.\t0\t0\n3.\t0\t0\n4.\t0\t0\n5.\t0\t0\nMax erinevus = 0\n'

transcript 'a decimal fraction: the point fails the second read' '7.5\n1\n2\n3\n4\n' \
'Keskmine = 1.4\n1.\t7\t5.6\n2.\t0\t-1.4\n3.\t0\t-1.4\n4.\t0\t-1.4\n5.\t0\t-1.4\nMax erinevus = 5.6\nMustad lambad on 1  \n'

transcript 'a letter after good grades' '9 8 z 7 6\n' \
'Keskmine = 3.4\n1.\t9\t5.6\n2.\t8\t4.6\n3.\t0\t-3.4\n4.\t0\t-3.4\n5.\t0\t-3.4\nMax erinevus = 5.6\nMustad lambad on 1  \n'

transcript 'the end of input repeats the last grade' '6\n8\n' \
'Keskmine = 7.6\n1.\t6\t-1.6\n2.\t8\t0.4\n3.\t8\t0.4\n4.\t8\t0.4\n5.\t8\t0.4\nMax erinevus = 1.6\nMustad lambad on 1  \n'

transcript 'above the 32-bit range: the upper bound, and the input fails' '3000000000\n1\n2\n3\n4\n' \
'Keskmine = 2.14748e+009\n1.\t2147483647\t-1\n2.\t2147483647\t-1\n3.\t2147483647\t-1\n4.\t2147483647\t-1\n5.\t2147483647\t-1\nMax erinevus = 1\nMustad lambad on 1  2  3  4  5  \n'

transcript 'below the 32-bit range: the lower bound' '-99999999999\n1\n' \
'Keskmine = -2.14748e+009\n1.\t-2147483648\t0\n2.\t-2147483648\t0\n3.\t-2147483648\t0\n4.\t-2147483648\t0\n5.\t-2147483648\t0\nMax erinevus = 0\n'

transcript 'a Ctrl-Z ends the input, as in Windows text mode' '5 4\x1a 3 2 1\n' \
'Keskmine = 4.2\n1.\t5\t0.8\n2.\t4\t-0.2\n3.\t4\t-0.2\n4.\t4\t-0.2\n5.\t4\t-0.2\nMax erinevus = 0.8\nMustad lambad on 1  \n'

# Where a bare reading would leave the result undefined.
transcript 'no input at all: five grades of 0' '' \
'Keskmine = 0\n1.\t0\t0\n2.\t0\t0\n3.\t0\t0\n4.\t0\t0\n5.\t0\t0\nMax erinevus = 0\n'

transcript 'only white space: five grades of 0' ' \n\t\n' \
'Keskmine = 0\n1.\t0\t0\n2.\t0\t0\n3.\t0\t0\n4.\t0\t0\n5.\t0\t0\nMax erinevus = 0\n'

transcript 'a sum past 32 bits gives the true mean' '2147483647 2147483647 2147483647 2147483647 -1\n' \
'Keskmine = 1.71799e+009\n1.\t2147483647\t4.29497e+008\n2.\t2147483647\t4.29497e+008\n3.\t2147483647\t4.29497e+008\n4.\t2147483647\t4.29497e+008\n5.\t-1\t-1.71799e+009\nMax erinevus = 1.71799e+009\nMustad lambad on 5  \n'

transcript 'both bounds in one sum' '-2147483648 -2147483647 2147483647 2147483647 2147483647\n' \
'Keskmine = 4.29497e+008\n1.\t-2147483648\t-2.57698e+009\n2.\t-2147483647\t-2.57698e+009\n3.\t2147483647\t1.71799e+009\n4.\t2147483647\t1.71799e+009\n5.\t2147483647\t1.71799e+009\nMax erinevus = 2.57698e+009\nMustad lambad on 1  2  \n'

finish
