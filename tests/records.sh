#!/usr/bin/env bash
# A Debian package's records as Debian's tools read them: dpkg's parser reads
# the .buildinfo beside it with every field that deb-buildinfo(5) requires, the
# package's machine as its one Architecture, the checksums of the package (and
# of FILE, where given), and COMPILER, and PACKAGE where given, at the versions
# installed here; and the .changes, which lists the package, the .buildinfo and
# FILE with their checksums, each with the package's Section and Priority,
# and names the commit that SOURCE-DIR is at. The .changes is the package's
# machine's alone, its fields from the top entry of the package's changelog
# as dpkg-parsechangelog reads it, and its Format, Description and lists of
# files what dpkg-genchanges writes for the package, the .buildinfo and FILE;
# whole, it is dpkg-genchanges' own, given the entry's Maintainer and the
# commit, and nothing more: no field nor paragraph of its own. The .buildinfo's Format and lists of files are what
# dpkg-genbuildinfo writes for the package and FILE, its Source the entry's,
# its Build-Architecture this machine's. Where WINDOWS-BUILD, the build
# tree that made FILE, is given, the package that holds the C++ compiler that
# CMake found there is in the .buildinfo at its version here. lintian finds nothing in
# the .changes nor in what it lists, not even an info tag.
# Arguments: DEB COMPILER SOURCE-DIR [FILE PACKAGE [WINDOWS-BUILD]], FILE
# another file that the records list (the zip) and PACKAGE one that made it.
deb=$1 compiler=$2 source=$3 other=${4-} maker=${5-} windows=${6-}
here=$(cd "$(dirname "$0")" && pwd)
shift 3
# shellcheck source=tests/common.sh
source "$here/common.sh"
stem=${deb%.deb}
machine=${stem##*_}
# Where the package and the files beside it are, for dpkg's tools that run
# in folders of their own.
folder=$(cd "$(dirname "$deb")" && pwd)

# read_record NAME TYPE FILE REQUIRED...: FILE's fields as dpkg's parser
# reads a record of TYPE (Dpkg::Control's CTRL_TYPE), one a line, into
# $work/NAME, and each whole, its lines as they are, into $work/NAME.d/FIELD;
# the REQUIRED ones must be there, and not empty.
read_record() {
    mkdir -p "$work/$1.d" || return 1
    perl -MDpkg::Control -e '
        my ($type, $file, $folder, @required) = @ARGV;
        my $record = Dpkg::Control->new(type => eval "Dpkg::Control::CTRL_$type");
        $record->load($file) or exit 1;
        for my $name (@required) {
            die "no $name\n" unless length($record->{$name} // "");
        }
        for my $name (keys %$record) {
            open(my $out, ">", "$folder/$name") or die "$folder/$name: $!\n";
            print $out $record->{$name}, "\n";
            print "$name\t", $record->{$name} =~ s/\n/ /gr, "\n";
        }' "$2" "$3" "$work/$1.d" "${@:4}" >"$work/$1"
}
# field TYPE NAME: the value of one of them.
field() { sed -n "s/^$2\t//p" "$work/$1"; }
# same_field RECORD FIELD TRUTH [TRUTH-FIELD]: FIELD of RECORD, whole, is
# TRUTH-FIELD of TRUTH (FIELD where not given), both as read_record read them.
same_field() {
    local found=$work/$1.d/$2 truth=$work/$3.d/${4-$2}
    [[ -f $found ]] || { echo "$(said "$1") has no $2"; return 1; }
    [[ -f $truth ]] || { echo "$(said "$3") has no ${4-$2}"; return 1; }
    cmp -s "$truth" "$found" && return
    show_difference "$truth" "$found" "$(said "$3" of) ${4-$2}" "$(said "$1" of) $2"
    return 1
}
# said RECORD [of]: the record's name as a person reads it, or its possessive.
said() {
    local name
    case $1 in
    BUILDINFO) name="the .buildinfo" ;; CHANGES) name="the .changes" ;; *) name=${1,,} ;;
    esac
    [[ -z ${2-} ]] || { [[ $name == *s ]] && name+="'" || name+="'s"; }
    echo "$name"
}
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
# names in their files, each NAME_VERSION_MACHINE.deb of this release (its
# Version without an epoch) and this machine.
binaries() {
    local listed file version
    version=$(dpkg-deb -f "$deb" Version) || return 1
    version=${version#*:}
    for file in $(sed -n 's/^[0-9a-f]* [0-9]* [^ ]* [^ ]* \(.*\.deb\)$/\1/p' "$work/CHANGES.d/Files"); do
        [[ $file =~ ^([a-z0-9][a-z0-9.+-]+)_${version//+/\\+}_${machine}\.deb$ ]] ||
            { echo "$file is no package of $version for $machine"; return 1; }
        listed+=" ${BASH_REMATCH[1]}"
    done
    listed=$(tr ' ' '\n' <<<"$listed" | sed '/^$/d' | LC_ALL=C sort -u | paste -s -d ' ')
    echo "listed: $listed; Binary: $(field CHANGES Binary) in the .changes, $(field BUILDINFO Binary) in the .buildinfo"
    [[ -n $listed && $(field CHANGES Binary) == "$listed" && $(field BUILDINFO Binary) == "$listed" ]]
}
# The package's changelog, which deb_package holds to the source package's,
# as dpkg-parsechangelog reads its top entry alone: dpkg-genchanges' Source,
# Version, Distribution, Urgency, Date and Changes, and the entry's Maintainer
# as its Changed-By, and as its Maintainer too, debian/control's, which the
# release writes as the entry's own.
changelog_fields() {
    local pair failed=0
    dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/hinded/changelog.gz | gzip -dc >"$work/changelog" &&
        dpkg-parsechangelog -l "$work/changelog" >"$work/parsed" &&
        read_record DPKG-PARSECHANGELOG CHANGELOG "$work/parsed" || return 1
    for pair in Source Version Distribution Urgency Date Changes Maintainer Changed-By:Maintainer; do
        same_field CHANGES "${pair%%:*}" DPKG-PARSECHANGELOG "${pair#*:}" || failed=1
    done
    return $failed
}
# dpkg-genchanges' own .changes for this machine's package, its .buildinfo
# and, where given, FILE by hand, in a folder with debian/control and the
# package's changelog: dpkg-genchanges lists what debian/files names, the
# package with its own Section and Priority, and the .buildinfo with them.
# dpkg_folder NAME FILE...: $work/NAME, with debian/control, the package's
# changelog, and a debian/files that lists the package and FILEs with its
# Section and Priority, and FILE by hand where given.
dpkg_folder() {
    local into=$work/$1 section priority name
    shift
    section=$(dpkg-deb -f "$deb" Section) && priority=$(dpkg-deb -f "$deb" Priority) || return 1
    mkdir -p "$into/debian" && cp "$source/debian/control" "$work/changelog" "$into/debian/" || return 1
    {
        for name in "$deb" "$@"; do
            echo "$(basename "$name") $section $priority"
        done
        [[ -z $other ]] || echo "$(basename "$other") byhand -"
    } >"$into/debian/files"
}
# It is given the two fields that it cannot know: the Maintainer, the top
# entry's (changelog_fields holds the .changes' to it), which the release
# writes for debian/control's, and X-Hinded-Commit, the commit that git says
# the sources are at; and no build profile, as the release has none.
genchanges() {
    local maintainer commit
    dpkg_folder genchanges "$stem.buildinfo" && maintainer=$(field DPKG-PARSECHANGELOG Maintainer) && commit=$(source_commit) ||
        return 1
    (cd "$work/genchanges" && env -u DEB_BUILD_PROFILES DEB_HOST_ARCH="$machine" dpkg-genchanges -b -u"$folder" \
        -m"$maintainer" -DX-Hinded-Commit="$commit" -O"$work/genchanges.changes") || return 1
    read_record DPKG-GENCHANGES FILE_CHANGES "$work/genchanges.changes"
}
# The .changes, whole, is dpkg-genchanges' own: no field, line or paragraph
# more or less.
whole_changes() {
    cmp -s "$work/genchanges.changes" "$stem.changes" && return
    show_difference "$work/genchanges.changes" "$stem.changes" "dpkg-genchanges' .changes" "the .changes"
    return 1
}
# The .changes' Format and Description are dpkg-genchanges', and it lists its
# files, with their sums, and nothing more: no other machine's package, no
# zip in a .changes that has none.
as_genchanges() {
    local name failed=0
    for name in "$@"; do
        same_field CHANGES "$name" DPKG-GENCHANGES || failed=1
    done
    return $failed
}
# dpkg-genbuildinfo's own .buildinfo for the package and, where given, FILE
# by hand, in a folder as genchanges' is: its Format and its lists of files,
# which name no other.
genbuildinfo() {
    dpkg_folder genbuildinfo || return 1
    (cd "$work/genbuildinfo" && DEB_HOST_ARCH=$machine dpkg-genbuildinfo --build=any -u"$folder" -O"$work/genbuildinfo.buildinfo") &&
        read_record DPKG-GENBUILDINFO FILE_BUILDINFO "$work/genbuildinfo.buildinfo" || return 1
    # This machine's own, where the release is built.
    mkdir -p "$work/DPKG-ARCHITECTURE.d" && dpkg-architecture -q DEB_BUILD_ARCH >"$work/DPKG-ARCHITECTURE.d/Build-Architecture"
}
as_genbuildinfo() {
    local name failed=0
    for name in Format Checksums-Md5 Checksums-Sha1 Checksums-Sha256; do
        same_field BUILDINFO "$name" DPKG-GENBUILDINFO || failed=1
    done
    same_field BUILDINFO Source DPKG-PARSECHANGELOG || failed=1
    same_field BUILDINFO Build-Architecture DPKG-ARCHITECTURE || failed=1
    return $failed
}
changes_architecture() { [[ $(field CHANGES Architecture) == "$machine" ]] || { field CHANGES Architecture; return 1; }; }
origin() {
    local vendor
    vendor=$(dpkg-vendor --query Vendor) || return 1
    echo "Build-Origin: $(field BUILDINFO Build-Origin), dpkg-vendor: $vendor"
    [[ $(field BUILDINFO Build-Origin) == "$vendor" ]]
}
# The release sets no DEB_BUILD_OPTIONS: dpkg-buildpackage adds parallel=N
# alone, its processors' count, as its -j does by default. Another option,
# nocheck or noopt from the caller's environment, made other packages. Nor
# DEB_BUILD_PROFILES: a profile from the caller's environment (nocheck) drops
# Build-Depends from what dpkg-buildpackage checks and the .buildinfo names.
build_options() {
    local options profiles
    options=$(field BUILDINFO Environment | grep -o 'DEB_BUILD_OPTIONS="[^"]*"')
    profiles=$(field BUILDINFO Environment | grep -o 'DEB_BUILD_PROFILES="[^"]*"')
    echo "${options:-no DEB_BUILD_OPTIONS}; ${profiles:-no DEB_BUILD_PROFILES}"
    [[ $options =~ ^DEB_BUILD_OPTIONS=\"parallel=[0-9]+\"$ && -z $profiles ]]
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
source_commit() {
    local commit status
    commit=$(git -C "$source" rev-parse HEAD) && status=$(git -C "$source" status --porcelain --untracked-files=no) || return 1
    [[ -z $status ]] || commit+=+changes
    echo "$commit"
}
commit() {
    local commit
    commit=$(source_commit) || return 1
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
step "dpkg reads $(basename "$stem").buildinfo, with every required field" read_record BUILDINFO FILE_BUILDINFO "$stem.buildinfo" "${buildinfo_fields[@]}"
step "dpkg reads $(basename "$stem").changes, with every field" read_record CHANGES FILE_CHANGES "$stem.changes" "${changes_fields[@]}"
((failed == 0)) || { finish; exit; }
step "its one Architecture is $machine" one_architecture
step "the .changes: its one Architecture is $machine" changes_architecture
step "the .changes: Source, Version, Distribution, Urgency, Date, Changes, Maintainer and Changed-By are dpkg-parsechangelog's of the top entry" changelog_fields
step "dpkg-genchanges lists the package, the .buildinfo${other:+ and $(basename "$other")}" genchanges
step "the .changes: Format, Description, Files and checksums are dpkg-genchanges'" as_genchanges Format Description Files Checksums-Sha1 Checksums-Sha256
step "the .changes, whole, is dpkg-genchanges'" whole_changes
step "dpkg-genbuildinfo lists the package${other:+ and $(basename "$other")}" genbuildinfo
step "the .buildinfo: Format and checksums are dpkg-genbuildinfo's, Source dpkg-parsechangelog's, Build-Architecture dpkg-architecture's" as_genbuildinfo
step "the package's MD5, SHA-1 and SHA-256" has_sum BUILDINFO "$deb"
step "the records' Version is the package's and the changelog's" versions
step "the records' Binary is the packages that the .changes lists" binaries
step "its Build-Origin is dpkg-vendor's" origin
step "its DEB_BUILD_OPTIONS are dpkg-buildpackage's parallel=N alone, and it has no DEB_BUILD_PROFILES" build_options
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
# lintian's info tags too: a file that the build installs wrongly, a second
# licence beside the copyright, is no more than one, and the package's files
# are held only to what the build installed. The release draws none today;
# one that it comes to draw for a good reason is to be named here, with
# lintian's --suppress-tags, and the reason.
step "lintian: nothing in $(basename "$stem").changes, not even an info tag" lintian --display-info --fail-on error,warning,info "$stem.changes"
finish
