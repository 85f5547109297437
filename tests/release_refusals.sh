#!/usr/bin/env bash
# The source package, and so the release, is made only from a tree that says
# what it is: source_package.cmake, run on a clone of the sources' last commit,
# makes it, and names that commit, as does the release configured and built
# in a tree outside the clone, far east of UTC, whose .tar.xz is at
# HINDED_SOURCE_DATE_EPOCH whatever SOURCE_DATE_EPOCH says; it refuses a
# tracked file changed and not committed, or staged and not committed, unless
# asked to make it anyway (the release as the project configures it does not
# ask), and then names COMMIT+changes; the release does not configure where
# the top changelog entry is dated in the future (uncommitted, even minutes
# ahead, or committed by a clock further ahead) or after its commit, or is
# for no distribution that Debian knows
# (UNRELEASED, or a near miss of a known name); it is made from names that
# git quotes (a backslash, '"', a tab) and refuses, with words, one that it
# cannot carry (';', a newline) and a submodule; it refuses a tree that git
# cannot read (no repository, or, as root, one that another user owns) rather
# than name no commit; and it refuses a commit that changed a shipped file,
# in whatever folder, after the one that wrote the top changelog entry.
# Each step checks SOURCE-DIR's tracked files as they stand, committed in the
# clone, so that an edit not committed to the release's machinery is checked.
# Arguments: SOURCE-DIR SCRIPT VERSION CMAKE.
set -u
source=$1 script=$2 version=$3 cmake=$4
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/common.sh
source "$here/common.sh"
clone=$work/clone
git clone --quiet --no-hardlinks "$source" "$clone" || exit 1
git -C "$clone" config user.email tests@example.org && git -C "$clone" config user.name tests || exit 1
# The tree being checked is SOURCE-DIR's as it stands, the release's machinery
# with its edits not committed too: its tracked files, committed in the clone.
# Without a changelog entry of its own, it is the last commit amended, so that
# the entry's commit is still the last, as a release with UNCOMMITTED has it.
git -C "$source" ls-files --deleted -z | (cd "$clone" && xargs -0 -r git rm --quiet --) || exit 1
while IFS= read -r -d '' path; do
    [[ -e $source/$path || -L $source/$path ]] && printf '%s\0' "$path"
done < <(git -C "$source" ls-files -z) | tar -C "$source" --null -T - -cf - | tar -C "$clone" -xf - || exit 1
git -C "$clone" add --all || exit 1
if git -C "$clone" diff --cached --quiet; then
    :
elif git -C "$clone" diff --cached --quiet -- debian/changelog; then
    git -C "$clone" commit --quiet --amend --no-edit || exit 1
else
    git -C "$clone" commit --quiet -m "the tree being checked" || exit 1
fi
head=$(git -C "$clone" rev-parse HEAD)

