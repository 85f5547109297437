#!/usr/bin/env bash
# The Debian package as a user gets it: unpacked with dpkg-deb into a scratch
# directory (not installed), its hinded is hardened as Debian's programs are and
# passes the transcripts and the stream tests, and its man page renders (lintian
# reads it with its records, in records.sh). Its files have the sums of its
# md5sums, its program is of the package's machine, its Depends are what
# dpkg-shlibdeps finds for its program, its copyright carries the project's
# LICENSE and is debian/copyright, its changelog is the source package's, and
# the package says that it needs SSE2 where its program uses it beyond its
# machine's baseline (on i386), and only there, naming processors for which
# the machine's compiler turns SSE2 on. Its files are what its build
# installed and debhelper's, each of its source's bytes (the program the
# build tree's as dh_strip strips it, the manual the build tree's), listed
# once each in well-formed md5sums, its control files control and md5sums,
# rw-r--r-- and root's, its control, whole, what the source package's
# debian/rules has dh_gencontrol write for those files, its format 2.0, and
# its data's entries root's (by number and name) directories and regular
# files, of Debian's modes, none dated after the release. Arguments: DEB VERSION LICENSE DSC BUILD-TREE
# [EMULATOR...], DSC the release's source package, BUILD-TREE the dh build
# tree that made the package (obj-TRIPLET), EMULATOR running the package's
# program where this machine cannot (qemu-user).
deb=$1 version=$2 license=$3 dsc=$4 tree=$5
shift 5
emulator=("$@")
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/common.sh
source "$here/common.sh"
program=("${emulator[@]}" "$work/root/usr/bin/hinded")
has_files() {
    local path
    for path in usr/bin/hinded usr/share/man/man1/hinded.1.gz usr/share/doc/hinded/copyright usr/share/doc/hinded/changelog.gz; do
        [[ -f $work/root/$path ]] || { echo "missing: /$path"; return 1; }
    done
}
machine=$(dpkg-deb -f "$deb" Architecture)
# Every file is listed in the package's md5sums, with its sum, each line as
# dh_md5sums writes it: 32 lower-case hex digits, two blanks and a relative
# path.
md5sums() {
    dpkg-deb -e "$deb" "$work/control" || return 1
    grep -n -v -E '^[0-9a-f]{32}  [^/]' "$work/control/md5sums" | sed 's/^\([0-9]*\):/badly formed md5sums line \1: /' | grep . &&
        return 1
    (cd "$work/root" && md5sum --check --quiet --strict "$work/control/md5sums") || return 1
    sed 's/^[0-9a-f]*  //' "$work/control/md5sums" | sort >"$work/listed"
    uniq -d "$work/listed" | sed 's/^/listed twice in md5sums: /' | grep . && return 1
    (cd "$work/root" && find . -type f -printf '%P\n' | sort) >"$work/found"
    comm -13 "$work/listed" "$work/found" | sed 's/^/not in md5sums: /' | grep . && return 1
    return 0
}
# The package's files are those that its build installed, as the build tree's
# install manifest lists them (a manual compressed by dh_compress), and
# debhelper's: the copyright, the changelog and the lintian overrides, which
# are the source package's. Its control files are control and md5sums.
contents() {
    local path
    {
        awk '{ sub(/^\//, ""); if (/^usr\/share\/man\//) $0 = $0 ".gz"; print }' "$tree/install_manifest.txt" &&
            printf '%s\n' usr/share/doc/hinded/copyright usr/share/doc/hinded/changelog.gz
        [[ ! -f $work/source/debian/hinded.lintian-overrides ]] || echo usr/share/lintian/overrides/hinded
    } | LC_ALL=C sort >"$work/installed" || return 1
    (cd "$work/root" && find . ! -type d -printf '%P\n' && find . -type d -empty -printf '%P/\n') | LC_ALL=C sort >"$work/shipped"
    path=$work/root/usr/share/lintian/overrides/hinded
    [[ ! -f $path ]] || cmp "$work/source/debian/hinded.lintian-overrides" "$path" || return 1
    (cd "$work/control" && find . -mindepth 1 -printf '%P\n') | LC_ALL=C sort >"$work/control-files"
    printf '%s\n' control md5sums | cmp -s - "$work/control-files" ||
        { echo "control files: $(tr '\n' ' ' <"$work/control-files")(control and md5sums alone)"; return 1; }
    cmp -s "$work/installed" "$work/shipped" && return
    show_difference "$work/installed" "$work/shipped" "what the build installed, and debhelper's files" "the package's files"
    return 1
}
# The control is what the source package's own debian/rules and debhelper
# write for the unpacked files: the step that dh runs for dh_gencontrol, as
# dh --no-act names it for the package's machine (debian/rules' override on
# i386, with its paragraph on SSE2), run in the unpacked source package with
# the files as debian/hinded (with the empty DEBIAN/ that dh_gencontrol
# found) and the build's substitution variables but shlibs:Depends, which is
# dpkg-shlibdeps' answer. So the whole control is compared, its Description
# too: no relation field but those, and Installed-Size as dpkg counts it.
control() {
    local found step
    found=$(cd "$work/shlibdeps" && DEB_HOST_ARCH=$machine dpkg-shlibdeps -O -e"$work/root/usr/bin/hinded") || return 1
    cp -a "$work/source" "$work/gencontrol" && cp -a "$work/root" "$work/gencontrol/debian/hinded" &&
        mkdir "$work/gencontrol/debian/hinded/DEBIAN" || return 1
    { grep -v '^shlibs:Depends=' "$tree/../debian/hinded.substvars" && echo "$found"; } >"$work/gencontrol/debian/hinded.substvars" ||
        return 1
    step=$(cd "$work/gencontrol" && dpkg-architecture -a"$machine" -c dh binary-arch --no-act 2>/dev/null |
        grep -E '^ +(dh_gencontrol|debian/rules override_dh_gencontrol)( |$)')
    [[ -n $step && $step != *$'\n'* ]] || { echo "dh binary-arch names no one step for dh_gencontrol: $step"; return 1; }
    echo "dh_gencontrol's step on $machine:$step"
    read -r -a step <<<"$step"
    (cd "$work/gencontrol" && dpkg-architecture -a"$machine" -c "${step[@]}") >"$work/gencontrol.out" 2>&1 ||
        { cat "$work/gencontrol.out"; return 1; }
    cmp -s "$work/gencontrol/debian/hinded/DEBIAN/control" "$work/control/control" && return
    show_difference "$work/gencontrol/debian/hinded/DEBIAN/control" "$work/control/control" \
        "debian/rules' dh_gencontrol" "the package's control"
    return 1
}
# The program is the package's machine's: its ELF class and byte order are the
# word size and byte order that dpkg gives that machine, and its ELF machine is
# the one that the GNU assembler for dpkg's GNU type writes. An i386 program in
# the amd64 package would run here, and pass the rest.
elf_header() { readelf -h "$1" | sed -n 's/^ *\(Class\|Data\|Machine\): *//p'; }
elf_machine() {
    local bits endian type
    bits=$(dpkg-architecture -a "$machine" -q DEB_HOST_ARCH_BITS 2>/dev/null) &&
        endian=$(dpkg-architecture -a "$machine" -q DEB_HOST_ARCH_ENDIAN 2>/dev/null) &&
        type=$(dpkg-architecture -a "$machine" -q DEB_HOST_GNU_TYPE 2>/dev/null) || return 1
    "$type-as" -o "$work/empty.o" </dev/null || return 1
    printf '%s\n' "ELF$bits" "2's complement, $endian endian" "$(elf_header "$work/empty.o" | sed -n 3p)" >"$work/machine"
    elf_header "$work/root/usr/bin/hinded" >"$work/program"
    echo "$machine ($type), as dpkg and $type-as say:"
    sed 's/^/    /' "$work/machine"
    echo "hinded, as readelf -h says:"
    sed 's/^/    /' "$work/program"
    cmp -s "$work/machine" "$work/program"
}
# Depends is exactly what dpkg-shlibdeps says of the unpacked program, for the
# package's machine; it reads debian/control where it runs.
shlibdeps() {
    local depends found
    depends=$(dpkg-deb -f "$deb" Depends) || return 1
    mkdir -p "$work/shlibdeps/debian" &&
        printf 'Source: hinded\n\nPackage: hinded\nArchitecture: any\n' >"$work/shlibdeps/debian/control" || return 1
    found=$(cd "$work/shlibdeps" && DEB_HOST_ARCH=$machine dpkg-shlibdeps -O -e"$work/root/usr/bin/hinded") || return 1
    found=$(sed -n 's/^shlibs:Depends=//p' <<<"$found")
    echo "Depends: $depends"
    echo "dpkg-shlibdeps: $found"
    [[ -n $found && $depends == "$found" ]]
}
# The copyright's licence is LICENSE's, and its holder LICENSE's: each
# continuation line of the License paragraph (" ." an empty one), against
# LICENSE after its title and copyright line. A continuation line of blanks
# alone is no empty line but an invalid one, which ends the paragraph for
# some readers.
copyright() {
    local file=$work/root/usr/share/doc/hinded/copyright holder
    holder=$(sed -n 's/^Copyright (c) //p' "$license")
    [[ -n $holder ]] && grep -q -x -F "Copyright: $holder" "$file" || { echo "no 'Copyright: $holder' in $file"; return 1; }
    sed '1,/^Copyright /d' "$license" | sed '/./,$!d' >"$work/licence" &&
        awk 'text && /^[ \t]+$/ { print "copyright line " NR " holds blanks alone" >"/dev/stderr"; exit 1 }
            text && /^ / { sub(/^ /, ""); if ($0 == ".") $0 = ""; print; next } { text = /^License: / }' "$file" >"$work/copyright" ||
        return 1
    cmp -s "$work/licence" "$work/copyright" && return
    show_difference "$work/licence" "$work/copyright" "$license, after its copyright line" "the copyright's License paragraph"
    return 1
}
# The changelog is this release's: the source package's debian/changelog, whole,
# its top entry the package's Version. dh_installchangelogs leaves out entries
# from before oldstable's release, and the package has none: one would show here.
changelog() {
    local top package
    gzip -dc "$work/root/usr/share/doc/hinded/changelog.gz" >"$work/changelog" &&
        top=$(dpkg-parsechangelog -l "$work/changelog" -S Version) && package=$(dpkg-deb -f "$deb" Version) || return 1
    [[ $top == "$package" ]] || { echo "the top entry is $top, the package's Version $package"; return 1; }
    cmp -s "$work/source/debian/changelog" "$work/changelog" && return
    show_difference "$work/source/debian/changelog" "$work/changelog" "the source package's debian/changelog" "changelog.gz"
    return 1
}
# gzip_header FILE: FILE's gzip header (RFC 1952) names no file (no FNAME
# flag, 8 in byte 3) and holds no time (bytes 4-7, little-endian) but zero
# or the release's, the changelog's: dh_compress runs gzip -n.
gzip_header() {
    local bytes flags mtime epoch
    read -r -a bytes < <(od -A n -t u1 -N 8 "$1") && epoch=$(dpkg-parsechangelog -l "$work/source/debian/changelog" -S Timestamp) || return 1
    ((${#bytes[@]} == 8 && bytes[0] == 31 && bytes[1] == 139 && bytes[2] == 8)) || { echo "$1: no gzip file"; return 1; }
    flags=${bytes[3]} mtime=$((bytes[4] | bytes[5] << 8 | bytes[6] << 16 | bytes[7] << 24))
    echo "$(basename "$1"): flags $flags, time $mtime (the release's $epoch)"
    ((flags & 8)) && { echo "$(basename "$1") names the file it was made from"; return 1; }
    ((mtime == 0 || mtime == epoch)) || { echo "$(basename "$1") holds the time $mtime"; return 1; }
}
gzip_headers() { gzip_header "$work/root/usr/share/man/man1/hinded.1.gz" && gzip_header "$work/root/usr/share/doc/hinded/changelog.gz"; }
# SSE2's double-precision instructions, in hinded and in a product of
# doubles as the machine's compiler makes it by default, the machine's
# baseline: i386's lacks them, amd64's has them, ARM's knows none. The
# Description says that hinded needs SSE2 where it uses them beyond the
# baseline, and nowhere else; and where it says so, each processor that it
# names ("a Pentium 4, an Athlon 64 or later") is one for which the
# machine's compiler turns SSE2 on (__SSE2__ with -march= its name, lower
# case and run together, III as 3): a Pentium III has none.
processors() {
    sed -n 's/.*\bSSE2: *//p' | sed 's/\.$//; s/,* or later$//; s/, */\n/g; s/ or /\n/g' | sed 's/^an\? //'
}
has_sse2() {
    local march
    march=$(tr 'A-Z' 'a-z' <<<"$2" | sed 's/ //g; s/iii$/3/; s/ii$/2/')
    "$1-g++" -march="$march" -dM -E -x c++ - </dev/null 2>/dev/null | grep -q -w __SSE2__ ||
        { echo "$1-g++ -march=$march turns no SSE2 on, for \"$2\" in the Description"; return 1; }
}
uses_sse2() { objdump -d "$1" 2>/dev/null | grep -q -E $'\t(cvt[a-z2]*sd[a-z]*|[a-z]+[sp]d)[ \t]+.*%xmm'; }
sse2_note() {
    local type uses=no baseline=no says=no processor named=no
    type=$(dpkg-architecture -a "$machine" -q DEB_HOST_GNU_TYPE 2>/dev/null) &&
        printf 'double product(double a, double b) { return a * b; }\n' >"$work/product.cpp" &&
        "$type-g++" -O2 -c -o "$work/product.o" "$work/product.cpp" || return 1
    uses_sse2 "$work/root/usr/bin/hinded" && uses=yes
    uses_sse2 "$work/product.o" && baseline=yes
    dpkg-deb -f "$deb" Description | grep -q -w SSE2 && says=yes
    echo "hinded uses SSE2: $uses; $type-g++'s baseline uses it: $baseline; the Description says hinded needs SSE2: $says"
    if [[ $uses == yes && $baseline == no ]]; then
        [[ $says == yes ]] || { echo "the Description does not say that hinded needs SSE2"; return 1; }
        while read -r processor; do
            named=yes
            has_sse2 "$type" "$processor" || return 1
        done < <(dpkg-deb -f "$deb" Description | processors)
        [[ $named == yes ]] || { echo "the Description names no processor with SSE2"; return 1; }
    else
        [[ $says == no ]] || { echo "the Description says that hinded needs SSE2, which it does not need on $machine"; return 1; }
    fi
}
# The copyright is the source package's debian/copyright, byte for byte, as
# dh_installdocs installs it.
copyright_file() {
    cmp -s "$work/source/debian/copyright" "$work/root/usr/share/doc/hinded/copyright" && return
    show_difference "$work/source/debian/copyright" "$work/root/usr/share/doc/hinded/copyright" \
        "the source package's debian/copyright" "the package's copyright"
    return 1
}
# Each file's bytes are its source's: the program the build tree's, stripped
# by the strip of the machine's GNU type with dh_strip's options; the manual,
# gunzipped, the build tree's hinded.1, as CMake configured it from
# hinded.1.in; the copyright, the changelog (gunzipped) and the lintian
# overrides the source package's debian/ files. A file of no known source
# fails: a step of debian/rules that changes one after it is installed shows
# here.
source_of() {
    case $1 in
    usr/bin/hinded) echo "$work/stripped" ;;
    usr/share/man/man1/hinded.1.gz) echo "$tree/hinded.1" ;;
    usr/share/doc/hinded/copyright) echo "$work/source/debian/copyright" ;;
    usr/share/doc/hinded/changelog.gz) echo "$work/source/debian/changelog" ;;
    usr/share/lintian/overrides/hinded) echo "$work/source/debian/hinded.lintian-overrides" ;;
    *) return 1 ;;
    esac
}
bytes() {
    local type path truth shipped failed=0
    type=$(dpkg-architecture -a "$machine" -q DEB_HOST_GNU_TYPE 2>/dev/null) &&
        "$type-strip" --remove-section=.comment --remove-section=.note -o "$work/stripped" "$tree/hinded" || return 1
    while IFS= read -r -d '' path; do
        truth=$(source_of "$path") || { echo "/$path: no source known"; failed=1; continue; }
        shipped=$work/root/$path
        if [[ $path == *.gz ]]; then
            gzip -dc "$shipped" >"$work/gunzipped" || { failed=1; continue; }
            shipped=$work/gunzipped
        fi
        cmp -s "$truth" "$shipped" && continue
        failed=1
        if [[ $path == usr/bin/hinded ]]; then
            echo "/$path: not the build tree's program as $type-strip strips it"
        else
            show_difference "$truth" "$shipped" "$truth" "/$path"
        fi
    done < <(cd "$work/root" && find . -type f -printf '%P\0' | LC_ALL=C sort -z)
    return $failed
}
# The package is of format 2.0, as its debian-binary member says.
format() {
    local said
    said=$(ar p "$deb" debian-binary) || return 1
    echo "debian-binary: $said"
    [[ $said == 2.0 ]]
}
# The data's entries, as dpkg-deb hands them to tar: each a directory or a
# regular file, owned by root by number and by name (0/0, root/root: dpkg
# installs by name where the name is known here), directories and the
# program rwxr-xr-x, other files rw-r--r-- (so no setuid, setgid or sticky
# bit), and none dated after the release, the changelog entry's time.
entries() {
    local epoch
    epoch=$(dpkg-parsechangelog -l "$work/source/debian/changelog" -S Timestamp) &&
        dpkg-deb --fsys-tarfile "$deb" | TZ=UTC tar -t -v --full-time --numeric-owner -f - >"$work/entries" &&
        dpkg-deb --fsys-tarfile "$deb" | tar -t -v -f - | awk '{ print $2 }' >"$work/names" || return 1
    awk -v latest="$(TZ=UTC date -d "@$epoch" '+%Y-%m-%d %H:%M:%S')" -v names="$work/names" '
        function wrong(why) { print $0 ": " why; bad = 1 }
        {
            mode = $1; path = $6
            if ($2 != "0/0") wrong("owned by " $2 ", not root (0/0)")
            if ((getline name <names) <= 0 || name != "root/root") wrong("owned by " name ", not root/root by name")
            if (mode !~ /^[-d]/) wrong("neither a directory nor a regular file")
            else if (mode ~ /^d/) { if (mode != "drwxr-xr-x") wrong("a directory not rwxr-xr-x") }
            else if (path == "./usr/bin/hinded") { if (mode != "-rwxr-xr-x") wrong("the program not rwxr-xr-x") }
            else if (mode != "-rw-r--r--") wrong("a file not rw-r--r--")
            if ($4 " " $5 > latest) wrong("dated after the release, " latest)
        }
        END { exit bad }' "$work/entries"
}
# The control members as dh_fixperms leaves them for dpkg-deb: ./ rwxr-xr-x,
# control and md5sums rw-r--r--, each root's by number and by name.
control_entries() {
    dpkg-deb --ctrl-tarfile "$deb" | tar -t -v --numeric-owner -f - | awk '{ print $1, $2, $6 }' >"$work/members" &&
        dpkg-deb --ctrl-tarfile "$deb" | tar -t -v -f - | awk '{ print $2 }' >"$work/member-names" || return 1
    paste -d ' ' "$work/members" "$work/member-names" | LC_ALL=C sort -k 3 >"$work/control-entries"
    printf '%s\n' 'drwxr-xr-x 0/0 ./ root/root' '-rw-r--r-- 0/0 ./control root/root' '-rw-r--r-- 0/0 ./md5sums root/root' |
        LC_ALL=C sort -k 3 >"$work/control-expected"
    cmp -s "$work/control-expected" "$work/control-entries" && return
    show_difference "$work/control-expected" "$work/control-entries" "dh_fixperms' modes, root's" "the control members"
    return 1
}
# An ARM program's float ABI is its machine's, as dpkg-architecture's
# DEB_HOST_ARCH_ABI names it: eabihf passes floats in VFP registers, eabi in
# the integer ones. A soft-float program in armhf's package links against
# hard-float libraries.
float_abi() {
    local abi flags args
    abi=$(dpkg-architecture -a "$machine" -q DEB_HOST_ARCH_ABI) &&
        flags=$(readelf -h "$work/root/usr/bin/hinded" | sed -n 's/^ *Flags: *//p') &&
        args=$(readelf -A "$work/root/usr/bin/hinded" | sed -n 's/^ *Tag_ABI_VFP_args: *//p') || return 1
    echo "$machine's ABI: $abi; hinded's flags: $flags; Tag_ABI_VFP_args: ${args:-none}"
    case $abi in
    eabihf) [[ $flags == *", hard-float ABI"* && $args == "VFP registers" ]] ;;
    eabi) [[ $flags == *", soft-float ABI"* && $args != "VFP registers" ]] ;;
    *) echo "no ARM ABI"; return 1 ;;
    esac
}
stripped() { file -b "$work/root/usr/bin/hinded" | tee /dev/stderr | grep -q 'dynamically linked.*, stripped$'; }
# dh_strip's way: no .comment section with the compilers' versions.
no_comment() {
    local sections
    sections=$(readelf -S -W "$work/root/usr/bin/hinded") || return 1
    ! grep -F ' .comment ' <<<"$sections"
}
# hardening-check says yes to each, and no function is left unprotected but the
# read() whose buffer's size the compiler cannot know (the package's lintian
# override says so). That call is the program's one that _FORTIFY_SOURCE could
# check, so fortification leaves no mark on it: hinded built with and without
# -D_FORTIFY_SOURCE is the same code, and hardening-check finds "only
# unprotected functions" either way. That each compile has it is build_flags'
# check.
hardened() {
    local report
    report=$(hardening-check -v "$work/root/usr/bin/hinded")
    echo "$report"
    [[ $report == *"Position Independent Executable: yes"* && $report == *"Stack protected: yes"* &&
        $report == *"Read-only relocations: yes"* && $report == *"Immediate binding: yes"* ]] || return 1
    # "yes (some protected functions found)" says nothing of the others: each
    # function left unprotected must be read, whose buffer's size the
    # compiler cannot know.
    local unprotected
    unprotected=$(grep -E $'^\tunprotected: ' <<<"$report" | grep -v -x -F $'\tunprotected: read')
    [[ -z $unprotected ]] || { echo "unprotected, beyond read:"; echo "$unprotected"; return 1; }
}
# hardening-check does not look at the stack: its GNU_STACK segment must be
# RW, as the linker makes it unless told -z execstack or given an object that
# asks for it.
stack_not_executable() {
    local segment
    segment=$(readelf -l -W "$work/root/usr/bin/hinded" | grep -w GNU_STACK) || { echo "no GNU_STACK segment"; return 1; }
    echo "$segment"
    [[ $(awk '{ print $(NF - 1) }' <<<"$segment") == RW ]] || { echo "the stack is executable, not RW"; return 1; }
}

