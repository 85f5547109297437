#!/usr/bin/env bash
# deb_package.sh on the release's own package and on copies of it that differ
# in one fault, which the check must name: the i386 program in the amd64
# package (which runs here, and passes the rest), the arm64 one (of the same
# ELF class and byte order), an x32 one (of the same ELF machine), the
# changelog of the release before or one without its oldest entry, no man
# page, a word of the licence changed, the copyright's holder changed, Depends
# other than dpkg-shlibdeps finds, a program linked with an executable stack,
# or without PIE, RELRO or immediate binding, or with an object that calls
# memcpy and sprintf unfortified, one not stripped, one stripped but of
# .comment, the manual or changelog compressed with its name or time, the
# i386 package without its SSE2 paragraph or naming a Pentium III in it, the
# armhf one soft-float, a word of the manual changed or a section added to
# the program after the build installed it, a copyright line of
# blanks alone, a README.Debian, an object in /usr/lib/hinded or a postinst
# beyond what the build installed, Recommends or another Installed-Size than
# dpkg-gencontrol writes, md5sums without a file or with one the package
# lacks, a sum that is not the file's, one in upper case and a blank line,
# control members of other modes (made by tar, as dpkg-deb -b writes 0644
# whatever), and data entries of root's numbers named nobody/nogroup; the
# amd64 package with i386's
# paragraph on SSE2, another synopsis or word of the Description,
# a copyright other than debian/copyright, md5sums with a file twice,
# debian-binary 2.1, and data entries of another owner, of other modes
# (setuid among them), a symbolic link, or dated after the release.
# Each copy is unpacked with dpkg-deb -R, changed, its md5sums written again by
# md5sum (but where they are the fault), and built again with dpkg-deb -b at
# the package's own time. Arguments: CHECK DEB BUILD-TREE VERSION LICENSE DSC
# I386-DEB ARM64-DEB ARMHF-DEB I386-TREE ARMHF-TREE, DEB the amd64 package,
# BUILD-TREE the build tree that made its program, I386-TREE and ARMHF-TREE
# those that made the i386 and armhf packages' programs, with which theirs
# are checked.
checker=$(realpath "$1") deb=$2 tree=$3 version=$4 license=$5 dsc=$6 i386=$7 arm64=$8 armhf=$9 i386_tree=${10} armhf_tree=${11}
here=$(cd "$(dirname "$0")" && pwd)
shift 11
# shellcheck source=tests/common.sh
source "$here/common.sh"
dpkg-deb -R "$deb" "$work/good" || exit 1
dpkg-deb -x "$i386" "$work/i386" && dpkg-deb -x "$arm64" "$work/arm64" && dpkg-deb -R "$i386" "$work/i386-good" &&
    dpkg-deb -R "$armhf" "$work/armhf-good" || exit 1
gzip -dc "$work/good/usr/share/doc/hinded/changelog.gz" >"$work/changelog" || exit 1
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$work/changelog" -S Timestamp) || exit 1
holder=$(sed -n 's/^Copyright (c) //p' "$license")
previous=$(dpkg-parsechangelog -l "$work/changelog" --offset 1 --count 1 -S Version) || exit 1
export SOURCE_DATE_EPOCH

# compressed FILE: FILE as dh_compress writes it, FILE.gz.
compressed() { gzip -9nf "$1"; }
# stripped FILE: the build tree's program as dh_strip strips it.
stripped() { strip --remove-section=.comment --remove-section=.note -o "$1" "${2-$tree/hinded}"; }
# The build tree's link of hinded again, with other options.
relinked() {
    local link output=$1
    shift
    link=$(ninja -C "$tree" -t commands hinded | tail -n 1) || return 1
    [[ $link == *" -o hinded "* ]] || { echo "no link of hinded in $tree"; return 1; }
    (cd "$tree" && eval "${link/ -o hinded / -o $output $* }")
}

