#!/usr/bin/env bash
# The project's own headers do not stand in for the system's: a copy of the
# sources, with a file in its root for each system header that they include
# (<csignal>, <unistd.h>, ...) that stops any compile that reads it, builds
# the program. Arguments: SOURCE-DIR CMAKE.
set -u
source=$1 cmake=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$source" && git ls-files -z | xargs -0 cp --parents -t "$work/") || exit 1
headers=$(cat "$work"/*.cpp "$work"/*.h | sed -n 's/^#include <\([^>]*\)>.*/\1/p' | LC_ALL=C sort -u)
[[ -n $headers ]] || { echo "FAIL: the sources include no system header"; exit 1; }
for header in $headers; do
    mkdir -p "$work/$(dirname "$header")"
    echo "#error \"$header of the source root, not the system's\"" >"$work/$header"
done
echo "planted in the source root:" $headers
"$cmake" -S "$work" -B "$work/build" -DBUILD_TESTING=OFF >"$work/log" 2>&1 &&
    "$cmake" --build "$work/build" --target hinded >>"$work/log" 2>&1 || {
    grep -E 'error|Error' "$work/log" | head -n 20
    echo "FAIL: a file of the source root named like a system header was compiled"
    exit 1
}
echo "hinded builds with the system's headers"
