#!/usr/bin/env bash
# A newcomer on a fresh machine: a minimal root of a Debian release, as
# debootstrap makes it, given git and the packages that README.md's Quick start
# line names, read from README.md itself and installed by that line as it
# stands, its options kept (-y added, as no one answers apt-get); there a user
# made from /etc/skel types the Quick start's commands, its sh code blocks as
# GitHub shows them (cmark-gfm), the clone included, with grades for the
# dialogue. The dialogue must run and the test command pass, with every test
# that the same commit has on this machine, where every tool is installed
# (newcomer_verdict.sh). Then the Quick start's optional line is installed as
# well, and another such user types the same commands: there every test must
# pass but those that the Quick start says need more than both lines, which
# must be reported as skipped, so that a test needing a tool that neither line
# names fails here. In either session, a test that skips must say why with
# tools that the two lines install, as dpkg knows them, but where the Quick
# start says that it needs more (newcomer_reasons). The newcomer clones the
# last commit of SOURCE-DIR, as anyone would. The base root is kept as a tarball beside the install tests'
# roots, so that a run costs the packages and the commands. Arguments:
# DISTRIBUTION SOURCE-DIR ROOTS-DIR MIRROR CMAKE CTEST.
set -u
distribution=$1 source=$2 roots=$3 mirror=$4 cmake=$5 ctest=$6
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/skip.sh
source "$here/skip.sh"
# shellcheck source=tests/newcomer_verdict.sh
source "$here/newcomer_verdict.sh"
((EUID == 0)) || skip "a root of $distribution is made and entered as root, and this is $(id -un)"
PATH=$PATH:/usr/sbin
for tool in debootstrap unshare chroot cmark-gfm python3; do
    command -v $tool >/dev/null || skip "$tool is missing (Debian's $tool)"
done
machine=$(dpkg --print-architecture)
release=$mirror/dists/$distribution/main/binary-$machine/Release
wget -q -O /dev/null "$release" || skip "the archive does not serve $distribution for $machine: $release"

# The root's /proc and /dev/pts are mounted while the newcomer works in it;
# should one be left mounted, the folder is left, not removed through it.
work=$(mktemp -d)
trap 'umount "$work/root/proc" "$work/root/dev/pts" 2>/dev/null
if grep -q -F " $work/" /proc/self/mounts; then echo "left behind, with file systems mounted in it: $work"; else rm -rf "$work"; fi' EXIT
fail() {
    echo "FAIL: $1"
    [[ -f $2 ]] && tail -n 60 "$2"
    exit 1
}

base=$roots/$distribution-$machine-minbase.tar.gz
if [[ ! -f $base ]]; then
    mkdir -p "$roots" || exit 1
    debootstrap --variant=minbase "$distribution" "$work/base" "$mirror" >"$work/debootstrap.log" 2>&1 ||
        fail "debootstrap of $distribution" "$work/debootstrap.log"
    tar -C "$work/base" -czf "$base.$$" . && mv "$base.$$" "$base" || exit 1
    rm -rf "$work/base"
fi
root=$work/root
mkdir "$root" && tar -C "$root" -xzf "$base" || exit 1
cp /etc/resolv.conf "$root/etc/resolv.conf"

# What the newcomer reads: the README of the commit that is cloned.
git clone -q --bare "$source" "$root/srv/hinded.git" || exit 1
commit=$(git -C "$root/srv/hinded.git" log -1 --format='%h %s')
[[ -z $(git -C "$source" status --porcelain --untracked-files=no) ]] ||
    echo "note: $source has changes not committed, which the newcomer's clone does not have"
git -C "$root/srv/hinded.git" show HEAD:README.md >"$work/README.md" || exit 1
quick_start=$(sed -n '/^## Quick start$/,/^## /p' "$work/README.md")
# The Quick start's first paragraph says what to install: the packages that it
# needs, in the one apt-get install line of the sentences before the one that
# says what is optional, and the optional ones, in that sentence's own line
# (newcomer_install, which gives each line's words, its options too), each
# refused before anything is installed.
# The same paragraph says which tests are skipped without the optional line;
# the rest of the Quick start names the tests that need more than both.
first=$(awk '/^## Quick start$/ { on = 1; next } on && /^$/ { if (seen) exit; next } on { seen = 1; print }' "$work/README.md")
sentences=$(tr '\n' ' ' <<<"$first" | sed 's/\. /.\n/g')
code='`[^`]*apt-get install[^`]*`'
packages=$(newcomer_install "$(sed '/optional/,$d' <<<"$sentences" | grep -o -E "$code")" \
    "what it needs (in its first paragraph, before the sentence that says what is optional)") ||
    fail "$packages" /dev/null
