#!/usr/bin/env bash
# README.md's examples: every block of it that shows what the program writes,
# by its text (a prompt, the report's words, or a line of a grade's deviation),
# must be one of two kinds, and be what the program writes; any other is
# refused, as nothing checks it. Its first block is of the first kind: a
# dialogue at a terminal, the five grades typed after their prompts, and then
# the report. The grades are given to the program, and what a terminal would
# show of that must be the block to the byte. At a terminal the grade that is
# typed, and the line end of Enter, are echoed just after the prompt that
# waits for it; from a pipe the prompts run together. So each grade with its
# line end is put after its prompt in the program's output (that each prompt
# does come before its grade is read is the dialogue test's to check). The
# second kind, as the block under "**Input.**" is: what the program writes for
# the first block's grades from a file, the five prompts on one line, as many
# lines of it as the block has. Arguments: README COMMAND..., COMMAND as in
# common.sh.
readme=$1
shift
# shellcheck source=tests/common.sh
source "$(dirname "$0")/common.sh"
name=$(basename "$readme")

# Each fenced block goes to $work/block-N, and the number of its first line
# to line N of $work/starts; an indented line that shows the program's text,
# where Markdown would make an indented block of it, to $work/indented.
shows_program='Sisesta [0-9]+\. hinne:|Keskmine|Max erinevus|Mustad lambad|^[1-5]\.	'
awk -v dir="$work" -v shows="$shows_program" '
    /^(```|~~~)/ {
        if (inside) { inside = 0; close(file); next }
        inside = 1; file = dir "/block-" ++n; print NR >(dir "/starts"); printf "" >file; next
    }
    inside { print >file; next }
    /^(    |\t)/ && $0 ~ shows { print NR ": " $0 >(dir "/indented") }' "$readme"
mapfile -t starts <"$work/starts"
indented=0
[[ -s $work/indented ]] && indented=1
check "$name has no indented block that shows the program's text, which nothing would check" "$indented" \
    "$(cat "$work/indented" 2>/dev/null)"

# The first block: what is typed is what follows each prompt on its line, and it is a grade.
# grades_of BLOCK: the grades typed in BLOCK, into grades.
grades_of() {
    local i line status
    grades=()
    for i in 1 2 3 4 5; do
        line=$(sed -n "${i}p" "$1")
        grades+=("${line#*: }")
        status=1
        [[ $line == "Sisesta $i. hinne: "* && ${grades[i - 1]} =~ ^[+-]?[0-9]+$ ]] && status=0
        check "line $i of $2 is prompt $i and a typed grade" "$status" "$(cat -A <<<"$line")"
    done
}
grades_of "$work/block-1" "$name's first block"
# Without them there is nothing more to check.
((failed == 0)) || { finish; exit; }

# The output is kept in files, as a bash variable cannot hold a NUL and $( )
# drops the line ends at the end.
# written GRADES...: what hinded writes from a file of GRADES, into $work/written.
written() {
    printf '%s\n' "$@" >"$work/grades"
    "${prog[@]}" <"$work/grades" >"$work/written"
    check "exit status for the grades $*" $?
}
# terminal BLOCK LABEL: BLOCK is what a terminal shows for the grades typed in it.
terminal() {
    local i typed=()
    grades_of "$1" "$2"
    written "${grades[@]}"
    for i in 1 2 3 4 5; do
        typed+=(-e "0,/Sisesta $i\\. hinne: /s//&${grades[i - 1]}\\n/")
    done
    sed "${typed[@]}" "$work/written" >"$work/screen"
    same_bytes "$2 is what hinded writes at a terminal for its grades" "$1" "$work/screen"
}
terminal "$work/block-1" "$name's example"
first_grades=("${grades[@]}")

# Every block that shows the program's text, the first again among them.
input_block=$(awk '/^\*\*Input\.\*\*/ { seen = 1 } seen && /^(```|~~~)/ { print NR; exit }' "$readme")
input_checked=1
for n in "${!starts[@]}"; do
    block=$work/block-$((n + 1)) label="$name's block at line ${starts[n]}"
    grep -q -E "$shows_program" "$block" || continue
    if [[ $(head -n 1 "$block") == "$prompts"* ]]; then
        written "${first_grades[@]}"
        head -n "$(wc -l <"$block")" "$work/written" >"$work/from_file"
        same_bytes "$label is what hinded writes for the first example's grades from a file" "$block" "$work/from_file"
        [[ ${starts[n]} == "$input_block" ]] && input_checked=0
    elif [[ $(head -n 1 "$block") == 'Sisesta 1. hinne: '* ]]; then
        terminal "$block" "$label"
    else
        check "$label shows what hinded writes, but neither as a dialogue at a terminal nor from a file: nothing checks it" 1 \
            "$(head -n 3 "$block" | cat -A)"
    fi
done
check "$name's block under **Input.** is checked as what hinded writes from a file" $input_checked

finish
