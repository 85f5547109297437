#!/usr/bin/env bash
# README.md's example, its first fenced block: a dialogue at a terminal, the
# five grades typed after their prompts, and then the report. The grades are
# given to the program, and what a terminal would show of that must be the
# example to the byte. At a terminal the grade that is typed, and the line end
# of Enter, are echoed just after the prompt that waits for it; from a pipe
# the prompts run together. So each grade with its line end is put after its
# prompt in the program's output (that each prompt does come before its grade
# is read is the dialogue test's to check). Arguments: README COMMAND...,
# COMMAND as in common.sh.
readme=$1
shift
# shellcheck source=tests/common.sh
source "$(dirname "$0")/common.sh"

awk '/^```/ { if (inside) exit; inside = 1; next } inside' "$readme" >"$work/example"
# What is typed is what follows each prompt on its line, and it is a grade.
grades=()
for i in 1 2 3 4 5; do
    line=$(sed -n "${i}p" "$work/example")
    grades+=("${line#*: }")
    [[ ${grades[i - 1]} =~ ^[+-]?[0-9]+$ ]]
    check "line $i of the example is prompt $i and a typed grade" $? "$(cat -A <<<"$line")"
done

written=$(printf '%s\n' "${grades[@]}" | "${prog[@]}"; echo ".$?")
status=${written##*.}
written=${written%.*}
check "exit status" "$status"
for i in 1 2 3 4 5; do
    written=${written/"Sisesta $i. hinne: "/"Sisesta $i. hinne: ${grades[i - 1]}"$'\n'}
done
printf '%s' "$written" >"$work/screen"
same_bytes "$(basename "$readme")'s example is what hinded writes at a terminal for its grades" "$work/example" "$work/screen"

finish