optional=$(newcomer_install "$(sed -n '/optional/{p;q}' <<<"$sentences" | grep -o -E "$code")" \
    "what is optional (in the sentence of its first paragraph that says so)") ||
    fail "$optional" /dev/null
# The commands: each sh code block of the Quick start, as cmark-gfm, GitHub's
# parser, reads README.md with GitHub's extensions, so that a fence that a
# newcomer sees is typed however it is written (indented, with ~~~, in a list
# item) and one shown as text is not.
cmark-gfm -e table -e strikethrough -e autolink -e tagfilter -e tasklist -e footnotes -t xml "$work/README.md" |
    python3 -c '
import sys, xml.etree.ElementTree as ET
ns = "{http://commonmark.org/xml/1.0}"
quick_start = False
for node in ET.parse(sys.stdin).getroot():
    if node.tag == ns + "heading" and int(node.get("level")) <= 2:
        quick_start = "".join(node.itertext()).strip() == "Quick start"
    elif quick_start:
        for block in node.iter(ns + "code_block"):
            if (block.get("info") or "").split()[:1] == ["sh"]:
                sys.stdout.write(block.text or "")' >"$work/commands" ||
    fail "cmark-gfm and python3 cannot read README.md's Quick start" /dev/null
[[ -s $work/commands ]] || fail "README.md's Quick start has no commands" /dev/null
grep -q REPOSITORY "$work/commands" || fail "README.md's Quick start does not clone the sources" "$work/commands"
# Each line as the newcomer types it, who goes no further when a command fails.
{
    echo 'set -e -o pipefail'
    sed 's|REPOSITORY|/srv/hinded.git|; s/$/ || exit/' "$work/commands"
} >"$root/srv/quick_start.sh"
echo "$packages" >"$root/srv/packages"
echo "$optional" >"$root/srv/optional"
echo "$quick_start" >"$work/quick_start"
newcomer_beyond "$work/quick_start" >"$work/beyond_optional"
echo "the commit cloned: $commit"
echo "installed: what the Quick start names, $packages; in the second session, also its optional line, $optional"
echo "typed:"
sed 's/^/  /' "$work/commands"

