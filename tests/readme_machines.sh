#!/usr/bin/env bash
# The README's table of packages has a row for each of the release's machines
# and for no other. Arguments: README MACHINE...
set -u
readme=$1
shift
rows=$(sed -n 's/^ *| `\([a-z0-9]*\)` |.*/\1/p' "$readme" | LC_ALL=C sort)
machines=$(printf '%s\n' "$@" | LC_ALL=C sort)
if [[ $rows != "$machines" ]]; then
    echo "FAIL: the README's table of packages is not the release's machines:"
    diff <(echo "$machines") <(echo "$rows") | sed -n 's/^</  no row: /p; s/^>/  not a machine of the release: /p'
    exit 1
fi
echo "the README's table has a row for each machine:" $machines
