#!/usr/bin/env bash
# A Debian package's .buildinfo against what its build really ran and read, as
# the trace that strace wrote of dpkg-buildpackage names it (binary_package.cmake).
# Each program that ran, with the interpreter that the kernel started for it (a
# script's #! line, an ELF program's loader), and each file that the build
# opened, by the path that the kernel opened, must be, as dpkg says (dpkg-query
# -S, on /usr's path and, on a merged /usr, on the /lib or /bin one), a file of
# an installed package, not diverted by the administrator (dpkg-divert), and
# that package must be in the record's Installed-Build-Depends at the version
# and for the machine that dpkg-query -W says are installed. A name without a
# machine in the record is the build machine's package, or that of an
# Architecture: all one, or of the one machine's installed where the build
# machine's is not.
# Left out are the files that are no package's: those of BUILD-DIR, which the
# build unpacked and made; those of /tmp that the trace shows the build
# creating (the compilers' temporary files, dpkg's test of the C compiler);
# and, read but not run, the kernel's /proc, /sys and /dev, /run, the
# machine's configuration in /etc, and dpkg's database in /var. Folders hold
# no bytes. Any other file, /usr/local's, /opt's or another of /tmp, must be
# a package's.
# Arguments: BUILDINFO TRACE BUILD-DIR. dpkg's tools read DPKG_ADMINDIR, where
# set, for their database.
buildinfo=$1 trace=$2 build=$3
here=$(cd "$(dirname "$0")" && pwd)
shift 3
# shellcheck source=tests/common.sh
source "$here/common.sh"
build=$(realpath -m "$build")

