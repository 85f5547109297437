#!/usr/bin/env bash
# The dialogue played one grade at a time through pipes, as a person at the
# console would: each prompt must be there before its grade is given, and
# nothing of the report before the fifth. Arguments: see common.sh.
source "$(dirname "$0")/common.sh"

# Long enough for a slow start under an emulator; the first missing text ends the test.
wait_s=20
# How long nothing more may arrive while the program waits for a grade.
quiet_s=0.5

coproc hinded { "${prog[@]}" 2>/dev/null; }
to=${hinded[1]}
from=${hinded[0]}
pid=$hinded_PID

# receive NAME TEXT: the next bytes from the program must be TEXT exactly.
receive() {
    local want got=
    want=$(expected "$2"; echo .)
    want=${want%.}
    IFS= read -r -d '' -t "$wait_s" -N "${#want}" got <&"$from"
    [[ $got == "$want" ]]
    check "$1" $? "expected $(printf '%q' "$want"), got $(printf '%q' "$got")"
    if [[ $got != "$want" ]]; then
        kill "$pid" 2>/dev/null
        finish
        exit
    fi
}

# quiet NAME: the program writes nothing more while it waits.
quiet() {
    local got=
    IFS= read -r -d '' -t "$quiet_s" -N 1 got <&"$from"
    [[ -z $got ]]
    check "$1" $? "unexpected output $(printf '%q' "$got") while waiting for a grade"
}

grades=(8 9 8 10 4)
for j in 1 2 3 4 5; do
    receive "prompt $j" "Sisesta $j. hinne: "
    quiet "waits for grade $j"
    printf '%s\n' "${grades[j - 1]}" >&"$to"
done
receive 'report after the fifth grade' \
'Keskmine = 7.8\n1.\t8\t0.2\n2.\t9\t1.2\n3.\t8\t0.2\n4.\t10\t2.2\n5.\t4\t-3.8\nMax erinevus = 3.8\nMustad lambad on 5  \n'
exec {to}>&-
wait "$pid"
check 'exit status' $?

finish
