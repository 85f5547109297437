#!/usr/bin/env bash
# The release folder holds exactly this release's files: the source package
# with its .buildinfo and .changes, for each machine its Debian package with
# the package's .buildinfo and .changes, and the Windows zip, each named from
# the version and the machines here, not from the list
# that SHA256SUMS was written from; SHA256SUMS lists every other file of the
# folder, each once, with its sum. Arguments: FOLDER VERSION MACHINE...
set -u
folder=$1 version=$2
shift 2
cd "$folder" || exit 1
[[ -f SHA256SUMS ]] || { echo "FAIL: no SHA256SUMS in $folder"; exit 1; }
failed=0

# differ WHAT EXPECTED ACTUAL: reports the names in one list and not the other.
differ() {
    [[ $2 == "$3" ]] && return
    echo "FAIL: $1:"
    diff <(echo "$2") <(echo "$3") | sed -n 's/^</  missing: /p; s/^>/  not expected: /p'
    failed=1
}
expected=$(
    for machine in "$@"; do
        printf 'hinded_%s_%s.%s\n' "$version" "$machine" deb "$version" "$machine" buildinfo "$version" "$machine" changes
    done
    printf 'hinded_%s.%s\n' "$version" dsc "$version" tar.xz
    printf 'hinded_%s_source.%s\n' "$version" buildinfo "$version" changes
    echo "hinded-$version-win32.zip"
)
expected=$(LC_ALL=C sort <<<"$expected")
present=$(find . -mindepth 1 ! -name SHA256SUMS -printf '%P\n' | LC_ALL=C sort)
listed=$(sed 's/^[0-9a-f]\{64\}  //' SHA256SUMS | LC_ALL=C sort)
differ "the release folder does not hold exactly this release's files" "$expected" "$present"
differ "SHA256SUMS does not list exactly the folder's files" "$present" "$listed"
sha256sum --strict -c SHA256SUMS || failed=1
exit $failed
