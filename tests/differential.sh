#!/usr/bin/env bash
# The Windows build against the native one: generated inputs, each run by the
# native hinded and all of them by one start of the Windows build's dialogue
# runner (under Wine each start costs much), outputs compared byte for byte once
# the native line ends are made CR LF. Each output must also be a whole report
# on its own, so that two programs that write nothing, or the same wrong thing,
# do not pass by agreeing.
# Arguments: NATIVE-PROGRAM [--crlf] RUNNER..., RUNNER as COMMAND in common.sh;
# it is given a file that names the inputs, and writes each one's report into
# the input's name with ".out" appended.
native=$1
shift
# shellcheck source=tests/common.sh
source "$(dirname "$0")/common.sh"

count=${HINDED_DIFFERENTIAL_INPUTS:-3000}
seed=20261220 # fixed: the same inputs on every run

# The pieces of an input are made in variables, never in $( ): bash seeds RANDOM
# anew in each subshell, and the inputs would differ from run to run.

# A random integer in [0, 2^30), in r.
r30() { r=$(((RANDOM << 15) | RANDOM)); }
# A minus sign or nothing, in s.
sign() { s=; ((RANDOM % 2)) && s=-; }
separator() {
    local s=(' ' $'\n' $'\t' $'\r\n' '  ' $'\v' $'\f')
    printf '%s' "${s[RANDOM % ${#s[@]}]}"
}

# One grade, or something that stands where a grade would.
token() {
    local r s
    case $((RANDOM % 10)) in
    0 | 1) echo $((RANDOM % 11)) ;;                              # ordinary grades
    2) sign; echo "$s$((RANDOM % 1000))" ;;
    3) sign; r30; echo "$s$r$((RANDOM % 10))" ;;                  # wide magnitudes, past 32 bits too
    4) sign; r30; echo "$s$(((r << 1) | RANDOM % 2))" ;;          # anywhere in 32 bits
    5) sign; echo "$s$(((1 << (21 + RANDOM % 10)) + RANDOM % 17 - 8))" ;; # where floats thin out
    6) sign; echo "$s$((10 ** (RANDOM % 10) + RANDOM % 11 - 5))" ;;       # powers of ten
    7) sign; echo "$s$((5 * (RANDOM % 400000) + RANDOM % 5))000" ;;
    8) local j=('x' '.' '7.5' '+' '-' '+-1' '0x1f' '1e5' '00012' $'\x1a' '3,5' $'\xa0' $'\xff' '9999999999999999999999')
       printf '%s' "${j[RANDOM % ${#j[@]}]}" ;;
    9) local c='0123456789+-.eaZ ' n=$((1 + RANDOM % 6)) t=
       while ((n--)); do t+=${c:RANDOM % ${#c}:1}; done
       printf '%s' "$t" ;;
    esac
}

# input I FILE: writes the I-th input to FILE. Each input has a seed of its own,
# so the inputs do not depend on how the work is shared out.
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

# report_pattern NL: what a whole report is, with the line end NL: the five
# prompts, the mean, five rows of position, grade and deviation, the maximum
# and, when that is not 0, the outliers.
report_pattern() {
    local nl=$1 j pattern
    local real='-?[0-9]+(\.[0-9]+)?(e[+-][0-9]+)?'
    local positive='([1-9][0-9]*(\.[0-9]+)?|0\.[0-9]+)(e[+-][0-9]+)?'
    pattern="^${prompts//./\\.}Keskmine = $real$nl"
    for j in 1 2 3 4 5; do pattern+="$j\\.	-?[0-9]+	$real$nl"; done
    pattern+="Max erinevus = (0$nl|$positive${nl}Mustad lambad on ([1-5]  )+$nl)\$"
    printf '%s' "$pattern"
}
native_report=$(report_pattern $'\n')
report=$native_report
((crlf)) && report=$(report_pattern $'\r\n')

# Each input I has a directory of its own, I, since Wine looks through the whole
# directory for a name that differs only in case before it makes a new file.

# make_input I: writes input I into its directory.
make_input() { input "$1" "$work/$1/in"; }
# run_native I: writes the native hinded's output for input I beside it.
run_native() { "$native" <"$work/$1/in" >"$work/$1/native"; }

# contents FILE: sets text to what FILE holds; fails when there is no FILE, or
# when it has a NUL byte, which no report has and a bash variable cannot hold.
contents() {
    text=
    [[ -f $1 ]] || return 1
    IFS= read -r -d '' text <"$1" && return 1
    return 0
}

# compare I: prints a PASS line when both outputs for input I are whole reports
# and the same, and a FAIL line with both outputs when they are not. The PASS
# lines are counted, so that an input whose check never ran fails.
compare() {
    local dir=$work/$1 text expected why='' native_label=native
    contents "$dir/native" && [[ $text =~ $native_report ]] || why+=", the native output is no whole report"
    expected=$text
    ((crlf)) && expected=${expected//$'\n'/$'\r\n'}
    contents "$dir/in.out" && [[ $text =~ $report ]] || why+=", the runner's output is no whole report"
    [[ $text == "$expected" ]] || why+=", the outputs differ"
    if [[ -z $why ]]; then
        echo "PASS: input $1"
        return
    fi
    echo "FAIL: input $1:${why#,}"
    echo "  input: $(od -An -c "$dir/in" | tr -s ' \n' ' ')"
    printf '%s' "$expected" >"$dir/expected"
    ((crlf)) && native_label+=", its line ends made CR LF"
    if [[ ! -f $dir/in.out ]]; then
        echo "  the runner wrote no $1/in.out"
    elif [[ $why == *differ* ]]; then
        show_difference "$dir/expected" "$dir/in.out" "$native_label" runner | sed 's/^/  /'
    elif (($(stat -c %s "$dir/in.out") <= show_whole)); then
        echo "  both outputs:"
        visible_text "$dir/in.out" | sed 's/^/    /'
    else
        # As show_difference shows a file this big: in part.
        echo "  both outputs, lines 1-10:"
        visible_text "$dir/in.out" 1 1 10 | sed 's/^/    /'
    fi
}

workers=$(nproc)
((workers > 8)) && workers=8
# each FUNCTION: FUNCTION for every input, shared out among the workers; their
# reports one after the other.
each() {
    local w i pids=()
    for ((w = 0; w < workers; w++)); do
        for ((i = w; i < count; i += workers)); do "$1" "$i"; done >"$work/worker$w" &
        pids+=($!)
    done
    wait "${pids[@]}"
    cat "$work"/worker*
}

cases=()
for ((i = 0; i < count; i++)); do cases+=("$i"); done
(cd "$work" && mkdir "${cases[@]}")
each make_input
printf '%s/in\n' "${cases[@]}" >"$work/list"
# The runner waits on Wine much of its time; the native runs go on meanwhile.
(cd "$work" && "${prog[@]}" list) >"$work/runner" 2>&1 &
runner=$!
each run_native
wait "$runner"
check "the runner's exit status" $? "$(cat "$work/runner")"
each compare >"$work/report"
same=$(grep -c '^PASS' "$work/report")
passed=$((passed + same))
failed=$((failed + count - same))
grep -v '^PASS' "$work/report" | head -n 60

finish
