#!/usr/bin/env bash
# nested_suite.sh CTEST BUILD-TREE: the test suite of another build tree, run as
# one test of this one. It fails when that tree has no tests or when one of them
# fails. When all that ran passed but some were skipped, it names them and exits
# 77, so that this test too is reported as skipped, not as passed.
set -u
ctest=$1 tree=$2
log=$(mktemp)
trap 'rm -f "$log"' EXIT

"$ctest" --test-dir "$tree" --no-tests=error --output-on-failure -j 4 >"$log" 2>&1
status=$?
cat "$log"
((status == 0)) || exit "$status"
# ctest's summary lists each test that did not run as "N - NAME (Skipped)".
skipped=$(grep -E '^[[:space:]]*[0-9]+ - .+ \(Skipped\)$' "$log")
if [[ -n $skipped ]]; then
    echo "skipped in $tree, so this suite is incomplete:"
    echo "$skipped"
    exit 77
fi
