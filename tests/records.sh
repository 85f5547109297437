#!/usr/bin/env bash
# A Debian package's records as Debian's tools read them: dpkg's parser reads
# the .buildinfo beside it with every field that deb-buildinfo(5) requires, the
# package's machine as its one Architecture, the checksums of the package (and
# of FILE, where given), and COMPILER, and PACKAGE where given, at the versions
# installed here; and the .changes, which lists the package, the .buildinfo and
# FILE with their checksums, each with the package's Section and Priority,
# and names the commit that SOURCE-DIR is at. Where WINDOWS-BUILD, the build
# tree that made FILE, is given, the package that holds the C++ compiler that
# CMake found there is in the .buildinfo at its version here. lintian finds nothing in
# the .changes nor in what it lists.
# Arguments: DEB COMPILER SOURCE-DIR [FILE PACKAGE [WINDOWS-BUILD]], FILE
# another file that the records list (the zip) and PACKAGE one that made it.
deb=$1 compiler=$2 source=$3 other=${4-} maker=${5-} windows=${6-}
here=$(cd "$(dirname "$0")" && pwd)
shift 3
# shellcheck source=tests/common.sh
source "$here/common.sh"
stem=${deb%.deb}
machine=${stem##*_}

# read_record TYPE FILE REQUIRED...: FILE's fields as dpkg's parser reads a
# record of TYPE (Dpkg::Control's CTRL_FILE_TYPE), one a line, into
# $work/TYPE; the REQUIRED ones must be there, and not empty.
read_record() {
    perl -MDpkg::Control -e '
        my ($type, $file, @required) = @ARGV;
        my $record = Dpkg::Control->new(type => eval "Dpkg::Control::CTRL_FILE_$type");
        $record->load($file) or exit 1;
        for my $name (@required) {
            die "no $name\n" unless length($record->{$name} // "");
        }
        print "$_\t", $record->{$_} =~ s/\n/ /gr, "\n" for keys %$record;' "$@" >"$work/$1"
}
# field TYPE NAME: the value of one of them.
field() { sed -n "s/^$2\t//p" "$work/$1"; }
one_architecture() { [[ $(field BUILDINFO Architecture) == "$machine" ]] || { field BUILDINFO Architecture; return 1; }; }
# has_sum TYPE FILE: the record's SHA-256 and SHA-1 of FILE are FILE's, and
# its MD5 where it has a Checksums-Md5 (the .changes' is in Files).
has_sum() {
    local kind sum size
    size=$(stat -c %s "$2") || return 1
    for kind in Sha256 Sha1 Md5; do
        [[ $kind != Md5 || $1 == BUILDINFO ]] || continue
        sum=$("${kind,,}sum" "$2" | cut -d ' ' -f 1) || return 1
        [[ " $(field "$1" "Checksums-$kind") " == *" $sum $size $(basename "$2") "* ]] ||
            { echo "Checksums-$kind: $(field "$1" "Checksums-$kind")"; return 1; }
    done
}
# The records' Version is the package's and the source's changelog's.
versions() {
    local package changelog
    package=$(dpkg-deb -f "$deb" Version) && changelog=$(dpkg-parsechangelog -l "$source/debian/changelog" -S Version) || return 1
    echo "the package: $package, the changelog: $changelog, the .buildinfo: $(field BUILDINFO Version), the .changes: $(field CHANGES Version)"
    [[ $package == "$changelog" && $(field BUILDINFO Version) == "$package" && $(field CHANGES Version) == "$package" ]]
}
# Binary, in both records, is the packages that the .changes lists, by the
# names in their files.
binaries() {
    local listed
    listed=$(field CHANGES Files | tr ' ' '\n' | sed -n 's/_.*\.deb$//p' | LC_ALL=C sort -u | paste -s -d ' ')
    echo "listed: $listed; Binary: $(field CHANGES Binary) in the .changes, $(field BUILDINFO Binary) in the .buildinfo"
    [[ -n $listed && $(field CHANGES Binary) == "$listed" && $(field BUILDINFO Binary) == "$listed" ]]
}
origin() {
    local vendor
    vendor=$(dpkg-vendor --query Vendor) || return 1
    echo "Build-Origin: $(field BUILDINFO Build-Origin), dpkg-vendor: $vendor"
    [[ $(field BUILDINFO Build-Origin) == "$vendor" ]]
}
# The release sets no DEB_BUILD_OPTIONS: dpkg-buildpackage adds parallel=N
# alone, its processors' count, as its -j does by default. Another option,
# nocheck or noopt from the caller's environment, made other packages.
build_options() {
    local options
    options=$(field BUILDINFO Environment | grep -o 'DEB_BUILD_OPTIONS="[^"]*"')
    echo "${options:-no DEB_BUILD_OPTIONS}"
    [[ $options =~ ^DEB_BUILD_OPTIONS=\"parallel=[0-9]+\"$ ]]
}
# installed PACKAGE: the .buildinfo has PACKAGE at the version installed here.
installed() {
    local version
    version=$(dpkg-query -W -f='${Version}' "$1") || return 1
    echo "$1 (= $version)"
    [[ "$(field BUILDINFO Installed-Build-Depends)," == *" $1 (= $version),"* ]]
}
# listed FILE [SECTION PRIORITY]: the .changes' Files has FILE with its MD5
# and size, and with SECTION and PRIORITY, the .deb's own where not given.
listed() {
    local sum size section=${2-} priority=${3-}
    sum=$(md5sum "$1" | cut -d ' ' -f 1) && size=$(stat -c %s "$1") || return 1
    [[ -n $section ]] || section=$(dpkg-deb -f "$deb" Section) || return 1
    [[ -n $priority ]] || priority=$(dpkg-deb -f "$deb" Priority) || return 1
    echo "$sum $size $section $priority $(basename "$1")"
    [[ " $(field CHANGES Files) " == *" $sum $size $section $priority $(basename "$1") "* ]] || { field CHANGES Files; return 1; }
}
# The commit that the source tree is at, "+changes" where a file that git
# tracks has changed; a file that git does not track is no part of the build.
commit() {
    local commit status
    commit=$(git -C "$source" rev-parse HEAD) && status=$(git -C "$source" status --porcelain --untracked-files=no) || return 1
    [[ -z $status ]] || commit+=+changes
    echo "X-Hinded-Commit: $(field CHANGES X-Hinded-Commit), the source tree: $commit"
    [[ $(field CHANGES X-Hinded-Commit) == "$commit" ]]
}
# The package that holds the C++ compiler that CMake found for a build tree, as
# its CMakeFiles record it.
compiler_of() {
    local path owner
    path=$(cat "$1"/CMakeFiles/*/CMakeCXXCompiler.cmake | sed -n 's/^set(CMAKE_CXX_COMPILER "\(.*\)")$/\1/p')
    [[ -n $path ]] || { echo "no C++ compiler recorded in $1"; return 1; }
    owner=$(dpkg -S "$(realpath "$path")" 2>/dev/null || dpkg -S "$path") || { echo "no package holds $path"; return 1; }
    grep -v '^diversion ' <<<"$owner" | sed -n '1s/: .*//p' | sed 's/:[a-z0-9]*$//'
}
the_compiler_of() {
    local package
    package=$(compiler_of "$1") || { echo "$package"; return 1; }
    installed "$package"
}

buildinfo_fields=(Format Source Binary Architecture Version Checksums-Md5 Checksums-Sha1 Checksums-Sha256
    Build-Architecture Installed-Build-Depends)
changes_fields=(Format Date Source Binary Architecture Version Distribution Maintainer Changed-By Description
    Changes Checksums-Sha1 Checksums-Sha256 Files X-Hinded-Commit)
step "dpkg reads $(basename "$stem").buildinfo, with every required field" read_record BUILDINFO "$stem.buildinfo" "${buildinfo_fields[@]}"
step "dpkg reads $(basename "$stem").changes, with every field" read_record CHANGES "$stem.changes" "${changes_fields[@]}"
((failed == 0)) || { finish; exit; }
step "its one Architecture is $machine" one_architecture
step "the package's MD5, SHA-1 and SHA-256" has_sum BUILDINFO "$deb"
step "the records' Version is the package's and the changelog's" versions
step "the records' Binary is the packages that the .changes lists" binaries
step "its Build-Origin is dpkg-vendor's" origin
step "its DEB_BUILD_OPTIONS are dpkg-buildpackage's parallel=N alone" build_options
step "the compiler for $machine at its version here" installed "$compiler"
step "the .changes: the package's SHA-1 and SHA-256" has_sum CHANGES "$deb"
step "the .changes: the .buildinfo's SHA-1 and SHA-256" has_sum CHANGES "$stem.buildinfo"
step "the .changes: the package with its MD5, Section and Priority" listed "$deb"
step "the .changes: the .buildinfo with its MD5, and the package's Section and Priority" listed "$stem.buildinfo"
step "the .changes: the commit of $source" commit
if [[ -n $other ]]; then
    step "the MD5, SHA-1 and SHA-256 of $(basename "$other")" has_sum BUILDINFO "$other"
    step "the .changes: the SHA-1 and SHA-256 of $(basename "$other")" has_sum CHANGES "$other"
    step "the .changes: $(basename "$other"), by hand" listed "$other" byhand -
    step "$maker at its version here" installed "$maker"
    if [[ -n $windows ]]; then
        step "the compiler that built $windows, at its version here" the_compiler_of "$windows"
    fi
fi
step "lintian: nothing in $(basename "$stem").changes" lintian --fail-on error,warning "$stem.changes"
finish
