#!/usr/bin/env bash
# SHA256SUMS in the release folder lists exactly the files that this release is
# to have, each once, and each file has its listed sum. Arguments: FOLDER FILE...
set -u
folder=$1
shift
cd "$folder" || exit 1
[[ -f SHA256SUMS ]] || { echo "FAIL: no SHA256SUMS in $folder"; exit 1; }
failed=0

listed=$(sed 's/^[0-9a-f]\{64\}  //' SHA256SUMS | LC_ALL=C sort)
expected=$(printf '%s\n' "$@" | LC_ALL=C sort)
if [[ $listed != "$expected" ]]; then
    echo "FAIL: SHA256SUMS does not list exactly this release's files:"
    diff <(echo "$expected") <(echo "$listed") | sed -n 's/^</  missing: /p; s/^>/  not expected: /p'
    failed=1
fi
sha256sum --strict -c SHA256SUMS || failed=1
exit $failed
