#!/usr/bin/env bash
# The release's source package rebuilds the release as a downloader rebuilds
# it, with Debian's tools alone and no repository: its .dsc and .tar.xz, copied
# out of the release folder, unpacked by dpkg-source -x (which checks the
# archive against the .dsc) and built by dpkg-buildpackage -b in a scratch
# directory, under another umask and time zone, give the package of this
# machine and the zip that SHA256SUMS lists, byte for byte.
# Arguments: FOLDER STEM MACHINE, STEM hinded_VERSION.
set -u
folder=$1 stem=$2 machine=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/download"
cp "$folder/$stem.dsc" "$folder/$stem.tar.xz" "$work/download/" || exit 1
cd "$work" || exit 1
dpkg-source -x download/$stem.dsc unpacked >log 2>&1 || { cat log; echo "FAIL: dpkg-source -x $stem.dsc"; exit 1; }
(cd unpacked && umask 077 && TZ=Pacific/Kiritimati dpkg-buildpackage -b --no-sign) >log 2>&1 || {
    tail -n 40 log
    echo "FAIL: dpkg-buildpackage -b of the unpacked source package"
    exit 1
}
# The built files, named as the release names them, against the release's sums.
wanted=$(grep -E "  (${stem}_$machine\\.deb|hinded-.*\\.zip)\$" "$folder/SHA256SUMS")
[[ $(wc -l <<<"$wanted") == 2 ]] || { echo "FAIL: SHA256SUMS lists no ${stem}_$machine.deb and zip:"; cat "$folder/SHA256SUMS"; exit 1; }
sha256sum --strict -c <<<"$wanted"