# The tests that the commit has where every tool is installed, as on this
# machine: its tree of the test preset, as CI's stage before this one builds
# it, here of the very commit that the newcomer clones. GoogleTest's cases are
# listed once their programs are built; until then ctest lists each program
# as one test, TARGET_NOT_BUILT.
git clone -q "$root/srv/hinded.git" "$work/full" || exit 1
(
    cd "$work/full" && "$cmake" --preset test &&
        mapfile -t targets < <("$ctest" --preset test -N | sed -n -E 's/^ *Test +#[0-9]+: (.+)_NOT_BUILT$/\1/p') &&
        { ((${#targets[@]} == 0)) || "$cmake" --build --preset test --target "${targets[@]}"; } &&
        "$ctest" --preset test -N >"$work/full_tests"
) >"$work/full.log" 2>&1 || fail "the tree of the test preset, of the commit cloned, on this machine" "$work/full.log"
echo "the full tree, of the test preset on this machine: $(sed -n 's/^Total Tests: //p' "$work/full_tests") tests"
# Both trees are listed through the test preset, as the test command runs
# them; a test that the preset's filter leaves out of its own tree is the
# preset's fault, named here.
tree=$(sed -n 's/^-- Build files have been written to: //p' "$work/full.log" | tail -n 1)
[[ -n $tree ]] || fail "the test preset's configuring named no tree" "$work/full.log"
"$ctest" --test-dir "$tree" -N >"$work/full_tree" || exit 1
left_out=$(LC_ALL=C comm -23 <(newcomer_listed "$work/full_tree") <(newcomer_listed "$work/full_tests") | paste -s -d ' ')
[[ -z $left_out ]] || fail "the test preset leaves out tests of its tree, which the test command then never runs: $left_out" /dev/null

# A newcomer's session: in the root, with its own /proc and, as any Debian
# system has, terminals of its own in /dev/pts (debootstrap made the rest of
# its /dev), in a process namespace whose processes all end with it, and no
# environment but a login's. Its arguments: the user, made from /etc/skel, and
# the file of the install line's words that it installs first with, on top of
# what the sessions before it installed.
printf '8\n9\n8\n10\n4\n' >"$root/srv/grades"
cat >"$root/srv/newcomer.sh" <<'SESSION'
set -e
user=$1
mount -t proc proc /proc
mkdir -p /dev/pts
mount -t devpts -o newinstance,ptmxmode=0666,mode=0620 devpts /dev/pts
export DEBIAN_FRONTEND=noninteractive
read -r -a words <"$2"
apt-get update -q
# The line as the Quick start gives it, its options too, so that the root
# holds what the newcomer's has; -y, as no one is there to answer.
apt-get install -y "${words[@]}"
# apt takes a name that no package has for a pattern, and may install others.
for package in "${words[@]}"; do
    [[ $package == -* ]] && continue
    [[ $(dpkg-query -W -f '${db:Status-Status}' "$package" 2>/dev/null) == installed ]] ||
        { echo "FAIL: the Quick start names $package, which no package of this release is"; exit 1; }
done
useradd -m -s /bin/bash "$user"
# git clones only a repository of the user's own.
chown -R "$user": /srv/hinded.git
# The Quick start gets nothing from the network but what apt installed: in
# a network namespace of its own, with no interface up. The second session
# has the UTF-8 locale of a usual desktop, the first none at all.
[[ $user == optional ]] && export LANG=C.UTF-8
unshare --net runuser -l -w LANG "$user" -c 'bash /srv/quick_start.sh' </srv/grades
# Every test of the tree, as the test preset lists it, whatever the test
# command chose to run.
runuser -l "$user" -c 'cd hinded && ctest --preset test -N' >"/srv/all_tests.$user"
# What the commands wrote stays out of the checkout: its build trees are the
# ones git ignores.
changed=$(runuser -l "$user" -c 'cd hinded && git status --porcelain')
[[ -z $changed ]] || { echo "FAIL: the Quick start's commands changed the checkout:"; echo "$changed"; exit 1; }
SESSION

# The dialogue, as it answers grades from a file, and the suite's verdict.
report='Sisesta 1. hinne: Sisesta 2. hinne: Sisesta 3. hinne: Sisesta 4. hinne: Sisesta 5. hinne: Keskmine = 7.8
1.	8	0.2
2.	9	1.2
3.	8	0.2
4.	10	2.2
5.	4	-3.8
Max erinevus = 3.8
Mustad lambad on 5  
'
# session USER PACKAGES-FILE QUICK-START WHAT: a newcomer's session, whose test
# command may skip only the tests that QUICK-START says are reported as skipped;
# WHAT says which packages the machine has.
session() {
    local log=$work/session.$1
    unshare --pid --fork --kill-child chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin bash /srv/newcomer.sh "$1" "$2" \
        >"$log" 2>&1 </dev/null ||
        fail "the Quick start in a fresh $distribution, $4, with status $?" "$log"
    umount "$root/proc" "$root/dev/pts" || exit 1
    local output
    output=$(cat "$log" && echo .) # the dot keeps the final line end
    [[ $output == *"$report"* ]] || fail "the dialogue did not write the report of 8 9 8 10 4, $4" "$log"
    echo "$4: the dialogue wrote the report of 8 9 8 10 4"
    newcomer_verdict "$3" "$log" "$root/srv/all_tests.$1" "$work/full_tests" ||
        fail "the test command in a fresh $distribution, $4, against the full tree's tests" "$log"
    sed -n '/^Why tests were skipped:$/,/^$/p' "$log"
}
session newcomer /srv/packages "$work/quick_start" "with the packages that the Quick start needs"
# Both lines installed, only the tests that need still more may be skipped.
session optional /srv/optional "$work/beyond_optional" "with the Quick start's optional line too"

# Why tests were skipped, in either session: for tools of the packages that
# the root now has, both lines installed, as its own dpkg lists them.
chroot "$root" dpkg-query -W -f '${db:Status-Status} ${Package}\n' | sed -n 's/^installed //p' >"$work/installed" || exit 1
for user in newcomer optional; do
    newcomer_reasons "$work/beyond_optional" "$work/session.$user" "$work/installed" ||
        fail "why tests were skipped in a fresh $distribution, the session of $user" /dev/null
done