step 'unpacked with dpkg-deb -x' dpkg-deb -x "$deb" "$work/root"
step 'the files in their places' has_files
# Without them there is nothing more to check.
((failed == 0)) || { finish; exit; }
step 'debian-binary is 2.0' format
step 'each file with its sum in md5sums, once' md5sums
step "hinded is a program of $machine" elf_machine
step 'Depends found by dpkg-shlibdeps' shlibdeps
step "copyright carries $license" copyright
step "the source package unpacked with dpkg-source -x" dpkg-source -x "$dsc" "$work/source"
step "the changelog is the source package's, its top entry the package's Version" changelog
step "the copyright is the source package's debian/copyright" copyright_file
step "its entries: directories and regular files of root's, rwxr-xr-x but rw-r--r-- files, none after the release" entries
step "its control members: ./ rwxr-xr-x, control and md5sums rw-r--r--, root's" control_entries
step "the manual's and the changelog's gzip headers name no file and hold no time but the release's" gzip_headers
step "its files are what the build installed and debhelper's; DEBIAN/ holds control and md5sums" contents
step "its files' bytes are their sources'" bytes
step "its control is what debian/rules' dh_gencontrol writes for those files" control
step "the Description says that hinded needs SSE2 where it uses it beyond $machine's baseline, and only there" sse2_note
if [[ $(dpkg-architecture -a "$machine" -q DEB_HOST_ARCH_CPU) == arm ]]; then
    step "hinded's float ABI is $machine's" float_abi
fi
step 'hinded is dynamic and stripped' stripped
step 'hinded is stripped of .comment' no_comment
step 'hardening-check: PIE, stack protector, RELRO, immediate binding; no unprotected function but read' hardened
step 'the stack is not executable (GNU_STACK RW)' stack_not_executable
step 'transcripts' bash "$here/transcripts.sh" "${program[@]}"
step 'streams' bash "$here/streams.sh" "${program[@]}"
step 'man page' bash "$here/man_page.sh" "$work/root/usr/share/man/man1/hinded.1.gz" "$version" "${program[@]}"
finish
