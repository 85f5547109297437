#!/usr/bin/env bash
# The source package, and so the release, is made only from a tree that says
# what it is: source_package.cmake, run on a clone of the sources' last commit,
# makes it, and names that commit; it refuses a tracked file changed and not
# committed, unless asked to make it anyway, and then names COMMIT+changes; it
# refuses a tree that git cannot read (no repository, or, as root, one that
# another user owns) rather than name no commit; and it refuses a commit that
# changed a shipped file after the one that wrote the top changelog entry.
# Arguments: SOURCE-DIR SCRIPT VERSION CMAKE.
set -u
source=$1 script=$2 version=$3 cmake=$4
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/common.sh
source "$here/common.sh"
clone=$work/clone
git clone --quiet --no-hardlinks "$source" "$clone" || exit 1
git -C "$clone" config user.email tests@example.org && git -C "$clone" config user.name tests || exit 1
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
echo '// changed' >>"$clone/main.cpp"
step "a tracked file changed: refused" refused "has changes not committed"
step "a tracked file changed, with UNCOMMITTED: made, as $head+changes" made "$head+changes" -DUNCOMMITTED=ON
git -C "$clone" checkout --quiet -- main.cpp
mv "$clone/.git" "$work/git"
step "no repository: refused" refused "git cannot read"
mv "$work/git" "$clone/.git"
if ((EUID == 0)); then
    chown -R 65534 "$clone"
    step "another user's checkout: refused" refused "git cannot read"
    chown -R 0 "$clone"
fi
echo '// changed' >>"$clone/main.cpp"
git -C "$clone" commit --quiet -a -m 'a change after the changelog entry'
step "a change committed after the changelog entry: refused" refused "write a new entry"
finish