# The faults, each in the unpacked copy that is the working directory.
other_machine() { cp "$work/$1/usr/bin/hinded" usr/bin/hinded; }
# A program of Debian's x32, amd64's processor with 32-bit pointers, that
# exits: this kernel need not run it.
x32_program() {
    printf '\t.globl _start\n_start:\n\tmov $60, %%eax\n\txor %%edi, %%edi\n\tsyscall\n' >"$work/x32.s" &&
        x86_64-linux-gnu-as --x32 -o "$work/x32.o" "$work/x32.s" &&
        x86_64-linux-gnu-ld -m elf32_x86_64 -s -o usr/bin/hinded "$work/x32.o"
}
older_changelog() {
    sed '1,/^ -- /d' "$work/changelog" | sed '1{/^$/d}' >usr/share/doc/hinded/changelog && compressed usr/share/doc/hinded/changelog
}
trimmed_changelog() {
    local oldest
    oldest=$(dpkg-parsechangelog -l "$work/changelog" --all --format rfc822 | sed -n 's/^Version: //p' | tail -n 1)
    sed "/^hinded ($oldest)/,\$d" "$work/changelog" | sed '${/^$/d}' >usr/share/doc/hinded/changelog &&
        compressed usr/share/doc/hinded/changelog
}
# A file compressed again by gzip without -n, which keeps its name and time,
# or from its standard input, which keeps its time alone.
named() { gzip -dc "$1.gz" >"$1" && touch -d @1000000000 "$1" && rm "$1.gz" && gzip -9 "$1"; }
timed() { gzip -dc "$1.gz" >"$1" && touch -d @1000000000 "$1" && gzip -9 <"$1" >"$1.gz" && rm "$1"; }
no_man_page() { rm usr/share/man/man1/hinded.1.gz; }
licence_word() { sed -i 's/^ Permission is hereby granted/ Permission is herewith granted/' usr/share/doc/hinded/copyright; }
other_holder() { sed -i 's/^Copyright: .*/Copyright: 2026 someone else/' usr/share/doc/hinded/copyright; }
depends() { sed -i 's/^\(Depends: .*libc6 (>= \)[^)]*/\199/' DEBIAN/control; }
relinked_with() { relinked "$work/relinked" "$@" && stripped usr/bin/hinded "$work/relinked"; }
# An object that calls memcpy and sprintf unfortified, linked in beside the
# program's own: hardening-check lists both as unprotected.
unfortified() {
    printf '#include <stdio.h>\n#include <string.h>\nvoid unfortified(char *to, const char *from, size_t n)\n{\n\tmemcpy(to, from, n);\n\tsprintf(to, "%%zu", n);\n}\n' >"$work/unfortified.c" &&
        gcc -O2 -fPIE -U_FORTIFY_SOURCE -c -o "$work/unfortified.o" "$work/unfortified.c" &&
        relinked_with "$work/unfortified.o"
}
# Another machine's package: i386's as it is or with its Description's
# paragraph on SSE2 left out, armhf's with its program's ELF flags (e_flags,
# at byte 36 of the header, little-endian) saying soft-float, 0x200, for
# hard-float, 0x400.
package() {
    rm -r DEBIAN usr && cp -a "$work/$1-good/." . || return 1
    case ${2-} in
    without-note) sed -i '/^ \.$/{N;/SSE2/d}' DEBIAN/control ;;
    pentium3) sed -i 's/SSE2: a Pentium 4,/SSE2: a Pentium III,/' DEBIAN/control && grep -q 'Pentium III' DEBIAN/control ;;
    soft-float)
        [[ $(od -A n -t x4 -j 36 -N 4 usr/bin/hinded) == " 05000400" ]] || { echo "e_flags not 0x05000400"; return 1; }
        printf '\x00\x02\x00\x05' | dd of=usr/bin/hinded bs=1 seek=36 conv=notrunc status=none
        ;;
    esac
}
# The i386 package's paragraph on SSE2 at the end of another's Description,
# its last field.
sse2_note() { printf ' .\n It needs a processor with SSE2: a Pentium 4, an Athlon 64 or later.\n' >>DEBIAN/control; }
twice_listed() { sed -i '\| usr/bin/hinded$|p' DEBIAN/md5sums; }
blank_md5sums_line() { echo >>DEBIAN/md5sums; }
upper_case_sum() { sed -i '\| usr/bin/hinded$|s/^[0-9a-f]*/\U&/' DEBIAN/md5sums; }
# A word of the manual changed after it was installed, as a step of
# debian/rules after dh_auto_install would, then compressed as dh_compress
# does; a section added to the program after its strip, which changes no
# byte that it writes.
manual_word() {
    gzip -dc usr/share/man/man1/hinded.1.gz >usr/share/man/man1/hinded.1 && rm usr/share/man/man1/hinded.1.gz &&
        sed -i 's/^utility asks, in Estonian,/utility asks, in Finnish,/' usr/share/man/man1/hinded.1 &&
        compressed usr/share/man/man1/hinded.1
}
added_section() { stripped usr/bin/hinded && echo hinded >"$work/section" && objcopy --add-section .hinded="$work/section" usr/bin/hinded; }
# The built package's control or data member made again by GNU tar from the
# unpacked copy, the modes as they are there, root's but where the options
# say otherwise: dpkg-deb -b writes its control members 0644 whatever their
# modes, and names the owners as this machine does.
retarred() {
    local deb=$1 member=$2 from=$work/$3 members
    shift 3
    members=$(mktemp -d -p "$work") && (cd "$members" && ar x "$deb" && rm "$member".tar*) || return 1
    [[ $member != control ]] || from+=/DEBIAN
    tar -c -f "$members/$member.tar" -C "$from" --sort=name --format=gnu --mtime=@"$SOURCE_DATE_EPOCH" \
        --owner=root:0 --group=root:0 --exclude=./DEBIAN "$@" . &&
        (cd "$members" && rm "$deb" && ar rc "$deb" debian-binary control.tar* data.tar*)
}
# The built package's members again, its debian-binary saying 2.1.
repacked() {
    local members
    members=$(mktemp -d -p "$work") &&
        (cd "$members" && ar x "$1" && printf '2.1\n' >debian-binary && rm "$1" && ar rc "$1" debian-binary control.tar.* data.tar.*)
}
executable_stack() { relinked_with -Wl,-z,execstack; }
not_stripped() { cp "$tree/hinded" usr/bin/hinded; }
with_comment() { strip --remove-section=.note -o usr/bin/hinded "$tree/hinded"; }
# A continuation line of one blank where " ." stands: read as an empty line
# by some readers, it ends the paragraph for others.
blank_line() { sed -i '0,/^ \.$/s// /' usr/share/doc/hinded/copyright; }
listed_not_shipped() { printf '%s  usr/share/doc/hinded/README.Debian\n' "$(md5sum </dev/null | cut -d ' ' -f 1)" >>DEBIAN/md5sums; }
# Files beyond what the build installed and debhelper's, and control fields
# beyond dpkg-gencontrol's.
readme() { printf 'hinded for Debian\n' >usr/share/doc/hinded/README.Debian; }
stray_object() { mkdir -p usr/lib/hinded && cp "$(find "$tree/CMakeFiles" -name '*.o' | head -n 1)" usr/lib/hinded/main.o; }
postinst() { printf '#!/bin/sh\nset -e\n' >DEBIAN/postinst && chmod 0755 DEBIAN/postinst; }
recommends() { sed -i '/^Depends: /a Recommends: man-db' DEBIAN/control; }
installed_size() { sed -i 's/^Installed-Size: .*/Installed-Size: 4096/' DEBIAN/control; }
unlisted() { sed -i '/ usr\/share\/man\/man1\/hinded.1.gz$/d' DEBIAN/md5sums; }
other_sum() { sed -i "s|^[0-9a-f]*  usr/bin/hinded\$|$(md5sum </dev/null | cut -d ' ' -f 1)  usr/bin/hinded|" DEBIAN/md5sums; }

