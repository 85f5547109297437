#!/usr/bin/env bash
# source_package.sh and rebuild_from_source.sh on the release of a small
# package of their kind, made by source_package.cmake from a git repository
# of a few files and built by dpkg-buildpackage in UTC: as it is made, each
# check passes; with one fault each, it fails and names it. Its .tar.xz with a
# member fourteen hours early, a file or a folder of another mode than git's
# and the release's (0660, 0600 and 0700 as under umask 077, 0744), a member
# that is not root's by number, a file left out, a file with other bytes, a
# file not in git (in the top folder or beside it), an empty folder or none
# for a folder of git's, members in another top folder than dpkg-source -x
# names, a file that git has 0755 and that is no script, compressed with XZ_OPT's or
# XZ_DEFAULTS' check (the check run under it too), a licence that
# debian/copyright does not say, or its
# .changes naming the commit by a short name, naming another commit, or
# naming +changes that the clone does not have; SHA256SUMS with another sum;
# its .dsc with another sum or size of the .tar.xz, or the .tar.xz written
# again after it, which dpkg-source -x refuses; a package of format 1.0; a
# package whose clean leaves a file of the build's, or an empty folder;
# a release made under XZ_OPT or XZ_DEFAULTS, which passes; and a package that
# writes its man page's date in local time, released at 11:00 and at 09:00
# UTC, which a rebuild in the check's far time zones gives other bytes than
# the release's.
# Arguments: SCRIPT SOURCE-DIR CMAKE, SCRIPT source_package.cmake.
script=$1 source=$2 cmake=$3
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/common.sh
source "$here/common.sh"
version=1.0 stem=hinded_1.0

