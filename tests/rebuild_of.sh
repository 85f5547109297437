#!/usr/bin/env bash
# Configuring the release against a release's .buildinfo warns first of each
# differing package that makes the bytes, with both versions, and of each that
# is not installed here, sums up the other differences in one line, reads a
# name without a machine as dpkg-genbuildinfo writes it, and is quiet when all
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
libwine=$(recorded libwine) libwine_i386=$(recorded libwine:i386)
if [[ -z $zip || -z $lintian || -z $libc || -z $libc_arm64 || -z $libwine || -z $libwine_i386 ]]; then
    echo "FAIL: the record does not name zip, lintian, libc6, libc6:arm64, libwine and libwine:i386 with their versions: $record"
    exit 1
fi

# database NAME EDIT: a copy of dpkg's database in $work/NAME, which
# DPKG_ADMINDIR points dpkg's tools at, with each paragraph of its status
# edited by the perl EDIT.
database() {
    mkdir "$work/$1"
    for entry in /var/lib/dpkg/*; do
        [[ $entry == */status ]] || ln -s "$entry" "$work/$1/"
    done
    perl -00 -pe "$2" /var/lib/dpkg/status >"$work/$1/status"
}
# An installed libc6:arm64 of another version than libc6:amd64.
database arm64-libc 's/^Version: .*$/Version: 0.0-arm64/m if /^Package: libc6\n/m && /^Architecture: arm64$/m'
# libwine installed for i386 alone, as wine32:i386 brings it, and then of
# another version than the record's.
amd64_libwine='/^Package: libwine\n/m && /^Architecture: amd64$/m'
database i386-libwine "\$_ = '' if $amd64_libwine"
database other-i386-libwine "\$_ = '' if $amd64_libwine; s/^Version: .*\$/Version: 0.0-i386/m if /^Package: libwine\\n/m"
# zip on hold, as a rebuilder may keep it at the record's version.
database held-zip 's/^Status: install /Status: hold /m if /^Package: zip\n/m'
# libc6:i386, a name's later machine, of another version than amd64's first.
database i386-libc 's/^Version: .*$/Version: 0.0-i386/m if /^Package: libc6\n/m && /^Architecture: i386$/m'
# libwine of both machines in states short of installed: removed with its
# configuration kept, unpacked, half-configured.
states=(config-files unpacked half-configured)
for state in "${states[@]}"; do
    database "libwine-$state" "s/^Status: .*\$/Status: $([[ $state == config-files ]] && echo deinstall || echo install) ok $state/m if /^Package: libwine\\n/m"
done
# query DATABASE PACKAGE: PACKAGE's status and version in DATABASE, as dpkg-query reads them.
query() { DPKG_ADMINDIR=$1 dpkg-query -W -f '${db:Status-Abbrev}${Version}' "$2" 2>/dev/null; }
if [[ $(query "$work/i386-libwine" libwine:amd64) == ii* || $(query "$work/i386-libwine" libwine:i386) != ii* ||
    $(query "$work/held-zip" zip) != "hi $zip" ]]; then
    echo "FAIL: the copies of dpkg's database do not have libwine for i386 alone and zip on hold"
    exit 1
fi

# genbuildinfo NAME BUILD-DEPENDS: $work/NAME.buildinfo, the record that
# dpkg-genbuildinfo writes of a build with BUILD-DEPENDS on the copy $work/NAME.
genbuildinfo() {
    mkdir -p "$work/$1-build/debian"
    (
        cd "$work/$1-build" || exit 1
        printf 'Source: hinded\nBuild-Depends: %s\n\nPackage: hinded\nArchitecture: amd64\nDescription: a build\n' \
            "$2" >debian/control
        printf 'hinded (1.0) unstable; urgency=medium\n\n  * A build.\n\n -- hinded <hinded@example.org>  Thu, 01 Jan 1970 00:00:00 +0000\n' \
            >debian/changelog
        # dpkg-genbuildinfo writes no record of a build that made nothing.
        touch hinded_1.0_amd64.deb
        dpkg-distaddfile hinded_1.0_amd64.deb utils optional &&
            dpkg-genbuildinfo --admindir="$work/$1" --build=binary -u. -O"$work/$1.buildinfo"
    ) >"$work/$1-build.log" 2>&1
}
# names NAME: the packages, with their versions, that $work/NAME.buildinfo names.
names() { sed -n 's/^ \([^ ]*\) (= \([^)]*\)).*/\1 \2/p' "$work/$1.buildinfo"; }

