#!/usr/bin/env bash
# The Debian package as a user gets it: unpacked with dpkg-deb into a scratch
# directory (not installed), its hinded passes the transcripts and the stream
# tests, its man page renders, and lintian finds no error and no warning.
# Arguments: DEB VERSION.
deb=$1 version=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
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

step 'unpacked with dpkg-deb -x' dpkg-deb -x "$deb" "$work/root"
step 'the files in their places' has_files
# Without them there is nothing more to check.
((failed == 0)) || { finish; exit; }
step 'Depends found by dpkg-shlibdeps' shlibdeps
step 'hinded is dynamic and stripped' stripped
step 'transcripts' bash "$here/transcripts.sh" "$work/root/usr/bin/hinded"
step 'streams' bash "$here/streams.sh" "$work/root/usr/bin/hinded"
step 'man page' bash "$here/man_page.sh" "$work/root/usr/share/man/man1/hinded.1.gz" "$version" "$work/root/usr/bin/hinded"
step 'lintian: no error, no warning' lintian --fail-on error,warning "$deb"
finish