# release NAME TIME DATE [CLEAN]: the fixture's repository in $work/NAME, its
# changelog entry at TIME, its man page dated by `date DATE`, its debian/rules
# clean running CLEAN, its debian/source/format $source_format or 3.0 (native);
# its source package, the amd64 package and the zip built from it in UTC, and
# SHA256SUMS of the two, in $work/NAME.out.
release() {
    local tree=$work/$1 time=$2 date=$3 clean=${4-'rm -rf debian/tmp debian/files'}
    mkdir -p "$tree/debian/source" "$tree/doc" || return 1
    cp "$source/LICENSE" "$tree/" && cp "$source/debian/copyright" "$tree/debian/" || return 1
    printf '%s\n' "${source_format-3.0 (native)}" >"$tree/debian/source/format"
    printf '.TH HINDED 1 @DATE@\n.SH NAME\nhinded\n' >"$tree/doc/hinded.1.in"
    cat >"$tree/debian/control" <<'CONTROL'
Source: hinded
Section: misc
Priority: optional
Maintainer: Tests <tests@example.org>
Standards-Version: 4.6.2
Rules-Requires-Root: no

Package: hinded
Architecture: amd64
Description: small package of the release's kind
 Its man page carries the release's date.
CONTROL
    printf 'hinded (%s) bookworm; urgency=medium\n\n  * The fixture.\n\n -- Tests <tests@example.org>  %s\n' \
        "$version" "$(date -R -u -d "@$time")" >"$tree/debian/changelog"
    # The modes are set, not the umask's: a build under umask 077 gives the same bytes.
    printf '%s\n' '#!/usr/bin/make -f' \
        "date := \$(shell date $date -d @\$(SOURCE_DATE_EPOCH) +%F)" \
        'build build-arch build-indep:' \
        'binary binary-arch binary-indep:' \
        $'\tinstall -d -m 0755 debian/tmp/DEBIAN debian/tmp/usr/share/man/man1' \
        $'\tsed \'s/@DATE@/$(date)/\' doc/hinded.1.in >debian/tmp/usr/share/man/man1/hinded.1' \
        $'\tdpkg-gencontrol -Pdebian/tmp' \
        $'\tchmod 0644 debian/tmp/DEBIAN/control debian/tmp/usr/share/man/man1/hinded.1' \
        $'\tcp debian/tmp/usr/share/man/man1/hinded.1 ../hinded-'"$version"$'-win32.zip' \
        $'\tfind debian/tmp -exec touch -h -d @$(SOURCE_DATE_EPOCH) {} +' \
        $'\tdpkg-deb --root-owner-group --build debian/tmp ../'"${stem}"$'_amd64.deb' \
        'clean:' \
        $'\t'"$clean" >"$tree/debian/rules"
    chmod 0755 "$tree/debian/rules"
    git -C "$tree" init --quiet && git -C "$tree" add --all &&
        git -C "$tree" -c user.email=tests@example.org -c user.name=tests commit --quiet -m fixture || return 1
    SOURCE_DATE_EPOCH=$time "$cmake" -DSOURCES="$tree" -DOUT="$tree.out" -DVERSION=$version \
        "-DMAINTAINER=Tests <tests@example.org>" -P "$script" >"$work/log" 2>&1 || { cat "$work/log"; return 1; }
    (cd "$tree.out" && dpkg-source -x $stem.dsc built && cd built && TZ=UTC dpkg-buildpackage -b --no-sign) \
        >"$work/log" 2>&1 || { cat "$work/log"; return 1; }
    rm -rf "$tree.out/built"
    (cd "$tree.out" && sha256sum ${stem}_amd64.deb hinded-$version-win32.zip >SHA256SUMS)
}
# copy NAME: a copy of the release NAME in $work/case, its repository $work/NAME.
copy() {
    rm -rf "$work/case" && cp -a "$work/$1.out" "$work/case"
}
# plant FAULT: the case's .tar.xz written again with FAULT, as Python's
# tarfile reads and writes it, and compressed as dpkg compresses it (its own
# command line): "PATH FIELD VALUE" sets a field of the member PATH (inside
# the top folder, "." for it), "PATH gone" leaves it out, "PATH bytes TEXT"
# appends TEXT to it, "PATH new NAME [TEXT]" adds a file NAME after it (at the
# archive's top level for /NAME), "PATH folder NAME" an empty folder NAME,
# "* FIELD VALUE" sets it on every member, and "* top NAME" puts every member
# in the top folder NAME.
plant() {
    local compress
    read -r -a compress < <(perl -MDpkg::Compression -e 'print join(" ", compression_get_cmdline_compress("xz")), "\n"') &&
        python3 - "$work/case/$stem.tar.xz" "$@" <<'PYTHON' && "${compress[@]}" <"$work/case/$stem.tar" >"$work/case/$stem.tar.xz" &&
import io, sys, tarfile
path, target, field = sys.argv[1:4]
value = sys.argv[4] if len(sys.argv) > 4 else None
text = sys.argv[5].encode() if len(sys.argv) > 5 else b"not in git\n"
with tarfile.open(path) as old:
    members = [(member, old.extractfile(member).read() if member.isfile() else None) for member in old]
with tarfile.open(path[:-3], "w", format=old.format) as new:
    for member, data in members:
        name = member.name.split("/", 1)[1] if "/" in member.name else "."
        if target in ("*", name):
            if field == "gone":
                continue
            if field == "bytes":
                data += value.encode()
                member.size = len(data)
            elif field in ("new", "folder"):
                new.addfile(member, None if data is None else io.BytesIO(data))
                top = member.name.split("/", 1)[0]
                member = tarfile.TarInfo(value[1:] if value.startswith("/") else top + "/" + value)
                member.mtime, member.mode, data = members[0][0].mtime, 0o644, text
                member.size = len(data)
                if field == "folder":
                    member.type, member.mode, member.size, data = tarfile.DIRTYPE, 0o755, 0, None
            elif field == "top":
                member.name = value + member.name[len(member.name.split("/", 1)[0]):]
            elif field == "mtime":
                member.mtime += int(value)
            elif field in ("mode", "uid", "gid"):
                setattr(member, field, int(value, 0))
            else:
                setattr(member, field, value)
        new.addfile(member, None if data is None else io.BytesIO(data))
PYTHON
        rm "$work/case/$stem.tar"
}
# fails WORDS CHECK [ARGUMENT...]: the check fails, and says FAIL: and WORDS.
fails() {
    local words=$1 said
    shift
    said=$(bash "$@" 2>&1) && { echo "passed, and said: $said"; return 1; }
    echo "$said"
    [[ $said == *"FAIL: "* && $said == *"$words"* ]]
}
passes() {
    bash "$@" >"$work/said" 2>&1 || { cat "$work/said"; return 1; }
}

step "a release of the fixture, at 11:00 UTC" release fixture "$(date -u -d '2026-12-20 11:00' +%s)" -u || { finish; exit; }
check=("$here/source_package.sh" "$work/case" "$stem" "$work/fixture")
copy fixture
step "source_package.sh: the release as made passes" passes "${check[@]}"
step "source_package.sh: the release as made rebuilds" passes "$here/rebuild_from_source.sh" "$work/case" "$stem" amd64
plant . mode 0o755
step "source_package.sh: the .tar.xz written again as made passes" passes "${check[@]}"
# "FAULT|WORDS": the tar member changed, and what the check must say of it.
while IFS='|' read -r fault words; do
    copy fixture
    read -r -a planted <<<"$fault"
    plant "${planted[@]}"
    step "source_package.sh: $fault: fails, saying $words" fails "$words" "${check[@]}"
