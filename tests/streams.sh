#!/usr/bin/env bash
# Standard streams that cannot be read or written: the program still ends with
# status 0, and writes its full report wherever it can. Arguments: see common.sh.
source "$(dirname "$0")/common.sh"

printf '5\n4\n3\n2\n1\n' >"$work/grades"
zeros="${prompts}Keskmine = 0\n1.\t0\t0\n2.\t0\t0\n3.\t0\t0\n4.\t0\t0\n5.\t0\t0\nMax erinevus = 0\n"
expected "$zeros" >"$work/zeros"

# SIGPIPE back to its default, so that an ignored one inherited from the caller hides nothing.
run() { env --default-signal=PIPE "${prog[@]}"; }

run <"$work/grades" >&-
check 'standard output closed: exit status' $?

run <"$work/grades" >/dev/full
check 'standard output full: exit status' $?

# A pipe whose reader has gone before the first write.
mkfifo "$work/fifo"
exec {both}<>"$work/fifo" {writer}>"$work/fifo"
exec {both}<&-
run <"$work/grades" >&"$writer"
check 'reader of standard output gone: exit status' $?
exec {writer}>&-

run <&- >"$work/out"
check 'standard input closed: exit status' $?
same_bytes 'standard input closed: five grades of 0' "$work/zeros" "$work/out"

run </ >"$work/out"
check 'standard input a directory: exit status' $?
same_bytes 'standard input a directory: five grades of 0' "$work/zeros" "$work/out"

finish
