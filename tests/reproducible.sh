#!/usr/bin/env bash
# reproducible.sh SOURCE RELEASE: the release of SOURCE's last commit, made
# once more elsewhere, gives the same bytes in every file but the records: the
# source package, each .deb and the zip, and their lines of SHA256SUMS. RELEASE is the release folder that the
# release workflow has made from SOURCE (build/release/packages); where its
# records name another commit, or none, a release is first made here. The
# second is made from another clone, in a scratch directory, later, under
# another umask, time zone and user, so that anything of the build's own that
# a tool stores shows. The records are not compared: they say when each build
# ran. The release's own tests are the release workflow's; here it is only made.
set -u
src=$1 a=$2
work=$(mktemp -d)
user=hinded-reproducible
made_user=0
cleanup() {
    rm -rf "$work"
    if ((made_user)); then
        userdel "$user"
    fi
}
trap cleanup EXIT
failed=0

# release DIR UMASK TZ [USER]: clones the last commit into DIR and makes its release there.
release() {
    local dir=$1 mask=$2 zone=$3 as=${4-}
    echo "== release in $dir, umask $mask, TZ=$zone${as:+, as $as}"
    git clone --quiet --no-hardlinks "$src" "$dir" || exit 1
    local run=(bash -c 'umask "$1" && cd "$2" && cmake --preset release && cmake --build --preset release' release "$mask" "$dir")
    if [[ -n $as ]]; then
        mkdir "$dir.home"
        chown -R "$as:" "$dir" "$dir.home"
        run=(runuser -u "$as" -- env HOME="$dir.home" "${run[@]}")
    fi
    TZ=$zone "${run[@]}" >"$dir.log" 2>&1 || {
        tail -n 40 "$dir.log"
        echo "FAIL: the release in $dir failed"
        exit 1
    }
}

# The release folder must be of the last commit, as its records name it.
head=$(git -C "$src" rev-parse HEAD)
commits=$(sed -n 's/^X-Hinded-Commit: *//p' "$a"/*.changes 2>/dev/null | sort -u)
if [[ $commits == "$head" ]]; then
    echo "== the release in $a, of the last commit, $head"
else
    echo "== $a holds no release of the last commit, $head (its records name: ${commits:-none}): one is made here"
    release "$work/a" 0022 UTC
    a=$work/a/build/release/packages
    sleep 2 # a later second on every clock
fi

# Another user: a system user of its own, made here and removed after, when
# this runs as root; under CI, where everything is installed and CI runs as
# root, that part may not be left out.
other=
if ((EUID == 0)); then
    if ! id "$user" >/dev/null 2>&1; then
        useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user" || exit 1
        made_user=1
    fi
    other=$user
    chmod 755 "$work"
elif [[ ${CI-} == true ]]; then
    echo "FAIL: not root, so the second release cannot be made by another user"
    exit 1
else
    echo "NOTE: not root, so the second release is made by this same user"
fi
release "$work/b" 0077 Pacific/Kiritimati "$other"
b=$work/b/build/release/packages

# The files of both release folders but the records, and their sums.
packages() { (cd "$1" && find . -type f ! -name SHA256SUMS ! -name '*.buildinfo' ! -name '*.changes' -printf '%P\n' | LC_ALL=C sort); }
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
sums() { grep -v -E '\.(buildinfo|changes)$' "$1/SHA256SUMS"; }
if [[ $(sums "$a") == "$(sums "$b")" ]]; then
    echo "same lines for the packages in both SHA256SUMS"
else
    echo "FAIL: the packages' lines of SHA256SUMS differ"
    failed=1
fi
exit $failed
