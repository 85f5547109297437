#!/usr/bin/env bash
# The release's source package rebuilds the release as a downloader rebuilds
# it, with Debian's tools alone and no repository: its .dsc and .tar.xz, copied
# out of the release folder, unpacked by dpkg-source -x (which checks the
# archive against the .dsc) and built by dpkg-buildpackage -b in a scratch
# directory, under another umask and in a time zone where the release's date
# is another than in UTC, give the package of this machine and the zip that
# SHA256SUMS lists, byte for byte; and the package's clean, run after the
# build as dpkg-buildpackage runs it, leaves the tree that dpkg-source -x gave.
# Arguments: FOLDER STEM MACHINE, STEM hinded_VERSION.
set -u
folder=$1 stem=$2 machine=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/download"
cp "$folder/$stem.dsc" "$folder/$stem.tar.xz" "$work/download/" || exit 1
cd "$work" || exit 1
dpkg-source -x download/$stem.dsc unpacked >log 2>&1 || { cat log; echo "FAIL: dpkg-source -x $stem.dsc"; exit 1; }
# Fourteen hours east of UTC from 10:00 UTC on, twelve west before it: the
# local date of the release's time is never its UTC date, so that a date
# written in local time is seen.
time=$(dpkg-parsechangelog -l unpacked/debian/changelog -S Timestamp) || exit 1
if (($(TZ=UTC date -d "@$time" +%-H) >= 10)); then zone=Pacific/Kiritimati; else zone=Etc/GMT+12; fi
echo "the release's time: $(TZ=UTC date -d "@$time" '+%F %T UTC'), $(TZ=$zone date -d "@$time" '+%F %T') in $zone"
(cd unpacked && umask 077 && TZ=$zone dpkg-buildpackage -b --no-sign) >log 2>&1 || {
    tail -n 40 log
    echo "FAIL: dpkg-buildpackage -b of the unpacked source package"
    exit 1
}
failed=0
# The built files, named as the release names them, against the release's sums;
# where one differs, what in it differs, by diffoscope.
wanted=$(grep -E "  (${stem}_$machine\\.deb|hinded-.*\\.zip)\$" "$folder/SHA256SUMS")
[[ $(wc -l <<<"$wanted") == 2 ]] || { echo "FAIL: SHA256SUMS lists no ${stem}_$machine.deb and zip:"; cat "$folder/SHA256SUMS"; exit 1; }
if ! sha256sum --strict -c <<<"$wanted"; then
    failed=1
    while read -r sum name; do
        sha256sum --status --strict -c <<<"$sum  $name" && continue
        echo "FAIL: $name, rebuilt, is not the release's by SHA256SUMS"
        cmp -s "$folder/$name" "$name" || diffoscope --text - "$folder/$name" "$name" | head -n 60
    done <<<"$wanted"
fi
# The clean that dpkg-buildpackage runs (debian/rules clean, under fakeroot),
# against a tree that dpkg-source -x gives afresh.
(cd unpacked && dpkg-buildpackage -T clean) >log 2>&1 || { tail -n 40 log; echo "FAIL: dpkg-buildpackage -T clean"; exit 1; }
dpkg-source -x download/$stem.dsc fresh >log 2>&1 || { cat log; echo "FAIL: dpkg-source -x $stem.dsc"; exit 1; }
if left=$(diff -r -q fresh unpacked); then
    echo "ok: the clean leaves the tree that dpkg-source -x gives"
else
    echo "FAIL: the clean leaves another tree than dpkg-source -x gives:"
    sed 's/^/    /' <<<"$left"
    failed=1
fi
exit $failed