# package [SETTING...]: the source package of the clone, in $work/out.
package() {
    SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$clone/debian/changelog" -S Timestamp) "$cmake" \
        -DSOURCES="$clone" -DOUT="$work/out" -DVERSION="$version" \
        "-DMAINTAINER=$(dpkg-parsechangelog -l "$clone/debian/changelog" -S Maintainer)" "$@" -P "$script"
}
# made COMMIT [SETTING...]: it is made, with the .dsc, and names COMMIT.
made() {
    local commit=$1
    shift
    package "$@" || return 1
    [[ -f $work/out/hinded_$version.dsc ]] || { echo "no hinded_$version.dsc"; return 1; }
    echo "names: $(cat "$work/out/commit")"
    [[ $(cat "$work/out/commit") == "$commit" ]]
}
# configure TREE [SETTING...]: the release of the clone configured in TREE,
# outside the clone and from outside it, without its tests.
configure() {
    local tree=$1
    shift
    rm -rf "$tree"
    (cd "$work" && "$cmake" -S "$clone" -B "$tree" -DHINDED_PACKAGE=ON -DHINDED_STATIC=OFF -DBUILD_TESTING=OFF \
        "-DHINDED_RELEASE_DIR=$tree/packages" "$@")
}
# not_configured WORDS [SETTING...]: the release does not configure, and says WORDS.
not_configured() {
    local words=$1 said
    shift
    said=$(configure "$work/tree" "$@" 2>&1) && { echo "configured, and said: $said"; return 1; }
    echo "$said" | tr -s ' \n' '  '
    [[ $(tr -s ' \n' '  ' <<<"$said") == *"$words"* ]]
}
configured() {
    configure "$work/tree" "$@" >"$work/said" 2>&1 || { cat "$work/said"; return 1; }
}
# elsewhere SECONDS: the source package of a tree configured and built
# outside the clone, with SECONDS as HINDED_SOURCE_DATE_EPOCH and another
# SOURCE_DATE_EPOCH in the environment, in $work/elsewhere/packages. It is
# made fourteen hours east of UTC, so that a time written as local time is
# seen: earlier than the release's, where dpkg-source's clamp to it does
# not hide it.
far_zone=Pacific/Kiritimati
elsewhere() {
    TZ=$far_zone SOURCE_DATE_EPOCH=1600000000 configure "$work/elsewhere" "-DHINDED_SOURCE_DATE_EPOCH=$1" &&
        (cd "$work" && TZ=$far_zone SOURCE_DATE_EPOCH=1600000000 "$cmake" --build "$work/elsewhere" --target source_package)
}
# built_refused WORDS: the release of the clone, configured as the project
# is, without the packager's settings, makes no source package, and says WORDS.
built_refused() {
    local said
    configure "$work/tree" >"$work/said" 2>&1 || { cat "$work/said"; return 1; }
    said=$(cd "$work" && "$cmake" --build "$work/tree" --target source_package 2>&1) &&
        { echo "made, and said: $said"; return 1; }
    echo "$said" | tr -s ' \n' '  '
    [[ $(tr -s ' \n' '  ' <<<"$said") == *"$1"* ]]
}
# names COMMIT: the source package's .changes names COMMIT, as dpkg reads it.
names() {
    local named
    named=$(changes_commit "$work/elsewhere/packages/hinded_${version}_source.changes") || return 1
    echo "X-Hinded-Commit: $named"
    [[ $named == "$1" ]]
}
# at_time SECONDS: every member of the .tar.xz, as tar lists it, is at SECONDS.
at_time() {
    local listing others
    listing=$(TZ=UTC tar -tvJf "$work/elsewhere/packages/hinded_$version.tar.xz" --full-time) || return 1
    others=$(awk -v time="$(TZ=UTC date -d "@$1" '+%F %T')" '$4 " " $5 != time' <<<"$listing")
    echo "not at $(TZ=UTC date -d "@$1" '+%F %T'): ${others:-none}"
    [[ -n $listing && -z $others ]]
}
# date_entry DATE: the top changelog entry's date, uncommitted.
date_entry() {
    sed -i "0,/^ -- .*>  .*\$/s/^\( -- .*>  \).*\$/\1$(date -R -u -d "$1")/" "$clone/debian/changelog"
}
# for_distribution NAME: the top changelog entry's distribution, uncommitted.
for_distribution() {
    sed -i "1s/^\(hinded ([^)]*)\) [^;]*;/\1 $1;/" "$clone/debian/changelog"
}
# refused WORDS [SETTING...]: it is not made, and says WORDS.
refused() {
    local words=$1 said
    shift
    rm -rf "$work/out"
    said=$(package "$@" 2>&1) && { echo "made, and said: $said"; return 1; }
    echo "$said" | tr -s ' \n' '  '
    [[ ! -e $work/out/hinded_$version.dsc && $(tr -s ' \n' '  ' <<<"$said") == *"$words"* ]]
}

step "the last commit: made, and named" made "$head"
# The release's commit and time off the easy path: a build tree outside the
# checkout, and SOURCE_DATE_EPOCH in the environment beside the packager's
# HINDED_SOURCE_DATE_EPOCH, which wins.
step "configured and built outside the clone: made" elsewhere 1650000000
step "configured and built outside the clone: names $head" names "$head"
step "HINDED_SOURCE_DATE_EPOCH and another SOURCE_DATE_EPOCH, in $far_zone: the .tar.xz at the first" at_time 1650000000
echo '// changed' >>"$clone/main.cpp"
step "a tracked file changed: refused" refused "has changes not committed"
step "a tracked file changed, the release configured as it is: refused" built_refused "has changes not committed"
step "a tracked file changed, with UNCOMMITTED: made, as $head+changes" made "$head+changes" -DUNCOMMITTED=ON
git -C "$clone" add main.cpp
step "a change staged and not committed: refused" refused "has changes not committed"
git -C "$clone" reset --quiet --hard
# The top changelog entry: dated in the future, or for no distribution, it
# makes no release; the release's configure says so.
step "the release of the last commit: configured" configured
# The guard allows no slack: minutes ahead are after now.
for ahead in '+1 day' '+5 minutes'; do
    date_entry "$ahead"
    step "an entry dated $ahead, not committed: refused" not_configured "after now"
