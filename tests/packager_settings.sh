#!/usr/bin/env bash
# The packager's settings, given other values than their defaults, reach every
# package and record: a release made without its tests, with another
# HINDED_MAINTAINER and another release time (HINDED_SOURCE_DATE_EPOCH, while
# SOURCE_DATE_EPOCH in the environment says a third), must
# name that maintainer in each .deb and in each .changes (Maintainer and
# Changed-By), carry that time on every file in each .deb and in the zip and in
# each .buildinfo's SOURCE_DATE_EPOCH, and date each manual by it; and the
# packager's own dpkg settings (buildpackage.conf) reach no .dsc nor .tar.xz.
# Arguments: SOURCE-DIR TREE CMAKE, TREE where that release is made.
set -u
source=$1 tree=$2 cmake=$3
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/common.sh
source "$here/common.sh"
# shellcheck source=tests/dpkg_defaults.sh
source "$here/dpkg_defaults.sh"
maintainer='Another Packager <packager@example.net>'
# An even number of seconds, which DOS time in the zip can hold, and in the
# past, as the sources' time always is: dpkg clamps the files' times to it.
epoch=1700000000
folder=$tree/packages
# Settings of the packager's own that would change the source package.
mkdir -p "$work/settings/dpkg" &&
    printf '%s\n' compression-level=9 source-option=-DVcs-Browser=https://example.net/packager \
        >"$work/settings/dpkg/buildpackage.conf" || exit 1

# Made afresh: a sub-build's cache would keep a setting that it no longer
# receives. SOURCE_DATE_EPOCH in the environment says another time, which the
# packager's setting overrides.
make_release() {
    export XDG_CONFIG_HOME=$work/settings
    rm -rf "$tree" && SOURCE_DATE_EPOCH=1600000000 "$cmake" -S "$source" -B "$tree" -DHINDED_PACKAGE=ON -DHINDED_STATIC=OFF -DCMAKE_BUILD_TYPE=None -DBUILD_TESTING=OFF \
        "-DHINDED_MAINTAINER=$maintainer" -DHINDED_SOURCE_DATE_EPOCH=$epoch "-DHINDED_RELEASE_DIR=$folder" &&
        SOURCE_DATE_EPOCH=1600000000 "$cmake" --build "$tree" --target packages --parallel 4
}
# is WHAT GOT: GOT is what WHAT must be.
is() {
    echo "$1: $2"
    [[ $2 == "$3" ]]
}
# The time of every member of a .deb's data, and the date of its manual.
deb_times() {
    dpkg-deb --fsys-tarfile "$1" | python3 -c '
import sys, tarfile
epoch = int(sys.argv[1])
others = [m.name for m in tarfile.open(fileobj=sys.stdin.buffer, mode="r|") if m.mtime != epoch]
print("not at the release time:", others or "none")
sys.exit(1 if others else 0)' "$epoch"
}
# The manual's footer, as mandoc renders it, has the date in one of the forms
# that manuals write.
manual_date() {
    local footer
    footer=$(dpkg-deb --fsys-tarfile "$1" | tar -x -O ./usr/share/man/man1/hinded.1.gz | zcat | mandoc -T ascii | col -b | sed '/^ *$/d' | tail -n 1)
    echo "the manual's footer: $footer"
    [[ $footer == *"$(date -u -d "@$epoch" '+%B %-d, %Y')"* || $footer == *"$(date -u -d "@$epoch" '+%Y-%m-%d')"* ]]
}
zip_times() {
    local times
    times=$(unzip -Z -T "$1" | awk '/^[-d]/ && NF == 8 { print $7, $8 }')
    echo "$times"
    [[ -n $times ]] && ! grep -v -F "$(TZ=UTC date -d "@$epoch" +%Y%m%d.%H%M%S) " <<<"$times"
}
# record_field FILE NAME: a field of a .changes or .buildinfo, as dpkg reads it.
record_field() {
    perl -MDpkg::Control -e '
        my $record = Dpkg::Control->new(type => Dpkg::Control::CTRL_FILE_CHANGES);
        $record->load($ARGV[0]) or exit 1;
        print $record->{$ARGV[1]} // "";' "$1" "$2"
}
source_date_epoch() {
    local environment
    environment=$(perl -MDpkg::Control -e '
        my $record = Dpkg::Control->new(type => Dpkg::Control::CTRL_FILE_BUILDINFO);
        $record->load($ARGV[0]) or exit 1;
        print $record->{Environment};' "$1") || return 1
    is "$(basename "$1")'s SOURCE_DATE_EPOCH" "$(sed -n 's/^ *SOURCE_DATE_EPOCH=//p' <<<"$environment")" "\"$epoch\""
}

step "a release with maintainer '$maintainer' and time $epoch, made in $tree" make_release
((failed == 0)) || { finish; exit; }
debs=("$folder"/*.deb)
((${#debs[@]} > 1)) || { check "the release's packages in $folder" 1; finish; exit; }
for deb in "${debs[@]}"; do
    name=$(basename "$deb" .deb)
    step "$name: Maintainer" is Maintainer "$(dpkg-deb -f "$deb" Maintainer)" "$maintainer"
    step "$name: the time of every file" deb_times "$deb"
    step "$name: the manual's date" manual_date "$deb"
    step "$name.changes: Maintainer" is Maintainer "$(record_field "$folder/$name.changes" Maintainer)" "$maintainer"
    step "$name.changes: Changed-By" is Changed-By "$(record_field "$folder/$name.changes" Changed-By)" "$maintainer"
    step "$name.buildinfo: SOURCE_DATE_EPOCH" source_date_epoch "$folder/$name.buildinfo"
done
for dsc in "$folder"/*.dsc; do
    step "$(basename "$dsc"): no field of the packager's settings" dsc_fields "$dsc"
    step "$(basename "$dsc" .dsc).tar.xz: compressed by dpkg's default" xz_defaults "${dsc%.dsc}.tar.xz"
done
for zip in "$folder"/*.zip; do
    step "$(basename "$zip"): the time of every entry" zip_times "$zip"
done
finish
