#!/usr/bin/env bash
# A Debian package installed as a user installs it: piuparts, Debian's own test,
# installs it into a clean root of a Debian release, with the dependencies that
# apt finds, and removes and purges it, failing on any file left behind; in the
# root, hinded must write the transcripts' bytes. The roots are kept as tarballs
# between runs. Arguments: DEB DISTRIBUTION MACHINE ROOTS-DIR MIRROR.
set -u
deb=$1 distribution=$2 machine=$3 roots=$4 mirror=$5
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/skip.sh
source "$here/skip.sh"
((EUID == 0)) || skip "piuparts makes its roots as root, and this is $(id -un)"
PATH=$PATH:/usr/sbin
for tool in piuparts debootstrap; do
    command -v $tool >/dev/null || skip "$tool is missing (Debian's $tool)"
done
[[ -f $deb ]] || { echo "FAIL: no package: $deb"; exit 1; }
# The root is made, and the package's dependencies installed, from the archive,
# which must serve this release for this machine.
release=$mirror/dists/$distribution/main/binary-$machine/Release
wget -q -O /dev/null "$release" || skip "the archive does not serve $distribution for $machine: $release"

# piuparts makes its root in this folder and mounts file systems into it; should
# it stop before it takes them out again, the folder is left, not removed
# through them.
work=$(mktemp -d)
trap 'if grep -q -F " $work/" /proc/self/mounts; then echo "left behind, with file systems mounted in it: $work"; else rm -rf "$work"; fi' EXIT

tarball=$roots/$distribution-$machine.tar.gz
if [[ -f $tarball ]]; then
    root=(--basetgz "$tarball")
else
    mkdir -p "$roots" || exit 1
    root=(--save "$tarball")
fi

# piuparts copies in only the scripts whose names it knows, and runs them; the
# transcripts, with what they source, are bound in from a copy of their own.
# Their report is also kept in that folder, to be shown whole where they fail:
# piuparts' log has a failing script's output only among lines of its own.
mkdir "$work/scripts" "$work/transcripts"
cp "$here/transcripts.sh" "$here/common.sh" "$here/skip.sh" "$here/show_difference.sh" "$work/transcripts/"
report=$work/transcripts/report
cat >"$work/scripts/post_install_hinded_transcripts" <<EOF
#!/bin/sh
bash $work/transcripts/transcripts.sh /usr/bin/hinded >$report 2>&1
status=\$?
cat $report
exit \$status
EOF
chmod +x "$work/scripts/post_install_hinded_transcripts"

# Debian 13's debconf leaves its own scratch folder behind, whatever the
# package; Debian 12's piuparts does not know it yet.
piuparts --distribution="$distribution" --arch="$machine" --mirror="$mirror" "${root[@]}" \
    --scriptsdir="$work/scripts" --bindmount="$work/transcripts" --tmpdir="$work" \
    --ignore=/var/cache/debconf/tmp.ci/ "$deb" >"$work/log" 2>&1
status=$?
# The verdicts, the transcripts' own report, and more of the log on a failure,
# with the whole report of transcripts that failed.
grep -E 'INFO: (PASS|FAIL)|passed, [0-9]+ failed|FAIL:|ERROR:' "$work/log"
((status == 0)) || grep -v -E 'DEBUG: |Reading database' "$work/log" | tail -n 60
if [[ -f $report ]] && grep -q '^FAIL' "$report"; then
    echo "the transcripts' report in the root:"
    sed 's/^/  /' "$report"
fi
((status == 0)) || exit $status
# piuparts' PASS says nothing of the transcripts: they must have run in the
# root, and passed every case that they pass here with the package's own program.
dpkg-deb -x "$deb" "$work/here" || exit 1
bash "$here/transcripts.sh" "$work/here/usr/bin/hinded" >"$work/here.report" 2>&1
here_count=$(tail -n 1 "$work/here.report")
if [[ ! $here_count =~ ^[1-9][0-9]*\ passed,\ 0\ failed$ ]]; then
    echo "FAIL: the transcripts, run here with the package's hinded: $here_count"
    sed 's/^/  /' "$work/here.report"
    exit 1
fi
if ! grep -q -E "(^|[^0-9])$here_count\$" "$work/log"; then
    echo "FAIL: the transcripts did not report \"$here_count\" in the root, as they do here"
    exit 1
fi
echo "the transcripts in the root: $here_count, as here"
