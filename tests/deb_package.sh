#!/usr/bin/env bash
# The Debian package as a user gets it: unpacked with dpkg-deb into a scratch
# directory (not installed), its hinded is hardened as Debian's programs are and
# passes the transcripts and the stream tests, its man page renders, and lintian
# finds no error and no warning. Arguments: DEB VERSION [EMULATOR...], EMULATOR
# running the package's program where this machine cannot (qemu-user).
deb=$1 version=$2
shift 2
emulator=("$@")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
program=("${emulator[@]}" "$work/root/usr/bin/hinded")
has_files() {
    local path
    for path in usr/bin/hinded usr/share/man/man1/hinded.1.gz usr/share/doc/hinded/copyright usr/share/doc/hinded/changelog.gz; do
        [[ -f $work/root/$path ]] || { echo "missing: /$path"; return 1; }
    done
}
shlibdeps() {
    local depends
    depends=$(dpkg-deb -f "$deb" Depends) && echo "Depends: $depends" && [[ $depends == *"libc6 ("* && $depends == *"libstdc++6 ("* ]]
}
stripped() { file -b "$work/root/usr/bin/hinded" | tee /dev/stderr | grep -q 'dynamically linked.*, stripped$'; }
# dh_strip's way: no .comment section with the compilers' versions.
no_comment() {
    local sections
    sections=$(readelf -S -W "$work/root/usr/bin/hinded") || return 1
    ! grep -F ' .comment ' <<<"$sections"
}
# hardening-check says yes to each, and fortification leaves unchecked only the
# read() that the compiler proves safe (the package's lintian override says so).
hardened() {
    local report
    report=$(hardening-check -v "$work/root/usr/bin/hinded")
    echo "$report"
    [[ $report == *"Position Independent Executable: yes"* && $report == *"Stack protected: yes"* &&
        $report == *"Read-only relocations: yes"* && $report == *"Immediate binding: yes"* ]] || return 1
    [[ $report == *"Fortify Source functions: yes"* ]] ||
        [[ $(grep -E $'^\tunprotected: ' <<<"$report") == $'\tunprotected: read' ]]
}

step 'unpacked with dpkg-deb -x' dpkg-deb -x "$deb" "$work/root"
step 'the files in their places' has_files
# Without them there is nothing more to check.
((failed == 0)) || { finish; exit; }
step 'Depends found by dpkg-shlibdeps' shlibdeps
step 'hinded is dynamic and stripped' stripped
step 'hinded is stripped of .comment' no_comment
step 'hardening-check: PIE, stack protector, RELRO, immediate binding, fortified but read' hardened
step 'transcripts' bash "$here/transcripts.sh" "${program[@]}"
step 'streams' bash "$here/streams.sh" "${program[@]}"
step 'man page' bash "$here/man_page.sh" "$work/root/usr/share/man/man1/hinded.1.gz" "$version" "${program[@]}"
step 'lintian: no error, no warning' lintian --fail-on error,warning "$deb"
finish
