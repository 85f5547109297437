#!/usr/bin/env bash
# The same commit, released twice from two clones in two scratch directories, at
# different times, under different umasks and time zones, gives the same bytes
# in every package: each .deb and the zip, and their lines of SHA256SUMS. The
# records are not compared: they say when each build ran. Argument: the source
# tree, a git checkout; its last commit is what is built. The release's own
# tests are the release workflow's; here it is only made.
set -u
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# release NAME UMASK TZ: clones the last commit into $work/NAME and makes its release there.
release() {
    echo "== release in $work/$1, umask $2, TZ=$3"
    (
        umask "$2"
        export TZ=$3
        git clone --quiet --no-hardlinks "$src" "$work/$1" &&
            cd "$work/$1" &&
            { cmake --preset release && cmake --build --preset release; } >"$work/$1.log" 2>&1
    ) || {
        tail -n 40 "$work/$1.log"
        echo "FAIL: the release in $1 failed"
        exit 1
    }
}

release a 0022 UTC
sleep 2 # a later second on every clock
release b 0077 Pacific/Kiritimati

# The packages of both release folders, and their sums.
a=$work/a/build/release/packages
b=$work/b/build/release/packages
packages() { (cd "$1" && find . -type f \( -name '*.deb' -o -name '*.zip' \) -printf '%P\n' | LC_ALL=C sort); }
names=$(packages "$a")
if [[ -z $names || ! -f $a/SHA256SUMS ]]; then
    echo "FAIL: the release folder holds no packages or no SHA256SUMS: $a"
    exit 1
fi
if [[ $names != "$(packages "$b")" ]]; then
    echo "FAIL: the two release folders hold different packages:"
    diff <(echo "$names") <(packages "$b")
    failed=1
fi
for name in $names; do
    if cmp -s "$a/$name" "$b/$name"; then
        echo "same bytes: $name"
        continue
    fi
    failed=1
    echo "FAIL: $name differs between the two builds"
    if command -v diffoscope >/dev/null; then
        diffoscope --text - "$a/$name" "$b/$name" | head -n 80
    else
        echo "  first differing bytes (offset, octal a, octal b); diffoscope would say which member:"
        cmp -l "$a/$name" "$b/$name" | head -n 20
    fi
done
sums() { grep -E '  [^ ]+\.(deb|zip)$' "$1/SHA256SUMS"; }
if [[ $(sums "$a") == "$(sums "$b")" ]]; then
    echo "same lines for the packages in both SHA256SUMS"
else
    echo "FAIL: the packages' lines of SHA256SUMS differ"
    failed=1
fi
exit $failed
