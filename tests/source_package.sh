#!/usr/bin/env bash
# The release's source package is the commit that its records name, the
# clone's, by its full object name (with +changes where it has them): its
# .tar.xz holds exactly the files that git has at that commit (or, for
# COMMIT+changes, in SOURCE-DIR's index and its tree), with git's modes and
# git's bytes, all but those that dpkg-source leaves out of every source
# package by default (.gitignore), and no folder but those that hold them (an
# empty one git never has), in the folder that dpkg-source -x names,
# each file of an executable mode a script or an ELF program; every member
# of it, and every member of each .deb (its ar members, its control's and
# its files), is at the
# release's time, the top changelog entry's (or TIME, the packager's, where
# given), not the checkout's own times;
# and each Files paragraph of its debian/copyright names the licence that
# licensecheck finds in the files that it covers; the .dsc and the .tar.xz are
# what dpkg-source makes by its own defaults (dpkg_defaults.sh).
# Arguments: FOLDER STEM SOURCE-DIR [TIME], STEM hinded_VERSION.
folder=$1 stem=$2 source=$3 time=${4-}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/common.sh
source "$here/common.sh"
# shellcheck source=tests/dpkg_defaults.sh
source "$here/dpkg_defaults.sh"
tarball=$folder/$stem.tar.xz