done <<'TABLE'
debian/rules mtime -50400|FAIL: every member of the .tar.xz at the release's time
LICENSE mode 0o660|100660 LICENSE
debian/rules mode 0o744|100744 debian/rules
LICENSE mode 0o600|100600 LICENSE
debian mode 0o700|a folder of mode 0700, not 0755: hinded-1.0/debian
doc/hinded.1.in uid 1000|owned by 1000:0
. uname root|owned by 0:0 ('root':'')
doc/hinded.1.in gone|in git, not in the .tar.xz or with another mode: 100644 doc/hinded.1.in
doc/hinded.1.in bytes .\"|not git's bytes: doc/hinded.1.in
doc/hinded.1.in new doc/stray|in the .tar.xz, not in git or with another mode: 100644 doc/stray
doc/hinded.1.in new /stray|in the .tar.xz, not in git or with another mode: 100644 stray
doc/hinded.1.in folder build|folders in the .tar.xz that hold no file of git's: build
doc/hinded.1.in folder doc/build|folders in the .tar.xz that hold no file of git's: doc/build
debian/source gone|folders of git's files not in the .tar.xz: debian/source
* top hinded_1.0|not in hinded-1.0/: hinded_1.0/LICENSE
* top hinded|not in hinded-1.0/: hinded/LICENSE
TABLE
# A file that git has of an executable mode that is neither a script nor a
# program, the .tar.xz as git has it: a page's source committed 0755.
git clone --quiet "$work/fixture" "$work/executable" && chmod 0755 "$work/executable/doc/hinded.1.in" &&
    git -C "$work/executable" update-index --chmod=+x doc/hinded.1.in &&
    git -C "$work/executable" -c user.email=tests@example.org -c user.name=tests commit --quiet -m 'an executable page' || exit 1
copy fixture
plant doc/hinded.1.in mode 0o755
sed -i "s/^X-Hinded-Commit: .*\$/X-Hinded-Commit: $(git -C "$work/executable" rev-parse HEAD)/" "$work/case/${stem}_source.changes"
step "source_package.sh: a page's source that git has of mode 0755: fails" \
    fails "of mode 0755, and neither a script (#!) nor an ELF program: doc/hinded.1.in" \
    "$here/source_package.sh" "$work/case" "$stem" "$work/executable"
# xz takes options from XZ_DEFAULTS and XZ_OPT, which are the packager's and
# not dpkg's defaults: a .tar.xz written under one, with another check, is
# not dpkg's stream, though the check runs under it too; a release made
# under it is.
for setting in XZ_DEFAULTS XZ_OPT; do
    export "$setting=--check=sha256"
    copy fixture
    plant . mode 0o755
    step "source_package.sh under $setting=--check=sha256: the .tar.xz written with it: fails" \
        fails "$stem.tar.xz is not the stream that dpkg's default level writes" "${check[@]}"
    step "a release of the fixture, at 11:00 UTC, under $setting=--check=sha256" \
        release "$setting" "$(date -u -d '2026-12-20 11:00' +%s)" -u
    unset "$setting"
    copy "$setting"
    step "source_package.sh: the release made under $setting=--check=sha256 passes" \
        passes "$here/source_package.sh" "$work/case" "$stem" "$work/$setting"
done
# Licences that debian/copyright does not say: its last Files paragraph, which
# rules, with another License, and a file whose header is another licence's.
copy fixture
other=GPL; other+=-2+
plant debian/copyright bytes $'\nFiles: *\nCopyright: 2026 Tests\nLicense: '"$other"$'\n'
step "source_package.sh: debian/copyright's License not LICENSE's: fails" \
    fails "LICENSE: licensecheck finds Expat, Files: * says $other" "${check[@]}"
copy fixture
# The notice is put together from parts, so that this script's own text,
# which the release's licence check reads too, carries no other licence.
gpl="GNU General Public" fsf="Free Software" either="either version"
free="This program is free software; you can redistribute it"
plant doc/hinded.1.in new doc/gpl.c "/* $free and/or modify
 * it under the terms of the $gpl License as published by
 * the $fsf Foundation; $either 2 of the License, or
 * (at your option) any later version. */
"
step "source_package.sh: a file under another licence than debian/copyright's: fails" \
    fails "doc/gpl.c: licensecheck finds $other, Files: * says Expat" "${check[@]}"
copy fixture
commit=$(git -C "$work/fixture" rev-parse HEAD)
sed -i "s/^X-Hinded-Commit: $commit\$/X-Hinded-Commit: ${commit:0:12}/" "$work/case/${stem}_source.changes"
step "source_package.sh: the .changes naming the commit by a short name: fails" \
    fails "X-Hinded-Commit: ${commit:0:12}" "${check[@]}"