done
date_entry '+1 day'
git -C "$clone" commit --quiet -a -m 'an entry dated after its commit'
step "an entry dated after its commit: refused" not_configured "after its commit"
git -C "$clone" reset --quiet --hard HEAD~1
# The committer's date is the commit's: an author date later than the entry's
# does not make it the entry's commit time.
date_entry '+1 day'
GIT_AUTHOR_DATE=$(date -R -d '+2 days') git -C "$clone" commit --quiet -a -m 'an entry dated between its commit and its author date'
step "an entry dated after its commit, before its author date: refused" not_configured "after its commit"
git -C "$clone" reset --quiet --hard HEAD~1
# A clock ahead dates the commit ahead too: the entry, before its commit, is
# still after now.
date_entry '+1 day'
GIT_COMMITTER_DATE=$(date -R -d '+2 days') git -C "$clone" commit --quiet -a -m 'an entry dated ahead, committed by a clock further ahead'
step "an entry dated ahead, committed by a clock further ahead: refused" not_configured "after now"
git -C "$clone" reset --quiet --hard HEAD~1
# Near misses too: names that a known one holds, or that hold one; and each
# suite of several, not the first alone. "DISTRIBUTION|THE ONE NAMED".
while IFS='|' read -r distribution named; do
    for_distribution "$distribution"
    step "an entry for $distribution: refused" not_configured "for '$named', which is no distribution"
done <<'TABLE'
UNRELEASED|UNRELEASED
bookwrom|bookwrom
stable-backports|stable-backports
bookworm-backport|bookworm-backport
bookwor|bookwor
trixie-securit|trixie-securit
trixie-backportsx|trixie-backportsx
bookworm-update|bookworm-update
bookworm UNRELEASED|UNRELEASED
TABLE
# Committed, the entry is still for no distribution, with changes or without.
for_distribution UNRELEASED
git -C "$clone" commit --quiet -a -m 'an entry for UNRELEASED'
step "an entry for UNRELEASED, committed, with HINDED_UNCOMMITTED: refused" \
    not_configured "for 'UNRELEASED', which is no distribution" -DHINDED_UNCOMMITTED=ON
git -C "$clone" reset --quiet --hard HEAD~1
for distribution in unstable experimental trixie trixie-backports bookworm-security bookworm-updates 'bookworm bookworm-security'; do
    for_distribution "$distribution"
    step "an entry for $distribution: configured" configured
done
git -C "$clone" checkout --quiet -- debian/changelog
# A shallow clone's grafted first commit seems to write every file, the
# entry too, so that a change committed after the entry would pass.
echo '// changed' >>"$clone/main.cpp"
git -C "$clone" commit --quiet -a -m 'a change after the changelog entry'
git clone --quiet --depth 1 "file://$clone" "$work/shallow" || exit 1
clone=$work/shallow step "a shallow clone: refused" refused "shallow clone"
clone=$work/shallow step "a shallow clone: the release does not configure" not_configured "shallow clone"
git -C "$clone" reset --quiet --hard HEAD~1
mv "$clone/.git" "$work/git"
step "no repository: refused" refused "git cannot read"
mv "$work/git" "$clone/.git"
if ((EUID == 0)); then
    chown -R 65534 "$clone"
    step "another user's checkout: refused" refused "git cannot read"
    chown -R 0 "$clone"
fi
# A change to any shipped file: one file of each folder and each file at the
# top that git tracks, dotfiles and documents too, and those that the release
# is made of; not the changelog, whose commit is the entry's own.
mapfile -t files < <({
    printf '%s\n' main.cpp debian/control tests/common.sh packaging/release.cmake
    git -C "$clone" -c core.quotePath=off ls-files | awk -F / '$0 != "debian/changelog" && !seen[$1]++'
} | awk '!seen[$0]++')
for file in "${files[@]}"; do
    echo '# changed' >>"$clone/$file"
    git -C "$clone" commit --quiet -a -m "a change to $file after the changelog entry"
    step "a change to $file committed after the changelog entry: refused" refused "write a new entry"
    step "a change to $file committed after the changelog entry, with UNCOMMITTED: refused" \
        refused "write a new entry" -DUNCOMMITTED=ON
    git -C "$clone" reset --quiet --hard HEAD~1