# The .dsc says which format the package is and which files it has: the
# checks below read a 3.0 (native) package, whose one file is the .tar.xz.
source_format() {
    perl -MDpkg::Control -e '
        my ($path, $tarball) = @ARGV;
        my $dsc = Dpkg::Control->new(type => Dpkg::Control::CTRL_PKG_SRC);
        $dsc->load($path) or exit 1;
        my $format = $dsc->{Format} // "";
        my @files = map { (split " ")[2] } grep { /\S/ } split /\n/, $dsc->{Files} // "";
        my $wrong = 0;
        if ($format ne "3.0 (native)") {
            print "the .dsc is of format $format, not 3.0 (native)\n";
            $wrong = 1;
        }
        if ("@files" ne $tarball) {
            print "the .dsc lists @files, not $tarball alone\n";
            $wrong = 1;
        }
        exit $wrong;' "$folder/$stem.dsc" "$stem.tar.xz" || return 1
    [[ -f $tarball ]] || { echo "no $(basename "$tarball") beside the .dsc"; return 1; }
}
# The folder that the .tar.xz's members are in: the one that dpkg-source -x
# names from the .dsc's Source and Version.
top_folder() {
    perl -MDpkg::Source::Package -e '
        (my $folder = Dpkg::Source::Package->new(filename => $ARGV[0])->get_basename()) =~ s/_/-/g;
        print "$folder\n";' "$folder/$stem.dsc"
}
# The .tar.xz's members, as Python's tarfile reads them: "MODE PATH" for each
# file, its whole mode as git writes a file's (100644 for 0644), the top
# folder left out (a member at the archive's top level by its whole name),
# into $work/members, and the PATH of each that tar unpacks below it into
# $work/paths; each folder's PATH below it into $work/folders; "TIME NAME"
# for each member into $work/times, and each folder not of mode 0755, as
# the release makes them, and each member not root's by number alone, as
# dpkg-source writes them, into $work/owners: a release made under umask
# 077, or from a checkout of mode 0660, differs. Each member not in the top
# folder that dpkg-source -x names, into $work/outside; each file of an
# executable mode that is neither a script (#!) nor an ELF program, into
# $work/executables.
members() {
    local top
    top=$(top_folder) || return 1
    python3 -c '
import sys, tarfile
with tarfile.open(sys.argv[1]) as archive, open(sys.argv[2], "w") as files, \
        open(sys.argv[3], "w") as times, open(sys.argv[4], "w") as owners, \
        open(sys.argv[5], "w") as outside, open(sys.argv[6], "w") as executables, \
        open(sys.argv[7], "w") as paths, open(sys.argv[8], "w") as folders:
    top = sys.argv[9]
    for member in archive:
        in_folder = "/" in member.name
        name = member.name.split("/", 1)[1] if in_folder else member.name
        if member.name != top and not member.name.startswith(top + "/"):
            print("not in %s/: %s" % (top, member.name), file=outside)
        if member.isdir() and in_folder:
            print(name, file=folders)
        if member.isfile():
            print("100%o %s" % (member.mode, name), file=files)
            if in_folder:
                print(name, file=paths)
            start = archive.extractfile(member).read(4)
            if member.mode & 0o111 and not (start.startswith(b"#!") or start == b"\x7fELF"):
                print("of mode %04o, and neither a script (#!) nor an ELF program: %s"
                      % (member.mode, name), file=executables)
        elif not member.isdir():
            print("neither a file nor a folder: %s" % member.name)
            sys.exit(1)
        elif member.mode != 0o755:
            print("a folder of mode %04o, not 0755: %s" % (member.mode, member.name), file=owners)
        if (member.uid, member.gid, member.uname, member.gname) != (0, 0, "", ""):
            print("owned by %d:%d (%r:%r), not 0:0 by number alone: %s"
                  % (member.uid, member.gid, member.uname, member.gname, member.name), file=owners)
        print(member.mtime, member.name, file=times)' "$tarball" "$work/members" "$work/times" "$work/owners" \
        "$work/outside" "$work/executables" "$work/paths" "$work/folders" "$top"
}
# none FILE: FILE, of a check's findings, is empty.
none() {
    cat "$1"
    [[ ! -s $1 ]]
}
# Every folder 0755, every member root's.
folders_and_owners() {
    cat "$work/owners"
    [[ ! -s $work/owners ]]
}
# The files of the commit that the source package's .changes names, as git
# lists them (its tree, or the index where the release was made with changes),
# less those that dpkg-source leaves out of every source package: its default
# tar-ignore patterns, which dpkg gives, applied by tar as dpkg-source has it
# apply them, to a tree of empty files at git's paths.
tracked() {
    local path
    commit=$(changes_commit "$folder/${stem}_source.changes") || return 1
    echo "X-Hinded-Commit: $commit"
    # The full object name of the clone's commit, with +changes where its
    # tracked files have changes: not a short hash or a tag, which git would
    # also resolve.
    local head changes=
    head=$(git -C "$source" rev-parse --verify HEAD) || return 1
    [[ -n $(git -C "$source" status --porcelain --untracked-files=no) ]] && changes=+changes
    echo "the clone: $head$changes"
    [[ $commit =~ ^[0-9a-f]{40}(\+changes)?$ && $commit == "$head$changes" ]] || return 1
    # Read NUL-ended, as git writes names unquoted only so; a name with a
    # newline the release refuses.
    if [[ $commit == *+changes ]]; then
        git -C "$source" ls-files --stage -z
    else
        git -C "$source" ls-tree -r -z --full-tree "$commit"
    fi | sed -zE 's/^([0-7]+) [^\t]+\t/\1 /' | tr '\0' '\n' >"$work/git" || return 1
    [[ ${PIPESTATUS[0]} == 0 && -s $work/git ]] || return 1
    # A file deleted and not committed is not in the tree as it stands.
    if [[ $commit == *+changes ]]; then
        git -C "$source" ls-files --deleted -z | tr '\0' '\n' >"$work/deleted" || return 1
        awk 'FILENAME == ARGV[1] { gone[$0] = 1; next } { path = $0; sub(/^[0-7]+ /, "", path) } !(path in gone)' \
            "$work/deleted" "$work/git" >"$work/present" && mv "$work/present" "$work/git" || return 1
    fi
    mkdir "$work/mirror" || return 1
    while read -r _ path; do
        mkdir -p "$work/mirror/top/$(dirname "$path")" && : >"$work/mirror/top/$path" || return 1
    done <"$work/git"
    mapfile -t ignored < <(perl -MDpkg::Source::Package=get_default_tar_ignore_pattern -e 'print "$_\n" for get_default_tar_ignore_pattern()')
    ((${#ignored[@]} > 0)) || { echo "dpkg gives no default tar-ignore patterns"; return 1; }
    (cd "$work/mirror" && printf 'top\0' | tar -cf - --null "${ignored[@]/#/--exclude=}" -T -) | tar -tf - >"$work/listed" || return 1
    sed -n 's|^top/\(.*[^/]\)$|\1|p' "$work/listed" | LC_ALL=C sort >"$work/kept"
    sed -n 's|^top/\(.*\)/$|\1|p' "$work/listed" | LC_ALL=C sort >"$work/kept_folders"
    awk 'NR == FNR { kept[$0] = 1; next } { path = $0; sub(/^[0-7]+ /, "", path) } path in kept' "$work/kept" "$work/git" |
        LC_ALL=C sort >"$work/tracked"
    echo "left out by dpkg-source's defaults: $(LC_ALL=C sort -k 2 "$work/git" | cut -d ' ' -f 2- | LC_ALL=C comm -23 - "$work/kept" | tr '\n' ' ')"
}
# Nothing but git's files, with git's modes, and all of them but those that
# dpkg-source's defaults leave out.
same_files() {
    local extra missing
    LC_ALL=C sort "$work/members" >"$work/shipped"
    LC_ALL=C sort "$work/git" >"$work/all"
    extra=$(LC_ALL=C comm -13 "$work/all" "$work/shipped")
    missing=$(LC_ALL=C comm -23 "$work/tracked" "$work/shipped")
    echo "in the .tar.xz, not in git or with another mode: ${extra:-none}"
    echo "in git, not in the .tar.xz or with another mode: ${missing:-none}"
    [[ -z $extra && -z $missing ]]
}
# Nothing but the folders that hold git's files, and all of them, as tar
# writes them with dpkg-source's defaults: an empty folder, which git never
# has, is a build's or a clean's leftover.
same_folders() {
    local extra missing
    extra=$(LC_ALL=C sort "$work/folders" | LC_ALL=C comm -13 "$work/kept_folders" - | paste -s -d ' ')
    missing=$(LC_ALL=C sort "$work/folders" | LC_ALL=C comm -23 "$work/kept_folders" - | paste -s -d ' ')
    echo "folders in the .tar.xz that hold no file of git's: ${extra:-none}"
    echo "folders of git's files not in the .tar.xz: ${missing:-none}"
    [[ -z $extra && -z $missing ]]
}
# at_time WHAT TIMES: every line of TIMES, "TIME NAME", is at the release's time.
at_time() {
    local others
    others=$(awk -v time="$release_time" '$1 != time' "$2")
    echo "$1 not at $release_time ($(date -u -R -d "@$release_time")): ${others:-none}"
    [[ -z $others ]]
}
# deb_times DEB: its ar members, and the members of its control and data
# archives as dpkg-deb gives them.
deb_times() {
    local part
    python3 -c '
import sys
with open(sys.argv[1], "rb") as deb:
    if deb.read(8) != b"!<arch>\n":
        sys.exit("not an ar archive")
    while header := deb.read(60):
        name, size = header[:16].decode().rstrip(), int(header[48:58])
        print(int(header[16:28]), "ar:" + name)
        deb.seek(size + size % 2, 1)' "$1" >"$work/deb_times" || return 1
    for part in --ctrl-tarfile --fsys-tarfile; do
        dpkg-deb "$part" "$1" | python3 -c '
import sys, tarfile
for member in tarfile.open(fileobj=sys.stdin.buffer, mode="r|"):
    print(member.mtime, sys.argv[1] + member.name)' "${part#--}:" >>"$work/deb_times" || return 1
    done
    at_time "the members of $(basename "$1")" "$work/deb_times"
}
# Each member's bytes are git's, by git's own hash of them, unfiltered: the
# blob of the named commit, or for COMMIT+changes the file as git would commit
# it, its attributes' filters applied. Where the packager named another
# maintainer than git's changelog does, debian/control and debian/changelog
# carry that name: there the lines that name a maintainer are left out of both.
same_contents() {
    local path want got differ=() packager
    (cd "$work/unpacked" && git hash-object --no-filters --stdin-paths <"$work/paths") >"$work/got" || return 1
    if [[ $commit == *+changes ]]; then
        (cd "$source" && git hash-object --stdin-paths <"$work/paths")
    else
        while read -r path; do git -C "$source" rev-parse --verify --quiet "$commit:$path" || echo none; done <"$work/paths"
    fi >"$work/want" || return 1
    gits debian/changelog >"$work/changelog" || return 1
    [[ $(dpkg-parsechangelog -l "$work/unpacked/debian/changelog" -S Maintainer) != \
        "$(dpkg-parsechangelog -l "$work/changelog" -S Maintainer)" ]] && packager=1
    while read -r path && read -r want <&3 && read -r got <&4; do
        [[ $got == "$want" ]] && continue
        [[ -n ${packager-} && ($path == debian/control || $path == debian/changelog) ]] &&
            cmp -s <(gits "$path" | grep -v -e '^Maintainer: ' -e '^ -- ') \
                <(grep -v -e '^Maintainer: ' -e '^ -- ' "$work/unpacked/$path") && continue
        differ+=("$path")
    done <"$work/paths" 3<"$work/want" 4<"$work/got"
    echo "not git's bytes: ${differ[*]:-none}"
    ((${#differ[@]} == 0))
}
# gits PATH: the file as git has it at the named commit, or in the tree.
gits() {
    if [[ $commit == *+changes ]]; then
        cat "$source/$1"
    else
        git -C "$source" cat-file blob "$commit:$1"
    fi
}
# Each file's licence as licensecheck names it, in Debian's short names,
# against the License of the last Files paragraph whose patterns match it
# (copyright-format 1.0: * and ? match any characters, / included). Each
# paragraph must cover a file in which licensecheck finds a licence, and
# LICENSE must be one.
licences() {
    # licensecheck takes a name that is not ASCII for UTF-8 (PERL_UNICODE=A)
    # only when asked to, and writes it unescaped only in a UTF-8 locale.
    (cd "$work/unpacked" && find . -type f -printf '%P\n' | LC_ALL=C sort |
        LC_ALL=C.UTF-8 PERL_UNICODE=A xargs -d '\n' licensecheck --shortname-scheme=debian --lines=0 --machine --check=. --) >"$work/found" || return 1
    [[ $(awk -F '\t' '$1 == "LICENSE" { print $2 }' "$work/found") =~ ^(|UNKNOWN)$ ]] &&
        { echo "licensecheck finds no licence in LICENSE"; return 1; }
    perl -MDpkg::Control::HashCore -e '
        my ($copyright, $found) = @ARGV;
        open my $in, "<", $copyright or die "$copyright: $!\n";
        my @paragraphs;
        while (1) {
            my $paragraph = Dpkg::Control::HashCore->new;
            last unless $paragraph->parse($in, $copyright);
            push @paragraphs, $paragraph if defined $paragraph->{Files};
        }
        die "no Files paragraph in $copyright\n" unless @paragraphs;
        my @rules = map {
            my ($name) = split /\n/, $_->{License} // "";
            my @patterns = map { my $p = quotemeta; $p =~ s/\\\*/.*/g; $p =~ s/\\\?/./g; $p } split " ", $_->{Files};
            { files => $_->{Files}, licence => $name // "", match => qr/^(?:${\ join "|", @patterns})$/ }
        } @paragraphs;
        my ($wrong, %checked) = (0);
        open my $list, "<", $found or die "$found: $!\n";
        while (<$list>) {
            chomp;
            my ($file, $licence) = split /\t/;
            next if $licence eq "UNKNOWN";
            my ($rule) = grep { $file =~ $_->{match} } reverse @rules;
            if (!$rule) {
                print "$file: $licence, in no Files paragraph\n";
                $wrong = 1;
                next;
            }
            $checked{$rule->{files}} = 1;
            print "$file: licensecheck finds $licence, Files: $rule->{files} says $rule->{licence}\n";
            $wrong = 1 if $licence ne $rule->{licence};
        }
        for (@rules) {
            next if $checked{$_->{files}};
            print "Files: $_->{files}: licensecheck finds no licence in the files that it covers\n";
            $wrong = 1;
        }
        exit $wrong;' "$work/unpacked/debian/copyright" "$work/found"
}

step "the .dsc is a 3.0 (native) package of $(basename "$tarball")" source_format
((failed == 0)) || { finish; exit; }
step "tar lists $(basename "$tarball")" members
step "the records name the clone's commit in full, and git lists its files, less dpkg-source's defaults" tracked
((failed == 0)) || { finish; exit; }
step "every member of the .tar.xz is in the folder that dpkg-source -x names" none "$work/outside"
step "every file of the .tar.xz of an executable mode is a script or an ELF program" none "$work/executables"
step "the .tar.xz holds those files, with their modes, and none but git's" same_files
step "the .tar.xz's folders are those that hold git's files" same_folders
step "the .tar.xz's folders are 0755, and its members root's by number" folders_and_owners
mkdir "$work/unpacked" && tar -xJf "$tarball" -C "$work/unpacked" --strip-components=1 || exit 1
release_time=$time
[[ -n $release_time ]] || release_time=$(dpkg-parsechangelog -l "$work/unpacked/debian/changelog" -S Timestamp) || exit 1
step "every member of the .tar.xz holds git's bytes" same_contents
step "every member of the .tar.xz at the release's time" at_time "the members of $(basename "$tarball")" "$work/times"
for deb in "$folder"/*.deb; do
    step "every member of $(basename "$deb"), its control's and its files, at the release's time" deb_times "$deb"
done
step "debian/copyright: each Files paragraph's License is licensecheck's" licences
step "the .dsc's fields are debian/control's and dpkg-source's own" dsc_fields "$folder/$stem.dsc"
step "the .tar.xz is compressed as dpkg compresses by default" xz_defaults "$tarball"
finish
