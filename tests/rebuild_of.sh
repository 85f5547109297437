#!/usr/bin/env bash
# Configuring the release against a release's .buildinfo warns first of each
# differing package that makes the bytes, with both versions, and of each that
# is not installed here, sums up the other differences in one line, reads a
# name without a machine as the build machine's package, and is quiet when all
# are the same. Arguments: RECORD, the record this machine wrote, and the
# command that configures the release with this build's own settings, to which
# the build directory and the record are added.
set -u
record=$1
shift
command=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# recorded NAME: the version that the record gives NAME (with its machine, if any).
recorded() { sed -n "s/^ $1 (= \([^)]*\)).*/\1/p" "$record"; }
zip=$(recorded zip) lintian=$(recorded lintian) libc=$(recorded libc6) libc_arm64=$(recorded libc6:arm64)
if [[ -z $zip || -z $lintian || -z $libc || -z $libc_arm64 ]]; then
    echo "FAIL: the record does not name zip, lintian, libc6 and libc6:arm64 with their versions: $record"
    exit 1
fi

# An installed libc6:arm64 of another version than libc6:amd64, in a copy of
# dpkg's database, which DPKG_ADMINDIR points dpkg's tools at.
mkdir "$work/dpkg"
for entry in /var/lib/dpkg/*; do
    [[ $entry == */status ]] || ln -s "$entry" "$work/dpkg/"
done
perl -00 -pe 's/^Version: .*$/Version: 0.0-arm64/m if /^Package: libc6\n/m && /^Architecture: arm64$/m' \
    /var/lib/dpkg/status >"$work/dpkg/status"

# Each case: what it is, the edit of the record, the database, what configuring
# must say (a|b: both), and what it must not.
cases=(
    "a record with another zip|s/^ zip (= [^)]*)/ zip (= 0.0-older)/|/var/lib/dpkg|zip, which makes the release's bytes, is $zip here, the record has 0.0-older|packages may not be the same bytes|make none of the bytes"
    "a record with another lintian|s/^ lintian (= [^)]*)/ lintian (= 0.0-older)/|/var/lib/dpkg|1 package(s) whose programs make none of the bytes differ from the record: lintian|every package that makes the release's bytes is at its recorded version|Warning"
    "libc6 without a machine, where only arm64's is the record's|s/^ libc6 (= [^)]*)/ libc6 (= 0.0-arm64)/|$work/dpkg|libc6, which makes the release's bytes, is $libc here, the record has 0.0-arm64|libc6:arm64, which makes the release's bytes, is 0.0-arm64 here, the record has $libc_arm64|make none of the bytes"
    "a record with a package not installed here|s/^Installed-Build-Depends: *$/&\n hinded-absent-tool (= 1.0),/|/var/lib/dpkg|hinded-absent-tool is not installed here, the record has 1.0|packages may not be the same bytes|make none of the bytes"
    "this machine's own record||/var/lib/dpkg|every package that makes the release's bytes is at its recorded version||Warning"
)
for case in "${cases[@]}"; do
    IFS='|' read -r what edit database expected also unexpected <<<"$case"
    sed "$edit" "$record" >"$work/record.buildinfo"
    rm -rf "$work/build"
    said=$(DPKG_ADMINDIR=$database "${command[@]}" -B "$work/build" -DHINDED_REBUILD_OF="$work/record.buildinfo" 2>&1 |
        tr -s ' \n' '  ')
    if [[ $said == *"$expected"* && $said == *"$also"* && ( -z $unexpected || $said != *"$unexpected"* ) ]]; then
        echo "$what: said \"$expected\""
    else
        echo "FAIL: $what: configuring did not say \"$expected\" and \"$also\"${unexpected:+, without \"$unexpected\"}; it said:"
        echo "$said"
        failed=1
    fi
done
exit $failed
