#!/usr/bin/env bash
# nested_suite.sh CTEST BUILD-TREE: the test suite of another build tree, run as
# one test of this one. It fails when that tree has no tests or when one of them
# fails. When all that ran passed but some were skipped, it is skipped itself
# (tests/skip.sh), naming them with their reasons, not reported as passed.
set -u
# shellcheck source=tests/skip.sh
source "$(dirname "$0")/skip.sh"
ctest=$1 tree=$2
log=$(mktemp)
trap 'rm -f "$log"' EXIT

"$ctest" --test-dir "$tree" --no-tests=error --output-on-failure -j 4 >"$log" 2>&1
status=$?
cat "$log"
((status == 0)) || exit "$status"
# ctest's summary lists each test that did not run as "N - NAME (Skipped)", and
# the tree's skip_reasons.cmake says why after it.
skipped=$(grep -E '^[[:space:]]*[0-9]+ - .+ \(Skipped\)$' "$log")
if [[ -n $skipped ]]; then
    reasons=$(sed -n '/^Why tests were skipped:$/,$s/^  //p' "$log")
    [[ -n $reasons ]] || reasons=$(sed 's/^[[:space:]]*[0-9]* - //' <<<"$skipped")
    skip "in $tree, $(paste -s -d ';' <<<"$reasons" | sed 's/;/; /g')"
fi