# Each case: its name, what the check must say where it fails (nothing where
# it must pass), how it is built, and its fault. Built, its md5sums are
# written again where "sums" says so, its files are owned as they are where
# "owners" does (root's, but where the fault changed that), their times are
# kept where "unclamped" does (SOURCE_DATE_EPOCH clamps them),
# "repacked" writes the built package's members again, "control-tar" makes
# its control member again by tar from DEBIAN/ as it is, and "nobody" its
# data member, root's numbers named nobody/nogroup.
mapfile -t cases <<EOF
the release's package, unpacked and built again|||true
its program stripped again from the build tree, as dh_strip strips it|||stripped usr/bin/hinded
the i386 program in the amd64 package|FAIL: hinded is a program of amd64|sums|other_machine i386
the arm64 program in the amd64 package|FAIL: hinded is a program of amd64|sums|other_machine arm64
an x32 program in the amd64 package|FAIL: hinded is a program of amd64|sums|x32_program
the changelog of the release before|the top entry is $previous, the package's Version $version|sums|older_changelog
a changelog without its oldest entry|+++ changelog.gz|sums|trimmed_changelog
the changelog compressed with its name and time|changelog.gz names the file it was made from|sums|named usr/share/doc/hinded/changelog
the manual compressed with its name and time|hinded.1.gz names the file it was made from|sums|named usr/share/man/man1/hinded.1
the manual compressed with its time but no name|hinded.1.gz holds the time 1000000000|sums|timed usr/share/man/man1/hinded.1
no man page|missing: /usr/share/man/man1/hinded.1.gz|sums|no_man_page
a word of the licence changed|FAIL: copyright carries $license|sums|licence_word
another holder in the copyright|no 'Copyright: $holder'|sums|other_holder
Depends other than dpkg-shlibdeps finds|FAIL: Depends found by dpkg-shlibdeps|sums|depends
a program linked with -z execstack|the stack is executable, not RW|sums|executable_stack
a program linked with -no-pie|Position Independent Executable: no|sums|relinked_with -no-pie
a program linked with -z norelro|Read-only relocations: no|sums|relinked_with -Wl,-z,norelro
a program linked with -z lazy|Immediate binding: no|sums|relinked_with -Wl,-z,lazy
a program linked with an object that calls memcpy and sprintf unfortified|unprotected, beyond read:|sums|unfortified
the release's i386 package|||package i386
the i386 package, its SSE2 paragraph naming a Pentium III|i686-linux-gnu-g++ -march=pentium3 turns no SSE2 on|sums|package i386 pentium3
the i386 package without its Description's SSE2 paragraph|the Description does not say that hinded needs SSE2|sums|package i386 without-note
the armhf package, its program's ELF flags soft-float|FAIL: hinded's float ABI is armhf's|sums|package armhf soft-float
a copyright line of one blank for an empty one|holds blanks alone|sums|blank_line
the build tree's program, not stripped|FAIL: hinded is dynamic and stripped|sums|not_stripped
a program stripped but of .comment|FAIL: hinded is stripped of .comment|sums|with_comment
a README.Debian beside the copyright|+usr/share/doc/hinded/README.Debian|sums|readme
an object in /usr/lib/hinded|+usr/lib/hinded/main.o|sums|stray_object
a postinst with set -e|control files: control md5sums postinst |sums|postinst
Recommends: man-db|+Recommends: man-db|sums|recommends
another Installed-Size|+Installed-Size: 4096|sums|installed_size
md5sums without the man page|not in md5sums: usr/share/man/man1/hinded.1.gz||unlisted
md5sums with another sum for hinded|usr/bin/hinded: FAILED||other_sum
md5sums with a file that the package lacks|usr/share/doc/hinded/README.Debian: FAILED open or read||listed_not_shipped
the amd64 package with the i386 one's paragraph on SSE2|which it does not need on amd64|sums|sse2_note
another synopsis|+Description: Five grades and their mean|sums|sed -i s/^Description:.*/Description:\x20Five\x20grades\x20and\x20their\x20mean/ DEBIAN/control
a word of the Description's text changed|+ far off: the black sheep.|sums|sed -i s/^\x20far\x20away:/\x20far\x20off:/ DEBIAN/control
the copyright's Format by http|+Format: http://www.debian.org/|sums|sed -i 1s/https:/http:/ usr/share/doc/hinded/copyright
md5sums with hinded's sum in upper case|badly formed md5sums line 1: ||upper_case_sum
md5sums with a blank line|badly formed md5sums line 6: ||blank_md5sums_line
a word of the manual changed after its install|+++ /usr/share/man/man1/hinded.1.gz|sums|manual_word
a section added to the program after its strip|/usr/bin/hinded: not the build tree's program|sums|added_section
md5sums rw-rw-r--|+-rw-rw-r-- 0/0 ./md5sums root/root|sums control-tar|chmod 0664 DEBIAN/md5sums
the control rw-------|+-rw------- 0/0 ./control root/root|sums control-tar|chmod 0600 DEBIAN/control
the data's entries 0/0 but named nobody/nogroup|not root/root by name|sums nobody|true
md5sums listing hinded twice|listed twice in md5sums: usr/bin/hinded||twice_listed
debian-binary saying 2.1|debian-binary: 2.1|sums repacked|true
the copyright owned by 1000:1000|owned by 1000/1000|sums owners|chown 1000:1000 usr/share/doc/hinded/copyright
a directory rwxrwxr-x|a directory not rwxr-xr-x|sums|chmod 0775 usr/share/doc/hinded
the program rwxr-x---|the program not rwxr-xr-x|sums|chmod 0750 usr/bin/hinded
the program setuid|the program not rwxr-xr-x|sums|chmod 4755 usr/bin/hinded
the copyright rw-rw-r--|a file not rw-r--r--|sums|chmod 0664 usr/share/doc/hinded/copyright
a symbolic link to the manual|neither a directory nor a regular file|sums|ln -s hinded.1.gz usr/share/man/man1/hinded-link.1.gz
the copyright dated a day after the release|dated after the release|sums unclamped|touch -d @$((SOURCE_DATE_EPOCH + 86400)) usr/share/doc/hinded/copyright
EOF
# Each copy is built first, then checked at once with the others.
for i in "${!cases[@]}"; do
    IFS='|' read -r name said how fault <<<"${cases[i]}"
    cp -a "$work/good" "$work/$i"
    # shellcheck disable=SC2086 # the fault is a command and its words
    (cd "$work/$i" && $fault) >"$work/$i.out" 2>&1 || { check "$name: made" 1 "$(cat "$work/$i.out")"; continue; }
    if [[ $how == *sums* ]]; then
        (cd "$work/$i" && find usr -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum >DEBIAN/md5sums)
    fi
    build=(dpkg-deb --root-owner-group -b)
    [[ $how != *owners* ]] || build=(dpkg-deb -b)
    [[ $how != *unclamped* ]] || build=(env -u SOURCE_DATE_EPOCH "${build[@]}")
    "${build[@]}" "$work/$i" "$work/$i.deb" >/dev/null || { check "$name: built" 1; continue; }
    [[ $how != *repacked* ]] || repacked "$work/$i.deb" || { check "$name: repacked" 1; continue; }
    [[ $how != *control-tar* ]] || retarred "$work/$i.deb" control "$i" || { check "$name: control made by tar" 1; continue; }
    [[ $how != *nobody* ]] || retarred "$work/$i.deb" data "$i" --owner=nobody:0 --group=nogroup:0 ||
        { check "$name: data made by tar" 1; continue; }
    built=$tree
    case $fault in
    "package i386"*) built=$i386_tree ;;
    "package armhf"*) built=$armhf_tree ;;
    esac
    : >"$work/$i.status"
    {
        (cd "$work" && exec bash "$checker" "$work/$i.deb" "$version" "$license" "$dsc" "$built") >"$work/$i.out" 2>&1
        echo $? >"$work/$i.status"
    } &
done
verdicts "${cases[@]}"
finish
