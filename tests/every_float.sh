#!/usr/bin/env bash
# every_float.sh PROGRAM VERDICTS: runs PROGRAM, the every_float check, unless a
# run of the very same bytes has passed before on this machine: the program and
# each shared library that the loader gives it (the C and C++ runtimes), as ldd
# names them. A pass is kept in the folder VERDICTS under the SHA-256 of those
# bytes, with what the run printed; a new compiler, runtime or number format
# gives other bytes, and so a run in full.
set -euo pipefail
program=$1 verdicts=$2

files=("$program")
while read -r library; do
    files+=("$(readlink -f "$library")")
done < <(ldd "$program" | sed -nE 's/.*=> (\/[^ ]+) \(.*/\1/p; s/^[[:space:]]*(\/[^ ]+) \(.*/\1/p')
if ldd "$program" | grep -q 'not found'; then
    ldd "$program"
    exit 1
fi
key=$(for file in "${files[@]}"; do sha256sum <"$file"; done | sha256sum | cut -d' ' -f1)
verdict=$verdicts/every_float-$key

if [[ -f $verdict ]]; then
    echo "passed before, with the same bytes of the program and of ${files[*]:1}: $verdict"
    cat "$verdict"
    exit 0
fi
echo "no pass kept for these bytes ($verdict): running in full"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
"$program" | tee "$log"
mkdir -p "$verdicts"
{ echo "passed on $(date -u +%FT%TZ):"; cat "$log"; } >"$verdict.$$"
mv "$verdict.$$" "$verdict"