# The programs run ("ran PATH"), the files opened ("read PATH") and those
# that the build created ("made PATH"), each once; any other line is "unread".
# A program run by a relative path is found from the folder of the next file
# that its process opens by AT_FDCWD, which strace -y names, and which is its
# folder still, since the dynamic loader opens the libraries before the
# program can move; one that opened none is "lost".
strace_paths() {
    awk '
        function unquote(s) { sub(/^"/, "", s); sub(/"$/, "", s); return s }
        {
            pid = $1
            if (pid in relative && match($0, /AT_FDCWD<[^>]*>/)) {
                print "ran " substr($0, RSTART + 9, RLENGTH - 10) "/" relative[pid]
                delete relative[pid]
            }
        }
        match($0, /^[0-9]+ +execve\("[^"]*"/) {
            path = unquote(substr($0, index($0, "(") + 1, RLENGTH - index($0, "(")))
            if (path ~ /^\//) print "ran " path; else relative[pid] = path
            next
        }
        match($0, /^[0-9]+ +execveat\([^<]*<[^>]*>, "[^"]*"/) {
            split(substr($0, RSTART, RLENGTH), part, /[<>]/)
            print "ran " part[2] "/" unquote(substr(part[3], 3))
            next
        }
        $0 ~ /^[0-9]+ +open(at2?)?\(/ && match($0, /= [0-9]+<.*>$/) {
            path = substr($0, RSTART, RLENGTH)
            sub(/^= [0-9]+</, "", path)
            sub(/>$/, "", path)
            if ($0 ~ /O_CREAT/) print "made " path
            print "read " path
            next
        }
        { print "unread " $0 }
        END { for (pid in relative) print "lost " relative[pid] }
    ' "$trace" | sort -u
}

# The programs that the kernel starts to run each program read from standard
# input: a script's #! line names one, an ELF program's header its loader.
interpreters() {
    local file line
    while IFS= read -r file; do
        [[ -f $file ]] || continue
        line=$(head -c 256 "$file" | head -n 1 | tr -d '\0')
        if [[ $line == '#!'* ]]; then
            line=${line#'#!'}
            line=${line#"${line%%[! ]*}"}
            echo "${line%% *}"
        else
            readelf -lW "$file" 2>/dev/null | sed -n 's/.*Requesting program interpreter: \(.*\)]$/\1/p'
        fi
    done
}

# skipped KIND PATH: PATH is no package's file, for a program run (ran) or a
# file read (read).
skipped() {
    [[ $2 == "$build"/* ]] && return 0
    [[ $2 == /tmp/* ]] && grep -qxF -- "made $2" "$work/traced" && return 0
    [[ $1 == read ]] || return 1
    case $2 in
    /proc/* | /sys/* | /dev/* | /run/* | /etc/* | /var/*) return 0 ;;
    esac
    [[ -d $2 ]]
}

# owners KIND: each checked path of KIND in $work/paths with what dpkg -S says
# of it, into $work/owners as "PATH<tab>PACKAGES<tab>DIVERSION". dpkg knows
# some files of /usr by their other name on a merged /usr, where /lib, /bin
# and the like are links to /usr's folders, so that name is asked too.
owners() {
    local path top alias
    while IFS= read -r path; do
        skipped "$1" "$path" && continue
        top=${path#/usr/}
        top=/${top%%/*}
        alias=
        if [[ $path == /usr/* && -L $top && $(realpath -m "$top") == "/usr$top" ]]; then
            alias=${path#/usr}
        fi
        printf '%s\t%s\n' "$path" "$alias"
    done < <(sed -n "s/^$1 //p" "$work/paths") >"$work/checked"
    cut -f 1,2 "$work/checked" | tr '\t' '\n' | sed '/^$/d' | xargs -r -d '\n' dpkg-query -S >"$work/said" 2>/dev/null
    awk -F '\t' '
        FILENAME == ARGV[1] {
            i = index($0, ": ")
            who = substr($0, 1, i - 1)
            path = substr($0, i + 2)
            if (who ~ /diversion/) { if (!(path in diverted)) diverted[path] = who } else owner[path] = who
            next
        }
        {
            o = ($1 in owner) ? owner[$1] : ($2 != "" && $2 in owner) ? owner[$2] : ""
            d = ($1 in diverted) ? diverted[$1] : ($2 != "" && $2 in diverted) ? diverted[$2] : ""
            print $1 "\t" o "\t" d
        }' "$work/said" "$work/checked" >"$work/owners"
}

# The installed packages, each by the name that dpkg -S gives it
# (binary:Package), then as NAME:ARCH, and its version; and the record's build
# machine and packages, "NAME[:ARCH]<tab>VERSION", as dpkg's parser reads them.
installed() {
    dpkg-query -W -f='${db:Status-Abbrev}\t${binary:Package}\t${Package}:${Architecture}\t${Version}\n' |
        awk -F '\t' '$1 ~ /^ii/ { print $2 "\t" $3 "\t" $4 }'
}
recorded() {
    perl -MDpkg::Control -MDpkg::Deps -e '
        my $record = Dpkg::Control->new(type => CTRL_FILE_BUILDINFO);
        $record->load($ARGV[0]) or exit 1;
        print "Build-Architecture\t$record->{q{Build-Architecture}}\n";
        deps_iterate(deps_parse($record->{q{Installed-Build-Depends}}), sub {
            my $dep = shift;
            print $dep->{package}, defined $dep->{archqual} ? ":$dep->{archqual}" : "", "\t$dep->{version}\n";
            1;
        });' "$1"
}

# verdict KIND: each path of KIND that the record does not account for, with
# why; none, and it passes.
verdict() {
    local path owner diversion package name qualified arch version build_arch found
    owners "$1"
    build_arch=$(sed -n 's/^Build-Architecture\t//p' "$work/record")
    while IFS=$'\t' read -r path owner diversion; do
        if [[ -n $diversion ]]; then
            # A package that diverts a file may ship its own there: then the
            # bytes are its. Any other diverted file is not what its package shipped.
            package=${diversion#diversion by }
            package=${package% from}
            if [[ $diversion == "diversion by "*" from" && ", $owner," == *", $package,"* ]]; then
                owner=$package
            else
                echo "diverted: $path, $diversion it (dpkg-divert --listpackage: $(dpkg-divert --listpackage "$path")," \
                    "--truename: $(dpkg-divert --truename "$path"))"
                continue
            fi
        fi
        if [[ -z $owner ]]; then
            echo "no package's: $path"
            continue
        fi
        found=
        for package in ${owner//,/ }; do
            IFS=$'\t' read -r qualified version < <(awk -F '\t' -v p="$package" '$1 == p { print $2 "\t" $3 }' "$work/installed")
            [[ -n $qualified ]] || continue
            name=${qualified%:*} arch=${qualified##*:}
            if grep -qxF -- "$qualified	$version" "$work/record" ||
                { grep -qxF -- "$name	$version" "$work/record" &&
                    { [[ $arch == all || $arch == "$build_arch" ]] ||
                        ! awk -F '\t' -v q="$name:$build_arch" '$2 == q { found = 1 } END { exit !found }' "$work/installed"; }; }; then
                found=1
                break
            fi
        done
        [[ -n $found ]] || echo "not recorded: $qualified (= $version), whose $path the build used; the record has:" \
            "$(awk -F '\t' -v n="$name" '$1 == n || index($1, n ":") == 1 { print $1 " (= " $2 ")" }' "$work/record" | paste -sd ' ' | grep . || echo none)"
    done <"$work/owners" | sort >"$work/unaccounted"
    # One line for each package missing or at another version, with its first file.
    awk '/^not recorded: / { key = $3 " " $4 " " $5; if (seen[key]++) next } { print }' "$work/unaccounted"
    [[ ! -s $work/unaccounted ]]
}

# The trace must be of a dpkg-buildpackage that ran, be read whole, and know
# where each program it ran was.
traced() {
    grep -qx 'ran .*/dpkg-buildpackage' "$work/traced" || { echo "no dpkg-buildpackage in $trace"; return 1; }
    ! sed -n 's/^lost /run from an unknown folder: /p; s/^unread /a line not of a program run or a file opened: /p' "$work/traced" | grep .
}

strace_paths >"$work/traced" || exit 1
sed -n 's/^ran //p' "$work/traced" >"$work/programs"
{
    cat "$work/programs"
    interpreters <"$work/programs"
} | while IFS= read -r path; do echo "ran $(realpath -m "$path")"; done | sort -u >"$work/paths"
grep '^read ' "$work/traced" >>"$work/paths"
installed >"$work/installed"
recorded "$buildinfo" >"$work/record" || { echo "FAIL: dpkg cannot read $buildinfo"; exit 1; }

step "strace's trace, read whole, names a dpkg-buildpackage and each program's folder" traced
step "each program that ran is a package's that $(basename "$buildinfo") names at its version and machine here" verdict ran
step "each file that the build read is a package's that $(basename "$buildinfo") names at its version and machine here" verdict read
finish
