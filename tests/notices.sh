#!/usr/bin/env bash
# Every library from outside the project that the static link put a part of into
# hinded.exe has its notices in the zip's NOTICES.txt, as Debian has them: the
# linker's map lists each archive member that it took; dpkg names the package
# that holds each archive, whose copyright file must be in NOTICES.txt whole,
# and NOTICES.txt must name the archive. Where such a file grants the GCC Runtime
# Library Exception, the GPL 3 that it adds its permission to must be there
# too; and where libstdc++'s conversion of floating-point numbers to text is in
# hinded.exe, so is Ryu, which it contains, with the Apache License 2.0, under
# which hinded.exe uses it. Arguments: MAP ZIP BUILD-DIR.
set -u
map=$1 zip=$2 build=$3
notices=$(unzip -p "$zip" '*/NOTICES.txt' | tr -d '\r') && [[ -n $notices ]] || { echo "FAIL: no NOTICES.txt in $zip"; exit 1; }
[[ -f $map ]] || { echo "FAIL: no link map: $map"; exit 1; }
failed=0
# holds TEXT-FILE WHY: NOTICES.txt has the text of TEXT-FILE, word for word.
holds() {
    local text
    text=$(<"$1") && [[ -n $text ]] || { echo "FAIL: cannot read $1"; failed=1; return; }
    if [[ $notices == *"$text"* ]]; then
        echo "in NOTICES.txt: $1, $2"
    else
        echo "FAIL: NOTICES.txt lacks the text of $1, $2"
        failed=1
    fi
}

# The map's first section names one member a line, as ARCHIVE(MEMBER), from its
# first column; the project's own archives are in the build's directory.
members=$(sed -n '/^Archive member included/,/^Discarded input sections/p' "$map" | sed -n 's|^\(/[^(]*\.a\)(\(.*\))$|\1 \2|p')
archives=$(cut -d ' ' -f 1 <<<"$members" | grep -v "^$build/" | LC_ALL=C sort -u)
if [[ -z $archives ]]; then
    echo "FAIL: the link map names no archive from outside the project: $map"
    exit 1
fi
packages=()
for archive in $archives; do
    name=$(basename "$archive")
    if grep -q -w -F "$name" <<<"$notices"; then
        echo "in NOTICES.txt: $name"
    else
        echo "FAIL: $name is linked into hinded.exe but has no entry in NOTICES.txt"
        failed=1
    fi
    # dpkg knows the file by its path without the map's "..", or else by its
    # real one.
    owner=$(dpkg -S "$(realpath -s "$archive")" 2>/dev/null || dpkg -S "$(realpath "$archive")" 2>/dev/null)
    owner=$(grep -v '^diversion ' <<<"$owner" | sed -n '1s/: .*//p' | sed 's/:[a-z0-9]*$//')
    if [[ -z $owner || $owner == *,* ]]; then
        echo "FAIL: dpkg names no one package that holds $archive: '$owner'"
        failed=1
    else
        packages+=("$owner")
    fi
done
gpl=no
for package in $(printf '%s\n' "${packages[@]}" | LC_ALL=C sort -u); do
    copyright=/usr/share/doc/$package/copyright
    holds "$copyright" "the copyright of $package"
    grep -q -i 'GCC Runtime Library Exception' "$copyright" 2>/dev/null && gpl="$copyright"
done
[[ $gpl == no ]] || holds /usr/share/common-licenses/GPL-3 "the GPL 3 that $gpl grants an exception to"

# Ryu, in libstdc++'s floating_to_chars, is known in the map by its member or by
# the names of its functions (namespace ryu).
if grep -q -E '\(floating_to_chars\.o\)$|[0-9]ryu[0-9]' "$map"; then
    if grep -q -w 'Ryu' <<<"$notices"; then
        echo "in NOTICES.txt: Ryu, by name"
    else
        echo "FAIL: hinded.exe holds Ryu, which NOTICES.txt does not name"
        failed=1
    fi
    holds /usr/share/common-licenses/Apache-2.0 "the licence under which hinded.exe uses Ryu"
else
    echo "FAIL: no Ryu in the link map: libstdc++'s conversion of floating-point numbers is no longer known by it"
    failed=1
fi
exit $failed
