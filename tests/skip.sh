# shellcheck shell=bash
# skip REASON: ends a test as skipped, with status 77, which its
# SKIP_RETURN_CODE names. REASON goes to the test's output and to the file that
# HINDED_SKIP_REASON names, from which the test command says, once all have
# run, why each was skipped (skip_reasons.cmake). Under CI=true, where
# everything a test needs is installed, a skip is a failure.
# Sourced by the tests that can be skipped; run as "bash skip.sh REASON", it
# is a test that is always skipped.
skip() {
    echo "skipped: $*"
    if [[ ${CI-} == true ]]; then
        echo "FAIL: CI=true, and nothing may be skipped there"
        exit 1
    fi
    if [[ -n ${HINDED_SKIP_REASON-} ]]; then
        mkdir -p "$(dirname "$HINDED_SKIP_REASON")" && echo "$*" >"$HINDED_SKIP_REASON"
    fi
    exit 77
}
if [[ ${BASH_SOURCE[0]} == "$0" ]]; then
    skip "$@"
fi