done
# holds PATH: the .tar.xz made in $work/out holds PATH, as tar lists it.
holds() {
    local listing
    listing=$(tar --quoting-style=literal -tJf "$work/out/hinded_$version.tar.xz") || return 1
    grep -q -x -F "hinded-$version/$1" <<<"$listing" || { echo "no $1 in the .tar.xz"; return 1; }
}
# lacks PATH: it does not.
lacks() {
    local listing
    listing=$(tar --quoting-style=literal -tJf "$work/out/hinded_$version.tar.xz") || return 1
    ! grep -x -F "hinded-$version/$1" <<<"$listing"
}
# An untracked file is not the release, and does not stop it.
echo 'scratch' >"$clone/untracked notes.txt"
step "an untracked file: made, and named $head" made "$head"
step "an untracked file: not in the .tar.xz" lacks "untracked notes.txt"
rm "$clone/untracked notes.txt"
# A file deleted and not committed: the tree as it stands, without it.
rm "$clone/tests/common.sh"
step "a tracked file deleted, not committed: refused" refused "has changes not committed"
step "a tracked file deleted, with UNCOMMITTED: made, as $head+changes" made "$head+changes" -DUNCOMMITTED=ON
step "a tracked file deleted, with UNCOMMITTED: not in the .tar.xz" lacks tests/common.sh
git -C "$clone" checkout --quiet -- tests/common.sh
# A path that git would quote: not ASCII, with a space, committed with its entry.
mkdir "$clone/märkmed" && echo 'märkus' >"$clone/märkmed/üks kaks.txt"
git -C "$clone" add "märkmed/üks kaks.txt"
date_entry '-1 minute'
git -C "$clone" commit --quiet -a -m 'a path that is not ASCII, with its entry'
step "a path not ASCII, with a space: made" made "$(git -C "$clone" rev-parse HEAD)"
step "a path not ASCII, with a space: in the .tar.xz" holds "märkmed/üks kaks.txt"
git -C "$clone" reset --quiet --hard HEAD~1
# Names that git quotes in its lists, with a backslash, '"' or a tab: made,
# each as it is named.
mkdir "$clone/quoted" && for name in 'a\b' 'c"d' $'e\tf'; do echo 'märkus' >"$clone/quoted/$name"; done
git -C "$clone" add quoted
date_entry '-1 minute'
git -C "$clone" commit --quiet -a -m 'names that git quotes, with their entry'
step "names with a backslash, '\"' and a tab: made" made "$(git -C "$clone" rev-parse HEAD)"
for name in 'a\b' 'c"d' $'e\tf'; do
    step "the name $(printf '%q' "$name"): in the .tar.xz" holds "quoted/$name"
done
git -C "$clone" reset --quiet --hard HEAD~1
rm -rf "$clone/quoted"
# "NAME|WORDS": a tracked file that the release cannot carry, refused.
while IFS='|' read -r name words; do
    printf -v name '%b' "$name"
    echo 'märkus' >"$clone/$name" && git -C "$clone" add -- "$clone/$name"
    date_entry '-1 minute'
    git -C "$clone" commit --quiet -a -m 'a name that the release cannot carry, with its entry'
    step "a name with $words: refused" refused "$words"
    git -C "$clone" reset --quiet --hard HEAD~1
done <<'TABLE'
notes;old.txt|'notes;old.txt' has ';' in its name
notes\nold.txt|'notes\nold.txt' has a newline in its name
TABLE
# A submodule is another repository's files.
git -C "$clone" -c protocol.file.allow=always submodule --quiet add "$source" vendored 2>/dev/null
date_entry '-1 minute'
git -C "$clone" commit --quiet -a -m 'a submodule, with its entry'
step "a submodule: refused" refused "'vendored' is a submodule"
git -C "$clone" reset --quiet --hard HEAD~1
rm -rf "$clone/vendored" "$clone/.git/modules"
finish
