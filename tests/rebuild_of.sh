#!/usr/bin/env bash
# Configuring the release against a release's .buildinfo warns of each package
# whose version here is not the record's, with both versions, and is quiet when
# all are. Arguments: RECORD, the record this machine wrote, and the command
# that configures the release with this build's own settings, to which the
# build directory and the record are added.
set -u
record=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# configure RECORD: what configuring the release against RECORD says, its white
# space made single blanks.
configure() {
    rm -rf "$work/build"
    "${command[@]}" -B "$work/build" -DHINDED_REBUILD_OF="$1" 2>&1 | tr -s ' \n' '  '
}
command=("$@")

zip=$(sed -n 's/^ zip (= \([^)]*\)).*/\1/p' "$record")
if [[ -z $zip ]]; then
    echo "FAIL: the record names no version of zip: $record"
    exit 1
fi
sed "s/^ zip (= [^)]*)/ zip (= 0.0-older)/" "$record" >"$work/other.buildinfo"

said=$(configure "$work/other.buildinfo")
if [[ $said == *"zip is $zip here, the record has 0.0-older"* && $said == *" 1 package(s) differ"* ]]; then
    echo "a record with another zip: warned of zip $zip and 0.0-older, and of nothing else"
else
    echo "FAIL: no warning of zip's two versions alone; configuring said:"
    echo "$said"
    failed=1
fi
said=$(configure "$record")
if [[ $said == *"every recorded package is installed at its recorded version"* && $said != *Warning* ]]; then
    echo "this machine's own record: no warning"
else
    echo "FAIL: configuring with this machine's own record said:"
    echo "$said"
    failed=1
fi
exit $failed
