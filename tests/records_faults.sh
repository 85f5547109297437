#!/usr/bin/env bash
# records.sh on the release's own amd64 records and on copies of them that
# differ in one fault, which the check must name: in the .buildinfo (whose
# sums in the .changes follow it), another SHA-256, MD5 or SHA-1 of the
# package, another Version, Build-Origin or DEB_BUILD_OPTIONS, a
# DEB_BUILD_PROFILES, no
# Build-Architecture, a second Architecture, the
# compiler or MinGW-w64 at another version, or MinGW-w64 or its compiler
# missing; in the
# .changes, another Version, a Binary that it does not list, no Changed-By,
# another SHA-256 or MD5 of the .buildinfo, the
# package in another Section, the zip not by hand, another commit or one cut
# short, and a distribution that lintian does not know, the Changes of an
# earlier entry too, another Changed-By, Maintainer, Urgency, Date, Format or
# Description, a second Architecture, another machine's package with its
# sums, fields that dpkg-genchanges does not write there (Closes,
# Built-For-Profiles, an X-Hinded-Note) or a second paragraph,
# and the zip where the check is given none, as on the other
# machines; in the .buildinfo, another Format, Source or
# Build-Architecture, and a debug symbols package; and a package whose
# changelog draws a warning of lintian's, or with a LICENSE beside its
# copyright, an info tag of lintian's, made again with both records' sums
# of it. The package and the zip are the release's, beside each copy but
# there. Arguments: CHECK DEB COMPILER SOURCE-DIR ZIP PACKAGE
# WINDOWS-BUILD, as records.sh takes them.
checker=$1 deb=$2 compiler=$3 source=$4 zip=$5 maker=$6 windows=$7
here=$(cd "$(dirname "$0")" && pwd)
shift 7
# shellcheck source=tests/common.sh
source "$here/common.sh"
stem=${deb%.deb}
name=$(basename "$stem")
nothing=$(sha256sum </dev/null | cut -d ' ' -f 1)
version=${name#*_} version=${version%_*}
previous=$(git -C "$source" rev-parse HEAD~1) || exit 1

# The faults, each in the copy of the records that is the working directory.
# A .buildinfo changed, and the .changes' sums of it with it, so that only the
# fault differs.
buildinfo() { sed -i "$1" "$name.buildinfo" && summed "$name.buildinfo" "$name.changes"; }
# summed FILE RECORD: RECORD's MD5, SHA-1 and SHA-256 of FILE made FILE's.
summed() {
    local file=$1 size sum digits
    size=$(stat -c %s "$file") || return 1
    for sum in md5:32 sha1:40 sha256:64; do
        digits=${sum#*:} sum=$("${sum%:*}sum" "$file" | cut -d ' ' -f 1)
        sed -i "s/^ [0-9a-f]\{$digits\} [0-9]*\( .*\)\? $file\$/ $sum $size\1 $file/" "$2" || return 1
    done
}
# The package with one fault, made with dpkg-deb -R and -b at its own time,
# and both records' sums of it (and the .changes' of the .buildinfo) with it.
package() {
    local fault=$1
    dpkg-deb -R "$name.deb" root && (cd root && eval "$fault") &&
        (cd root && find usr -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum >DEBIAN/md5sums) || return 1
    SOURCE_DATE_EPOCH=$(stat -c %Y root/usr/bin/hinded) dpkg-deb --root-owner-group -b root "$name.deb" >/dev/null &&
        rm -r root && summed "$name.deb" "$name.buildinfo" && summed "$name.deb" "$name.changes" &&
        summed "$name.buildinfo" "$name.changes"
}
changes() { sed -i "$1" "$name.changes"; }
# The changelog compressed fast, not with gzip -9 as dh_compress does: a
# warning of lintian's, no error.
fast_changelog() {
    local file=usr/share/doc/hinded/changelog.gz
    gzip -dc "$file" | gzip -1n >"$file.new" && touch -r "$file" "$file.new" && mv "$file.new" "$file"
}
version() { buildinfo "s/^ \\($1 (= [^)]*\\))/ \\1+other)/"; }
# The Changes of the entry before this one's too, as dpkg-genchanges -v
# writes them.
earlier_changes() { changes "/^Checksums-Sha1:\$/i \\ .\\n hinded (2.0.1) bookworm; urgency=medium\\n .\\n   * An earlier entry."; }
# Another machine's package beside this one's, with its sums in each list,
# as a .changes put together from two builds would list it.
second_package() {
    local file=${name%_*}_arm64.deb sum kind
    cp "$name.deb" "$file" || return 1
    for kind in sha256 sha1; do
        sum=$("${kind}sum" "$file" | cut -d ' ' -f 1) && changes "/^Checksums-${kind^}:\$/a \\ $sum $(stat -c %s "$file") $file" || return 1
    done
    changes "/^Files:\$/a \\ $(md5sum "$file" | cut -d ' ' -f 1) $(stat -c %s "$file") utils optional $file"
}
# A debug symbols package in the .buildinfo's lists, as dh_strip makes one
# unless told not to.
dbgsym() {
    local file=hinded-dbgsym_${version}_amd64.deb sum
    for sum in md5 sha1 sha256; do
        buildinfo "/^Checksums-${sum^}:\$/a \\ $("${sum}sum" <"$name.deb" | cut -d ' ' -f 1) 4096 $file" || return 1
    done
}
# The records as they are, checked as another machine's are, without the
# zip, which the .changes lists.
as_another_machines() { :; }

# Each case: its name, what the check must say where it fails (nothing where
# it must pass), and its fault, a function and its argument.
mapfile -t cases <<EOF
the release's records||true|
the .buildinfo: another sum of the package|FAIL: the package's MD5, SHA-1 and SHA-256|buildinfo|s/^ [0-9a-f]\\{64\\}\\( [0-9]* $name.deb\\)\$/ $nothing\\1/
the .buildinfo: another MD5 of the package|FAIL: the package's MD5, SHA-1 and SHA-256|buildinfo|s/^ [0-9a-f]\\{32\\}\\( [0-9]* $name.deb\\)\$/ $(md5sum </dev/null | cut -d ' ' -f 1)\\1/
the .buildinfo: another SHA-1 of the package|FAIL: the package's MD5, SHA-1 and SHA-256|buildinfo|s/^ [0-9a-f]\\{40\\}\\( [0-9]* $name.deb\\)\$/ $(sha1sum </dev/null | cut -d ' ' -f 1)\\1/
the .buildinfo: another Version|FAIL: the records' Version is the package's and the changelog's|buildinfo|s/^Version: .*/&+1/
the .changes: another Version|FAIL: the records' Version is the package's and the changelog's|changes|s/^Version: .*/&+1/
the .changes: a Binary that it does not list|FAIL: the records' Binary is the packages that the .changes lists|changes|s/^Binary: .*/& hinded-doc/
the .buildinfo: Build-Origin Ubuntu|FAIL: its Build-Origin is dpkg-vendor's|buildinfo|s/^Build-Origin: .*/Build-Origin: Ubuntu/
the .buildinfo: DEB_BUILD_OPTIONS with noopt|FAIL: its DEB_BUILD_OPTIONS are dpkg-buildpackage's parallel=N alone|buildinfo|s/^ DEB_BUILD_OPTIONS="/&noopt /
the .buildinfo: no Build-Architecture|no Build-Architecture|buildinfo|/^Build-Architecture:/d
the .buildinfo: Architecture amd64 source|FAIL: its one Architecture is amd64|buildinfo|s/^Architecture: .*/& source/
the .buildinfo: the compiler at another version|FAIL: the compiler for amd64 at its version here|version|$compiler
the .buildinfo: MinGW-w64 at another version|FAIL: $maker at its version here|version|$maker
the .buildinfo: no MinGW-w64|FAIL: $maker at its version here|buildinfo|/^ $maker (/d
the .buildinfo: no MinGW-w64 compiler|FAIL: the compiler that built $windows, at its version here|buildinfo|/^ g++-mingw-w64-i686[^ ]* (/d
the .changes: no Changed-By|no Changed-By|changes|/^Changed-By:/d
the .changes: another sum of the .buildinfo|FAIL: the .changes: the .buildinfo's SHA-1 and SHA-256|changes|s/^ [0-9a-f]\\{64\\}\\( [0-9]* $name.buildinfo\\)\$/ $nothing\\1/
the .changes: the package in another Section|FAIL: the .changes: the package with its MD5, Section and Priority|changes|s/^\\( [0-9a-f]* [0-9]* \\)[a-z]*\\( [a-z]* $name.deb\\)\$/\\1misc\\2/
the .changes: the zip not by hand|FAIL: the .changes: $(basename "$zip"), by hand|changes|s/ byhand - / utils optional /
the .changes: another MD5 of the .buildinfo|FAIL: the .changes: the .buildinfo with its MD5|changes|s/^ [0-9a-f]\\{32\\}\\( [0-9]* [a-z]* [a-z]* $name.buildinfo\\)\$/ $(md5sum </dev/null | cut -d ' ' -f 1)\\1/
the .changes: the commit cut short|FAIL: the .changes: the commit of $source|changes|s/^\\(X-Hinded-Commit: [0-9a-f]\\{12\\}\\).*/\\1/
the package: its changelog compressed with gzip -1|changelog-not-compressed-with-max-compression|package|fast_changelog
the .changes: another commit|FAIL: the .changes: the commit of $source|changes|s/^X-Hinded-Commit: .*/X-Hinded-Commit: $previous/
the .changes: a distribution that Debian does not know|bad-distribution-in-changes-file|changes|s/^Distribution: .*/Distribution: bookwrom/
the .changes: the Changes of an earlier entry too|+hinded (2.0.1) bookworm; urgency=medium|earlier_changes|
the .changes: another Changed-By|+someone else <someone@example.org>|changes|s/^Changed-By: .*/Changed-By: someone else <someone@example.org>/
the .changes: another Maintainer|+someone else <someone@example.org>|changes|s/^Maintainer: .*/Maintainer: someone else <someone@example.org>/
the .changes: another Urgency|+high|changes|s/^Urgency: .*/Urgency: high/
the .changes: another Date|+Sat, 01 Jan 2000 00:00:00 +0000|changes|s/^Date: .*/Date: Sat, 01 Jan 2000 00:00:00 +0000/
the .changes: another Format|+1.7|changes|s/^Format: .*/Format: 1.7/
the .changes: Architecture amd64 all|FAIL: the .changes: its one Architecture is amd64|changes|s/^Architecture: .*/& all/
the .changes: another Description|+hinded     - Five grades and their mean|changes|s/^ hinded .* - .*/ hinded     - Five grades and their mean/
the .changes: another machine's package, with its sums|hinded_${version}_arm64.deb is no package of $version for amd64|second_package|
the .buildinfo: another Format|+0.9|buildinfo|s/^Format: .*/Format: 0.9/
the .buildinfo: another Source|+hinded-other|buildinfo|s/^Source: .*/Source: hinded-other/
the .buildinfo: Build-Architecture i386|+i386|buildinfo|s/^Build-Architecture: .*/Build-Architecture: i386/
the .buildinfo: a debug symbols package too|+$(md5sum <"$deb" | cut -d ' ' -f 1) 4096 hinded-dbgsym_${version}_amd64.deb|dbgsym|
the package: a LICENSE beside its copyright|extra-license-file|package|cp "$source/LICENSE" usr/share/doc/hinded/LICENSE
the .changes: Closes: 999999|+Closes: 999999|changes|/^Changes:\$/i Closes: 999999
the .changes: Built-For-Profiles: nocheck|+Built-For-Profiles: nocheck|changes|/^Checksums-Sha1:\$/i Built-For-Profiles: nocheck
the .changes: an X-Hinded-Note|+X-Hinded-Note: made by hand|changes|\$a X-Hinded-Note: made by hand
the .changes: a second paragraph|+Comment: a second paragraph|changes|\$s/\$/\\n\\nComment: a second paragraph/
the .buildinfo: DEB_BUILD_PROFILES=nocheck|DEB_BUILD_PROFILES="nocheck"|buildinfo|/^ DEB_BUILD_OPTIONS=/a \\ DEB_BUILD_PROFILES="nocheck"
the .changes: the zip, checked as another machine's records|byhand - $(basename "$zip")|as_another_machines|
EOF
for i in "${!cases[@]}"; do
    IFS='|' read -r case said fault argument <<<"${cases[i]}"
    mkdir "$work/$i"
    cp "$deb" "$stem.buildinfo" "$stem.changes" "$zip" "$work/$i/"
    (cd "$work/$i" && "$fault" "$argument") >"$work/$i.out" 2>&1 || { check "$case: made" 1 "$(cat "$work/$i.out")"; continue; }
    given=("$work/$i/$(basename "$zip")" "$maker" "$windows")
    [[ $fault != as_another_machines ]] || given=()
    : >"$work/$i.status"
    {
        bash "$checker" "$work/$i/$name.deb" "$compiler" "$source" "${given[@]}" >"$work/$i.out" 2>&1
        echo $? >"$work/$i.status"
    } &
done
verdicts "${cases[@]}"
finish
