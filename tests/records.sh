#!/usr/bin/env bash
# A Debian package's records as Debian's tools read them: dpkg's parser reads
# the .buildinfo beside it with every field that deb-buildinfo(5) requires, the
# package's machine as its one Architecture, the checksums of the package (and
# of FILE, where given), and COMPILER, and PACKAGE where given, at the versions
# installed here; lintian finds nothing in the .changes nor in what it lists.
# Arguments: DEB COMPILER [FILE PACKAGE], FILE another file that the records
# list (the zip) and PACKAGE one that made it.
deb=$1 compiler=$2 other=${3-} maker=${4-}
here=$(cd "$(dirname "$0")" && pwd)
shift 2
source "$here/common.sh"
stem=${deb%.deb}
machine=${stem##*_}

# The .buildinfo's fields as dpkg's parser reads them, one a line; the
# required ones must be there, and not empty.
read_record() {
    perl -MDpkg::Control -e '
        my $record = Dpkg::Control->new(type => Dpkg::Control::CTRL_FILE_BUILDINFO);
        $record->load($ARGV[0]) or exit 1;
        for my $name (qw(Format Source Binary Architecture Version Checksums-Md5 Checksums-Sha1
                         Checksums-Sha256 Build-Architecture Installed-Build-Depends)) {
            die "no $name\n" unless length($record->{$name} // "");
        }
        print "$_\t", $record->{$_} =~ s/\n/ /gr, "\n" for keys %$record;' "$stem.buildinfo" >"$work/fields"
}
# field NAME: the value of one of them.
field() { sed -n "s/^$1\t//p" "$work/fields"; }
one_architecture() { [[ $(field Architecture) == "$machine" ]] || { field Architecture; return 1; }; }
# has_sum FILE: the record's SHA-256 of FILE is FILE's.
has_sum() {
    local sum size
    sum=$(sha256sum "$1" | cut -d ' ' -f 1) && size=$(stat -c %s "$1") || return 1
    [[ " $(field Checksums-Sha256) " == *" $sum $size $(basename "$1") "* ]] || { field Checksums-Sha256; return 1; }
}
# installed PACKAGE: the record has PACKAGE at the version installed here.
installed() {
    local version
    version=$(dpkg-query -W -f='${Version}' "$1") || return 1
    echo "$1 (= $version)"
    [[ "$(field Installed-Build-Depends)," == *" $1 (= $version),"* ]]
}

step "dpkg reads $(basename "$stem").buildinfo, with every required field" read_record
((failed == 0)) || { finish; exit; }
step "its one Architecture is $machine" one_architecture
step "the package's SHA-256" has_sum "$deb"
step "the compiler for $machine at its version here" installed "$compiler"
if [[ -n $other ]]; then
    step "the SHA-256 of $(basename "$other")" has_sum "$other"
    step "$maker at its version here" installed "$maker"
fi
step "lintian: nothing in $(basename "$stem").changes" lintian --fail-on error,warning "$stem.changes"
finish
