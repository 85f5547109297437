#!/usr/bin/env bash
# Configuring the release against a build record warns of each package whose
# version here is not the record's, with both versions, and is quiet when all
# are. Arguments: CMAKE SOURCE-DIR RECORD, the record this machine wrote.
set -u
cmake=$1 src=$2 record=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# configure RECORD: what configuring the release says, its white space made single blanks.
configure() {
    "$cmake" -S "$src" -B "$work/build" -DHINDED_PACKAGE=ON -DHINDED_STATIC=OFF -DBUILD_TESTING=OFF \
        -DHINDED_REBUILD_OF="$1" 2>&1 | tr -s ' \n' '  '
}

zip=$(sed -n 's/^ zip (= \([^)]*\)).*/\1/p' "$record")
if [[ -z $zip ]]; then
    echo "FAIL: the record names no version of zip: $record"
    exit 1
fi
sed "s/^ zip (= [^)]*)/ zip (= 0.0-older)/" "$record" >"$work/other.buildinfo"

said=$(configure "$work/other.buildinfo")
if [[ $said == *"zip is $zip here, the record has 0.0-older"* ]]; then
    echo "a record with another zip: warned of zip $zip and 0.0-older"
else
    echo "FAIL: no warning of zip's two versions; configuring said:"
    echo "$said"
    failed=1
fi
rm -rf "$work/build"
said=$(configure "$record")
if [[ $said == *"every recorded package is installed at its recorded version"* && $said != *Warning* ]]; then
    echo "this machine's own record: no warning"
else
    echo "FAIL: configuring with this machine's own record said:"
    echo "$said"
    failed=1
fi
exit $failed