# Another commit in full, one of the same tree that is not the clone's HEAD,
# and +changes where the clone has none.
other=$(git -C "$work/fixture" -c user.email=tests@example.org -c user.name=tests commit-tree -m other "HEAD^{tree}")
for named in "$other" "$commit+changes"; do
    copy fixture
    sed -i "s/^X-Hinded-Commit: $commit\$/X-Hinded-Commit: $named/" "$work/case/${stem}_source.changes"
    step "source_package.sh: the .changes naming $named: fails" fails "X-Hinded-Commit: $named" "${check[@]}"
done
copy fixture
sed -i -E "s/^[0-9a-f]{64}(  hinded-$version-win32\.zip)\$/$(printf '0%.0s' {1..64})\1/" "$work/case/SHA256SUMS"
step "rebuild_from_source.sh: SHA256SUMS with another sum of the zip: fails" \
    fails "FAIL: hinded-$version-win32.zip, rebuilt, is not the release's by SHA256SUMS" \
    "$here/rebuild_from_source.sh" "$work/case" "$stem" amd64

# A package of another format than 3.0 (native), with a .tar.gz: the check
# says so, and reads no further.
source_format=1.0 step "a release of format 1.0" release format "$(date -u -d '2026-12-20 11:00' +%s)" -u &&
    copy format &&
    step "source_package.sh: a package of format 1.0: fails" \
        fails "the .dsc is of format 1.0, not 3.0 (native)" "$here/source_package.sh" "$work/case" "$stem" "$work/format"

# A clean that leaves what the build made: the tree is not dpkg-source -x's.
step "a release whose clean leaves debian/files" release dirty "$(date -u -d '2026-12-20 11:00' +%s)" -u 'rm -rf debian/tmp' &&
    copy dirty &&
    step "rebuild_from_source.sh: a clean that leaves debian/files: fails" \
        fails "FAIL: the clean leaves another tree than dpkg-source -x gives" "$here/rebuild_from_source.sh" "$work/case" "$stem" amd64

# A clean that leaves an empty folder of the build's, which dpkg-source ships:
# the tree that dpkg-source -x gives has it too, so only the source package's
# folders, against git's, tell.
step "a release whose clean leaves an empty obj-windows" \
    release empty "$(date -u -d '2026-12-20 11:00' +%s)" -u 'rm -rf debian/tmp debian/files && mkdir -p obj-windows' &&
    copy empty &&
    step "source_package.sh: a clean that leaves an empty obj-windows: fails" \
        fails "folders in the .tar.xz that hold no file of git's: obj-windows" \
        "$here/source_package.sh" "$work/case" "$stem" "$work/empty"

# The .dsc's sums and sizes against the .tar.xz, as dpkg-source -x checks them
# when a downloader unpacks it: "FAULT|WORDS", the .dsc's sum of it zeroed,
# its size in Files another, or the .tar.xz written again after the .dsc,
# and what dpkg-source must say.
zeros=$(printf '0%.0s' {1..64})
while IFS='|' read -r fault words; do
    copy fixture
    case $fault in
    sum) sed -i -E "/^Checksums-Sha256:/,/^[^ ]/s/^ [0-9a-f]{64} / $zeros /" "$work/case/$stem.dsc" ;;
    size) sed -i -E "/^Files:/,/^[^ ]/s/^ ([0-9a-f]{32}) [0-9]+ / \\1 1 /" "$work/case/$stem.dsc" ;;
    again) plant . mode 0o755 ;;
    esac
    step "rebuild_from_source.sh: the .dsc and the .tar.xz, $fault: fails, saying $words" \
        fails "$words" "$here/rebuild_from_source.sh" "$work/case" "$stem" amd64
done <<TABLE
sum|instead of expected $zeros (algorithm sha256)
size|conflicting file sizes '1'
again|$stem.tar.xz has
TABLE

# The man page dated in local time: the release, in UTC, has its UTC date; the
# rebuild, in a zone where that date is another, must not give its bytes.
for hour in 11:00 09:00; do
    step "a release dated in local time, at $hour UTC" release "local$hour" "$(date -u -d "2026-12-20 $hour" +%s)" '' ||
        continue
    copy "local$hour"
    step "rebuild_from_source.sh: the man page dated in local time, at $hour UTC: fails" \
        fails "FAIL: ${stem}_amd64.deb, rebuilt, is not the release's by SHA256SUMS" "$here/rebuild_from_source.sh" "$work/case" "$stem" amd64
done
finish
