#!/usr/bin/env bash
# Every library from outside the project that the static link put a part of into
# hinded.exe has its entry in the zip's NOTICES.txt: linking in a new library
# without its notice does not go unseen. The linker's map lists each archive
# member that it took; NOTICES.txt names its archives. Arguments: MAP ZIP BUILD-DIR.
set -u
map=$1 zip=$2 build=$3
notices=$(unzip -p "$zip" '*/NOTICES.txt') || { echo "FAIL: no NOTICES.txt in $zip"; exit 1; }
[[ -f $map ]] || { echo "FAIL: no link map: $map"; exit 1; }

# The map's first section names one member a line, as ARCHIVE(MEMBER), from its
# first column; the project's own archives are in the build's directory.
archives=$(sed -n '/^Archive member included/,/^Discarded input sections/p' "$map" |
    sed -n 's|^\(/[^(]*\.a\)(.*|\1|p' | grep -v "^$build/" | xargs -r -n 1 basename | LC_ALL=C sort -u)
if [[ -z $archives ]]; then
    echo "FAIL: the link map names no archive from outside the project: $map"
    exit 1
fi
failed=0
for archive in $archives; do
    if grep -q -w -F "$archive" <<<"$notices"; then
        echo "in NOTICES.txt: $archive"
    else
        echo "FAIL: $archive is linked into hinded.exe but has no entry in NOTICES.txt"
        failed=1
    fi
done
exit $failed
