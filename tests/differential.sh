#!/usr/bin/env bash
# The Windows build against the native one: generated inputs, each run by both,
# outputs compared byte for byte once the native line ends are made CR LF.
# Arguments: NATIVE-PROGRAM --crlf COMMAND..., COMMAND as in common.sh.
native=$1
shift
source "$(dirname "$0")/common.sh"

count=${HINDED_DIFFERENTIAL_INPUTS:-3000}
seed=20261220 # fixed: the same inputs on every run

# A random integer in [0, 2^30).
r30() { echo $(((RANDOM << 15) | RANDOM)); }
sign() { ((RANDOM % 2)) && printf -- -; }
separator() {
    local s=(' ' $'\n' $'\t' $'\r\n' '  ' $'\v' $'\f')
    printf '%s' "${s[RANDOM % ${#s[@]}]}"
}

# One grade, or something that stands where a grade would.
token() {
    case $((RANDOM % 10)) in
    0 | 1) echo $((RANDOM % 11)) ;;                          # ordinary grades
    2) echo "$(sign)$((RANDOM % 1000))" ;;
    3) echo "$(sign)$(r30)$((RANDOM % 10))" ;;               # wide magnitudes, past 32 bits too
    4) echo "$(sign)$((($(r30) << 1) | RANDOM % 2))" ;;         # anywhere in 32 bits
    5) echo "$(sign)$(((1 << (21 + RANDOM % 10)) + RANDOM % 17 - 8))" ;; # where floats thin out
    6) echo "$(sign)$((10 ** (RANDOM % 10) + RANDOM % 11 - 5))" ;;       # powers of ten
    7) echo "$(sign)$((5 * (RANDOM % 400000) + RANDOM % 5))000" ;;
    8) local j=('x' '.' '7.5' '+' '-' '+-1' '0x1f' '1e5' '00012' $'\x1a' '3,5' $'\xa0' $'\xff' '9999999999999999999999')
       printf '%s' "${j[RANDOM % ${#j[@]}]}" ;;
    9) local c='0123456789+-.eaZ ' n=$((1 + RANDOM % 6)) t=
       while ((n--)); do t+=${c:RANDOM % ${#c}:1}; done
       printf '%s' "$t" ;;
    esac
}

# input I: writes the I-th input to the file named by $2. Each input has a seed of
# its own, so the inputs do not depend on how the work is shared out.
input() {
    RANDOM=$((seed + $1))
    # Mostly five grades; now and then fewer (an early end) or more.
    local n=5 k
    ((RANDOM % 4 == 0)) && n=$((RANDOM % 8))
    {
        for ((k = 0; k < n; k++)); do
            token
            ((k + 1 < n || RANDOM % 2)) && separator
        done
        ((RANDOM % 20 == 0)) && printf '\0 7'
    } >"$2"
}

# compare I: runs both builds on input I; prints nothing when they agree, and a
# FAIL line with both outputs when they do not.
compare() {
    local in=$work/$1.in
    input "$1" "$in"
    "$native" <"$in" >"$in.native"
    if ((crlf)); then sed 's/$/\r/' "$in.native" >"$in.expected"; else mv "$in.native" "$in.expected"; fi
    "${prog[@]}" <"$in" >"$in.out"
    cmp -s "$in.expected" "$in.out" || same_bytes "input $1: $(od -An -c "$in" | tr -s ' \n' ' ')" "$in.expected" "$in.out"
    rm -f "$in" "$in".*
}

workers=$(nproc)
((workers > 8)) && workers=8
for ((w = 0; w < workers; w++)); do
    for ((i = w; i < count; i += workers)); do compare "$i"; done >"$work/worker$w" &
done
wait
cat "$work"/worker* >"$work/report"
failed=$(grep -c '^FAIL' "$work/report")
passed=$((count - failed))
head -n 60 "$work/report"

finish
