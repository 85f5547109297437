#!/usr/bin/env bash
# every_float_sample.sh CXX SOURCE-DIR: every_float itself, built here with CXX
# from its source and a copy of the number format, on a few bit patterns that
# it can be told to take (the subnormals, from the smallest, and their negative
# twins). With the number format as it is, every value must match and be
# counted, one for each sign; with a copy that gives the subnormals
# precision 5, or only the negative ones, it must report mismatches: a check
# whose reference were format_real itself, or that compared one sign alone,
# would report none. Each reference that it then shows must be what the C
# library's printf writes of that value (%.6g, bash's own printf), with the
# exponent widened to three digits as the home console writes it.
set -u
cxx=$1 source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
first=1 count=20000

# build NAME CONDITION: every_float with a number format that gives precision
# 5 to the values for which CONDITION holds ("false": none).
build() {
    awk -v fault="$2" '/^    if \(precision < 0\)$/ { print "    if (" fault ")"; print "        precision = 5;" } { print }' \
        "$source/number_format.cpp" >"$work/$1.cpp"
    if [[ $2 != false ]] && cmp -s "$source/number_format.cpp" "$work/$1.cpp"; then
        echo "FAIL: $1: the fault was not planted in the copy of number_format.cpp"
        failed=1
    fi
    "$cxx" -std=c++17 -O2 -pthread -I"$source" -I"$source/tests" -o "$work/$1" \
        "$source/tests/every_float.cpp" "$work/$1.cpp" >"$work/$1.log" 2>&1 || {
        echo "FAIL: $1 does not build:"
        cat "$work/$1.log"
        exit 1
    }
}
subnormal='value != 0 && value > -0x1p-126 && value < 0x1p-126'
build as_it_is false
build subnormals "$subnormal"
build negative_subnormals "value < 0 && $subnormal"

# printf_reference HEX: what the C library's %.6g writes of HEX, its exponent widened to three digits.
printf_reference() {
    printf '%.6g\n' "$1" | sed -E 's/e([-+])0*([0-9]+)$/e\1000\2/; s/e([-+])0*([0-9]{3,})$/e\1\2/'
}

"$work/as_it_is" "$first" "$count" >"$work/out" 2>&1
status=$?
if ((status != 0)) || [[ $(tail -n 1 "$work/out") != "$((2 * count)) finite values checked, 0 mismatches" ]]; then
    echo "FAIL: the number format as it is, on $count subnormals and their twins (status $status):"
    sed 's/^/    /' "$work/out"
    failed=1
else
    echo "ok: the number format as it is matches on $((2 * count)) values, each counted"
fi

for planted in subnormals negative_subnormals; do
    "$work/$planted" "$first" "$count" >"$work/out" 2>&1
    status=$?
    mismatches=$(tail -n 1 "$work/out" | sed -n 's/^[0-9]* finite values checked, \([0-9]*\) mismatches$/\1/p')
    if ((status != 1)) || [[ -z $mismatches ]] || ((mismatches == 0)); then
        echo "FAIL: precision 5 for the $planted is not reported (status $status):"
        sed 's/^/    /' "$work/out"
        failed=1
        continue
    fi
    shown=0
    while IFS= read -r line; do
        [[ $line =~ ^([-0-9a-fx.p+]+):\ (.*)\ but\ the\ reference\ writes\ (.*)$ ]] || continue
        truth=$(printf_reference "${BASH_REMATCH[1]}")
        if [[ ${BASH_REMATCH[3]} != "$truth" || ${BASH_REMATCH[2]} == "$truth" ]]; then
            echo "FAIL: $planted: $line; printf writes $truth"
            failed=1
        fi
        shown=$((shown + 1))
    done <"$work/out"
    if ((shown == 0)); then
        echo "FAIL: $planted: no mismatch shown, with its value and reference:"
        sed 's/^/    /' "$work/out"
        failed=1
    fi
    echo "ok: precision 5 for the $planted is reported ($mismatches mismatches)"
done
((failed == 0)) && echo "every_float reports a fault of the number format, against what printf writes"
exit "$failed"
