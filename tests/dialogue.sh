#!/usr/bin/env bash
# The dialogue played one grade at a time through pipes, as a person at the
# console would: each prompt must be there before its grade is given, and
# nothing of the report before the fifth. Arguments: see common.sh.
source "$(dirname "$0")/common.sh"

# Long enough for a slow start under an emulator; the first missing text ends the test.
wait_s=20
# How long nothing more may arrive while the program waits for a grade.
quiet_s=0.5

# A write to a program that has already ended must not end this script.
trap '' PIPE

# start: runs the program, with its standard input and output as pipes. Bash
# closes a coprocess's pipes as soon as it ends, so the script keeps its own copies,
# made while the program still waits for its first grade.
start() {
    coproc hinded { "${prog[@]}"; }
    # shellcheck disable=SC2154 # bash sets hinded_PID for the coprocess hinded
    pid=$hinded_PID
    exec {to}>&"${hinded[1]}" {from}<&"${hinded[0]}"
}

# receive NAME TEXT [end]: the next bytes from the program must be TEXT
# exactly; with "end", they must be all that it writes before it ends. The
# bytes are kept in a file, as a bash variable cannot hold a NUL. dd, a byte
# at a time, takes no byte more than asked, and has written each one that it
# took when the wait runs out.
receive() {
    local got="received within $wait_s s"
    expected "$2" >"$work/want"
    if [[ ${3-} == end ]]; then
        timeout "$wait_s" cat <&"$from" >"$work/got"
        got+=", until the program ended"
    else
        timeout "$wait_s" dd bs=1 count="$(wc -c <"$work/want")" status=none <&"$from" >"$work/got"
    fi
    if cmp -s "$work/want" "$work/got"; then
        check "$1" 0
        return
    fi
    check "$1" 1 "other bytes than expected"
    show_difference "$work/want" "$work/got" expected "$got" | sed 's/^/    /'
    kill "$pid" 2>/dev/null
    finish
    exit
}

# quiet NAME: the program writes nothing more while it waits.
quiet() {
    local status=0
    timeout "$quiet_s" dd bs=1 count=1 status=none <&"$from" >"$work/got"
    [[ -s $work/got ]] && status=1
    check "$1" "$status" "unexpected output $(cat -A "$work/got") while waiting for a grade"
}

start
grades=(8 9 8 10 4)
for j in 1 2 3 4 5; do
    receive "prompt $j" "Sisesta $j. hinne: "
    quiet "waits for grade $j"
    printf '%s\n' "${grades[j - 1]}" >&"$to"
done
receive 'report after the fifth grade, and nothing after it' \
'Keskmine = 7.8\n1.\t8\t0.2\n2.\t9\t1.2\n3.\t8\t0.2\n4.\t10\t2.2\n5.\t4\t-3.8\nMax erinevus = 3.8\nMustad lambad on 5  \n' end
exec {to}>&-
wait "$pid"
check 'exit status' $?
exec {from}<&-

# A Ctrl-Z ends the input for good, not only the read that met it: grades that
# arrive in a later write are not read. The third prompt shows that the program
# has taken in the write that holds the Ctrl-Z; a program that went on reading
# would wait there for the later grades, and take them.
start
printf '5 4 \x1a' >&"$to"
receive 'prompts up to the read after a Ctrl-Z' 'Sisesta 1. hinne: Sisesta 2. hinne: Sisesta 3. hinne: '
printf '3 2 1\n' 1>&"$to" 2>/dev/null
exec {to}>&-
receive 'grades after a Ctrl-Z in a later write are ignored' \
'Sisesta 4. hinne: Sisesta 5. hinne: Keskmine = 4.2\n1.\t5\t0.8\n2.\t4\t-0.2\n3.\t4\t-0.2\n4.\t4\t-0.2\n5.\t4\t-0.2\nMax erinevus = 0.8\nMustad lambad on 1  \n' end
wait "$pid"
check 'exit status after a Ctrl-Z' $?
exec {from}<&-

finish