# A build of wine and wine32:i386 with that i386 libwine alone, whose record
# names it with and without its machine.
genbuildinfo i386-libwine 'wine, wine32:i386'
if ! names i386-libwine | grep -q '^libwine ' || ! names i386-libwine | grep -q '^libwine:i386 '; then
    echo "FAIL: dpkg-genbuildinfo did not name libwine with and without its machine:"
    cat "$work/i386-libwine-build.log"
    exit 1
fi
# A build with libc6 and libc6:i386, whose record names the first machine's
# by the name alone.
genbuildinfo i386-libc 'libc6, libc6:i386'
if ! names i386-libc | grep -qx "libc6 $libc" || ! names i386-libc | grep -qx 'libc6:i386 0.0-i386'; then
    echo "FAIL: dpkg-genbuildinfo did not name libc6 at $libc and libc6:i386 at 0.0-i386:"
    cat "$work/i386-libc-build.log"
    exit 1
fi
# dpkg-genbuildinfo counts a package as installed in none of those states.
for state in "${states[@]}"; do
    genbuildinfo "libwine-$state" 'wine, wine32:i386'
    if ! names "libwine-$state" | grep -q '^wine ' || names "libwine-$state" | grep -q '^libwine'; then
        echo "FAIL: dpkg-genbuildinfo named libwine $state, or not wine:"
        cat "$work/libwine-$state-build.log"
        exit 1
    fi
done
# Each case: what it is, the record and its edit, the database, what
# configuring must say (a|b: both), and what it must not.
cases=(
    "a record with another lintian|$record|s/^ lintian (= [^)]*)/ lintian (= 0.0-older)/|/var/lib/dpkg|1 package(s) whose programs make none of the bytes differ from the record: lintian|every package that makes the release's bytes is at its recorded version|Warning"
    "libc6 without a machine, where only arm64's is the record's|$record|s/^ libc6 (= [^)]*)/ libc6 (= 0.0-arm64)/|$work/arm64-libc|libc6, which makes the release's bytes, is $libc here, the record has 0.0-arm64|libc6:arm64, which makes the release's bytes, is 0.0-arm64 here, the record has $libc_arm64|make none of the bytes"
    "a record with a package not installed here|$record|s/^Installed-Build-Depends: *$/&\n hinded-absent-tool (= 1.0),/|/var/lib/dpkg|hinded-absent-tool is not installed here, the record has 1.0|packages may not be the same bytes|make none of the bytes"
    "this machine's own record|$record||/var/lib/dpkg|every package that makes the release's bytes is at its recorded version||Warning"
    "this machine's own record, with zip on hold|$record||$work/held-zip|every package that makes the release's bytes is at its recorded version||Warning"
    "the own record of a machine with i386's libwine alone|$work/i386-libwine.buildinfo||$work/i386-libwine|every package that makes the release's bytes is at its recorded version||Warning"
    "libwine without a machine, where i386's alone is installed, of another version|$record||$work/other-i386-libwine|2 package(s) whose programs make none of the bytes differ from the record: libwine:i386, libwine|every package that makes the release's bytes is at its recorded version|Warning"
    "the own record of a machine whose libc6:i386 is another version than libc6|$work/i386-libc.buildinfo||$work/i386-libc|every package that makes the release's bytes is at its recorded version||Warning"
)
for state in "${states[@]}"; do
    cases+=("this machine's own record, with libwine $state|$record||$work/libwine-$state|libwine is not installed here, the record has $libwine|libwine:i386 is not installed here, the record has $libwine_i386|make none of the bytes")
done
# Records of zip at versions that dpkg finds other than the one here: older,
# its upstream version alone, another Debian revision, an epoch, a security
# update's suffix. Each is a differing package that makes the bytes.
upstream=${zip%-*} revision=${zip##*-}
for version in 0.0-older "$upstream" "$upstream-$((${revision%%[^0-9]*} + 1))" "1:$zip" "$zip+deb12u1"; do
    if dpkg --compare-versions "$version" eq "$zip"; then
        echo "FAIL: dpkg finds zip $version the same as $zip here"
        failed=1
    fi
    cases+=("a record with zip $version|$record|s/^ zip (= [^)]*)/ zip (= $version)/|/var/lib/dpkg|zip, which makes the release's bytes, is $zip here, the record has $version|packages may not be the same bytes|make none of the bytes")
done
for case in "${cases[@]}"; do
    IFS='|' read -r what source edit database expected also unexpected <<<"$case"
    sed "$edit" "$source" >"$work/record.buildinfo"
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
