#!/usr/bin/env bash
# README.md's examples. Its first fenced block: a dialogue at a terminal, the
# five grades typed after their prompts, and then the report. The grades are
# given to the program, and what a terminal would show of that must be the
# example to the byte. At a terminal the grade that is typed, and the line end
# of Enter, are echoed just after the prompt that waits for it; from a pipe
# the prompts run together. So each grade with its line end is put after its
# prompt in the program's output (that each prompt does come before its grade
# is read is the dialogue test's to check). The block under "**Input.**": the
# first line that the program writes for the same grades from a file, the five
# prompts and the mean. Arguments: README COMMAND..., COMMAND as in common.sh.
readme=$1
shift
# shellcheck source=tests/common.sh
source "$(dirname "$0")/common.sh"
name=$(basename "$readme")

# block [PATTERN]: the first fenced block of README, or the first after a line that PATTERN matches.
block() {
    awk -v start="${1-}" 'start != "" && !seen { seen = $0 ~ start; next }
        /^```/ { if (inside) exit; inside = 1; next } inside' "$readme"
}
block >"$work/example"
# What is typed is what follows each prompt on its line, and it is a grade.
grades=()
for i in 1 2 3 4 5; do
    line=$(sed -n "${i}p" "$work/example")
    grades+=("${line#*: }")
    status=1
    [[ ${grades[i - 1]} =~ ^[+-]?[0-9]+$ ]] && status=0
    check "line $i of the example is prompt $i and a typed grade" "$status" "$(cat -A <<<"$line")"
done
# Without them there is nothing more to check.
((failed == 0)) || { finish; exit; }

# The output is kept in files, as a bash variable cannot hold a NUL and $( )
# drops the line ends at the end.
printf '%s\n' "${grades[@]}" >"$work/grades"
"${prog[@]}" <"$work/grades" >"$work/written"
check "exit status" $?
typed=()
for i in 1 2 3 4 5; do
    typed+=(-e "0,/Sisesta $i\\. hinne: /s//&${grades[i - 1]}\\n/")
done
sed "${typed[@]}" "$work/written" >"$work/screen"
same_bytes "$name's example is what hinded writes at a terminal for its grades" "$work/example" "$work/screen"

block '^\*\*Input\.\*\*' >"$work/from_file"
head -n 1 "$work/written" >"$work/first_line"
same_bytes "$name's example of grades from a file is the first line that hinded writes for them" \
    "$work/from_file" "$work/first_line"

finish
