#!/usr/bin/env bash
# A Debian package's .buildinfo against what its build really ran and read, as
# the trace that strace wrote of dpkg-buildpackage names it (binary_package.cmake).
# Each program that ran, with the interpreter that the kernel started for it (a
# script's #! line, an ELF program's loader), and each file that the build
# opened, by the path that the kernel opened, must be, as dpkg says (dpkg-query
# -S, on /usr's path and, on a merged /usr, on the /lib or /bin one), a file of
# an installed package, not diverted by the administrator (dpkg-divert), and
# that package must be in the record's Installed-Build-Depends at the version
# and for the machine that dpkg-query -W says are installed (ii), and hold the
# file as it shipped it (dpkg --verify). Every package that the record names
# must be installed so, used or not: a record written again after the build,
# from another database, names what this machine never built with. A name without a
# machine in the record is the build machine's package, or that of an
# Architecture: all one, or of the one machine's installed where the build
# machine's is not. The record must be the one that the build wrote, as it
# wrote it (built), and the trace whole, of every process of the build.
# Left out are the files that are no package's: those of BUILD-DIR, which the
# build unpacked and made, its temporary files among them (the release gives
# each build a TMPDIR there); and, read but not run, the kernel's /proc and
# /sys, its character devices in /dev (null, zero, urandom, a tty; not a
# plain file, FIFO or socket there, which a build could be given to read),
# the few settings of the machine in /etc that no package holds
# (etc_setting), and the files of dpkg's database in /var/lib/dpkg, which
# dpkg's own tools read and dpkg alone writes. Any other file or folder,
# /usr/local's, /opt's, /run's, /var/tmp's, /tmp's or any other of /etc, must
# be a package's (dpkg knows its folders too; the folders of /usr/local
# are left out, which dpkg-genbuildinfo lists), and the first program run
# /usr/bin/dpkg-buildpackage, dpkg-dev's.
# BUILD-DIR/source must be DSC as dpkg-source -x unpacks it, each of its
# files with the same bytes but those that the build wrote, and the trace
# must show the compiler (cc1plus) reading each C++ source of it that the
# program is built from, all but the tests' (tests/), which the package's
# build does not build: work done before the trace, or a source put in the
# tree after dpkg-source -x, is not the build that the record is of. Each
# file of BUILD-DIR that the build ran or read, by whatever program, must be
# one of DSC's that the build had not written before, or one that the build
# made (opened with O_CREAT or by creat, or renamed to) before it: a file
# left there by another build, or put there, is not what the record is of.
# A file renamed is read by its old name, held so too; an interpreter of
# BUILD-DIR that a program names, which the kernel opens unseen, is run
# where its program is.
# Arguments: BUILDINFO TRACE BUILD-DIR DSC. dpkg's tools read DPKG_ADMINDIR, where
# set, for their database.
buildinfo=$1 trace=$2 build=$3 dsc=$4
here=$(cd "$(dirname "$0")" && pwd)
shift 4
# shellcheck source=tests/common.sh
source "$here/common.sh"
build=$(realpath -m "$build")

# The programs run ("ran PATH"), the files opened ("read PATH") and those
# that the build created ("made PATH"), by opening them with O_CREAT or by
# creat, as dpkg-deb writes the package, or renaming a file to them, whose
# old name is read then, each once; any other line is "unread". Each of these of BUILD-DIR is also given
# with the line of the trace where it happened ("at LINE KIND PATH"; "listed"
# for a folder opened as one), so that a file read before the build made it
# is seen.
# A program run by a relative path is found from the folder of the next file
# that its process opens by AT_FDCWD, which strace -y names, and which is its
# folder still, since the dynamic loader opens the libraries before the
# program can move; one that opened none is "lost". A file renamed by a
# relative name is in the folder of its process then: the last that strace
# named for it since it began or changed folder (chdir, fchdir), or, where
# none, the next; a process starts in the folder of the one that started it.
# One whose folder stays unknown is "unplaced".
# The trace is whole where each process in it is dpkg-buildpackage's, whose
# run is its first line, or one that a process of it started (clone, clone3,
# fork or vfork), and where each process started ends in it (strace's "+++
# exited" or "+++ killed" line), once for each time that its number was
# given: "unstarted PID" or "unended PID" where not. A process's lines cut
# out leave its start without its end.
# Where strace writes a call's line in two, the first ends "<unfinished
# ...>"; the rest is the next line, without the process's number, or, where
# other processes' lines come between, a later line of the same process,
# "<... NAME resumed>".
strace_paths() {
    awk -v build="$build" '
        function unquote(s) { sub(/^"/, "", s); sub(/"$/, "", s); return s }
        # The path without its "." and ".." parts; a relative one from DIR.
        function normal(dir, p,    n, i, part, k, out) {
            if (p !~ /^\//) p = dir "/" p
            n = split(p, part, "/")
            k = 0
            for (i = 2; i <= n; i++) {
                if (part[i] == "" || part[i] == ".") continue
                if (part[i] == "..") { if (k) k--; continue }
                out[++k] = part[i]
            }
            p = ""
            for (i = 1; i <= k; i++) p = p "/" out[i]
            return p == "" ? "/" : p
        }
        function at(kind, path, line) { if (index(path, build "/") == 1) print "at " line " " kind " " path }
        function made(path, line) { print "made " path; at("made", path, line) }
        function read(path, line) { print "read " path; at("read", path, line) }
        # A file renamed to a new name is the old one: that is read, the new made.
        function moved(from, to, line) { read(from, line); if (to != from) made(to, line) }
        # The files that PID renamed by a relative name while its folder was unknown.
        function place(pid, dir,    i) {
            for (i = 1; i <= renamed[pid]; i++) moved(normal(dir, renamed_from[pid, i]), normal(dir, renamed_to[pid, i]), renamed_at[pid, i])
            delete renamed[pid]
        }
        sub(/ <unfinished \.\.\.>$/, "") { held[$1] = $0; last = $1; next }
        /^[^0-9]/ && last in held { $0 = held[last] $0; delete held[last] }
        { last = "" }
        match($0, /^[0-9]+ +<\.\.\. [a-z0-9_]+ resumed>/) {
            if (!($1 in held)) { print "unread " $0; next }
            $0 = held[$1] substr($0, RLENGTH + 1)
            delete held[$1]
        }
        {
            pid = $1
            seen[pid] = 1
            if (NR == 1) {
                root = pid
                if ($0 !~ /^[0-9]+ +execve\("\/usr\/bin\/dpkg-buildpackage", .* = 0$/) print "first " $0
            }
            if (match($0, /AT_FDCWD<[^>]*>/)) {
                folder[pid] = substr($0, RSTART + 9, RLENGTH - 10)
                if (pid in relative) {
                    print "ran " folder[pid] "/" relative[pid]
                    at("ran", normal(folder[pid], relative[pid]), relative_at[pid])
                    delete relative[pid]
                }
                if (pid in renamed) place(pid, folder[pid])
            }
        }
        match($0, /^[0-9]+ +execve\("[^"]*"/) {
            path = unquote(substr($0, index($0, "(") + 1, RLENGTH - index($0, "(")))
            program[pid] = path
            if (path ~ /^\//) {
                print "ran " path
                at("ran", normal("/", path), NR)
            } else {
                relative[pid] = path
                relative_at[pid] = NR
            }
            next
        }
        # A folder changed with files renamed in the one before, unknown, leaves them unknown.
        $0 ~ /^[0-9]+ +f?chdir\(.*\) += 0$/ {
            for (i = 1; i <= renamed[pid]; i++) print "unplaced " renamed_to[pid, i]
            delete renamed[pid]
            if (match($0, /^[0-9]+ +fchdir\([0-9]+<[^>]*>/)) {
                split(substr($0, RSTART, RLENGTH), part, /[<>]/)
                folder[pid] = part[2]
            } else if (match($0, /chdir\("[^"]*"/) && (substr($0, RSTART + 7, 1) == "/" || pid in folder)) {
                folder[pid] = normal(pid in folder ? folder[pid] : "/", unquote(substr($0, RSTART + 6, RLENGTH - 6)))
            } else {
                delete folder[pid]
            }
            next
        }
        $0 ~ /^[0-9]+ +rename\("[^"]*", "[^"]*"\) += 0$/ {
            split($0, part, /"/)
            if (part[2] ~ /^\// && part[4] ~ /^\// || pid in folder) moved(normal(pid in folder ? folder[pid] : "/", part[2]), normal(pid in folder ? folder[pid] : "/", part[4]), NR)
            else { renamed_from[pid, ++renamed[pid]] = part[2]; renamed_to[pid, renamed[pid]] = part[4]; renamed_at[pid, renamed[pid]] = NR }
            next
        }
        # renameat, renameat2: each name is from the folder that its descriptor holds.
        match($0, /^[0-9]+ +renameat2?\([^<]*<[^>]*>, "[^"]*", [^<]*<[^>]*>, "[^"]*"/) {
            split(substr($0, RSTART, RLENGTH), part, /[<>"]/)
            moved(normal(part[2], part[4]), normal(part[6], part[8]), NR)
            next
        }
        # The path is from the folder only where it is relative; with
        # AT_EMPTY_PATH, an empty one is the file that the descriptor holds.
        match($0, /^[0-9]+ +execveat\([^<]*<[^>]*>, "[^"]*"/) {
            split(substr($0, RSTART, RLENGTH), part, /[<>]/)
            path = unquote(substr(part[3], 3))
            path = path == "" ? part[2] : normal(part[2], path)
            print "ran " path
            at("ran", path, NR)
            next
        }
        $0 ~ /^[0-9]+ +(clone3?|v?fork)\(.*\) += [0-9]+$/ {
            parent[$NF] = pid
            started[$NF]++
            if (!($NF in folder) && pid in folder) folder[$NF] = folder[pid]
            next
        }
        $0 ~ /^[0-9]+ +\+\+\+ (exited with [0-9]+|killed by SIG[A-Z0-9]+( \(core dumped\))?) \+\+\+$/ {
            ended[pid]++
            next
        }
        $0 ~ /^[0-9]+ +(open(at2?)?|creat)\(/ && match($0, /= [0-9]+<.*>$/) {
            path = substr($0, RSTART, RLENGTH)
            sub(/^= [0-9]+</, "", path)
            sub(/>$/, "", path)
            if ($0 ~ /O_CREAT|^[0-9]+ +creat\(/) made(path, NR)
            if (program[pid] ~ /(^|\/)cc1plus$/) print "compiled " path
            if ($0 ~ /O_DIRECTORY/) { print "read " path; at("listed", path, NR) } else read(path, NR)
            next
        }
        { print "unread " $0 }
        END {
            for (pid in held) print "unread " held[pid] " <unfinished ...>"
            for (pid in relative) print "lost " relative[pid]
            for (pid in renamed) for (i = 1; i <= renamed[pid]; i++) print "unplaced " renamed_to[pid, i]
            for (pid in seen) {
                hops = 0
                for (up = pid; up != root && up in parent && hops++ < 100000; up = parent[up]) continue
                if (up != root) print "unstarted " pid
            }
            for (pid in seen) if (ended[pid] < started[pid] + (pid == root)) print "unended " pid
            for (pid in started) if (!(pid in seen)) print "unended " pid
        }
    ' "$trace" | sort -u
}

# The programs that the kernel starts to run each program read from standard
# input: a script's #! line names one, an ELF program's header its loader.
# A program that is gone cannot be read for its interpreter: that fails,
# unless it is of BUILD-DIR, which the build made and may remove ("gone
# PATH" to descriptor 3).
interpreters() {
    local file line
    while IFS= read -r file; do
        if [[ ! -f $file ]]; then
            [[ $file == "$build"/* ]] || echo "gone $file" >&3
            continue
        fi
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

# etc_setting PATH: PATH is one of the machine's settings in /etc that the
# C library, the loader or dpkg read in every program whatever the build,
# which no package holds, or each machine's package, recorded or not: the
# loader's cache and the list of its folders (they name folders, and each
# library that the loader then opens is checked itself), the users and
# groups and where to look them up, the names of the locales, the time
# zone, and the administrator's options to dpkg. Any other file of /etc, a
# script given to sh among them, must be a package's, as a file of /usr is;
# a conffile may still be as the administrator changed it (unchanged).
etc_setting() {
    case $1 in
    /etc/ld.so.cache | /etc/ld.so.conf | /etc/ld.so.conf.d/*.conf | /etc/ld.so.preload) return 0 ;;
    /etc/passwd | /etc/group | /etc/nsswitch.conf | /etc/hosts) return 0 ;;
    /etc/locale.alias | /etc/localtime | /etc/timezone | /etc/dpkg/dpkg.cfg.d/*) return 0 ;;
    esac
    return 1
}

# skipped KIND PATH: PATH is no package's file, for a program run (ran) or a
# file read (read).
skipped() {
    [[ $2 == "$build"/* ]] && return 0
    [[ $1 == read ]] || return 1
    etc_setting "$2" && return 0
    case $2 in
    /proc/* | /sys/*) return 0 ;;
    /var/lib/dpkg/status | /var/lib/dpkg/arch | /var/lib/dpkg/diversions | /var/lib/dpkg/statoverride) return 0 ;;
    /var/lib/dpkg/updates | /var/lib/dpkg/updates/* | /var/lib/dpkg/triggers/* | /var/lib/dpkg/info/*) return 0 ;;
    /dev/*) [[ -c $2 ]] && return 0 ;;
    # dpkg-genbuildinfo lists /usr/local's folders, and Python its own there;
    # each file that the build then opens there is checked itself.
    /usr/local | /usr/local/*) [[ -d $2 ]] && return 0 ;;
    esac
    return 1
}

# owners KIND: each checked path of KIND in $work/paths with what dpkg -S says
# of it, into $work/owners as "PATH<tab>PACKAGES<tab>DIVERSION<tab>DIVERTED". dpkg knows
# some files of /usr by their other name on a merged /usr, where /lib, /bin
# and the like are links to /usr's folders, so that name is asked too; the
# fourth column, DIVERTED, is the name that dpkg diverts.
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
            n = ($1 in diverted) ? $1 : ($2 != "" && $2 in diverted) ? $2 : ""
            print $1 "\t" o "\t" (n == "" ? "" : diverted[n]) "\t" n
        }' "$work/said" "$work/checked" >"$work/owners"
}

# The packages that dpkg knows, each by the name that dpkg -S gives it
# (binary:Package), then as NAME:ARCH, its version and its state (ii where
# installed whole); and the record's build machine, its file's name, and its
# packages, "NAME[:ARCH]<tab>VERSION", as dpkg's parser reads them.
installed() {
    dpkg-query -W -f='${binary:Package}\t${Package}:${Architecture}\t${Version}\t${db:Status-Abbrev}\n' |
        sed 's/ *$//'
}
recorded() {
    perl -MDpkg::Control -MDpkg::Deps -e '
        my $record = Dpkg::Control->new(type => CTRL_FILE_BUILDINFO);
        $record->load($ARGV[0]) or exit 1;
        print "Build-Architecture\t$record->{q{Build-Architecture}}\n";
        print "Build-Date\t$record->{q{Build-Date}}\n";
        # The name that dpkg-genbuildinfo gives the record it writes: no
        # epoch, and the machine that it was built for.
        (my $version = $record->{Version}) =~ s/^\d+://;
        my ($arch) = grep { $_ ne q{all} && $_ ne q{source} } split q{ }, $record->{Architecture};
        print "File\t$record->{Source}_${version}_$arch.buildinfo\n";
        deps_iterate(deps_parse($record->{q{Installed-Build-Depends}}), sub {
            my $dep = shift;
            print $dep->{package}, defined $dep->{archqual} ? ":$dep->{archqual}" : "", "\t$dep->{version}\n";
            1;
        });' "$1"
}

# verdict KIND: each path of KIND that the record does not account for, with
# why; none, and it passes.
verdict() {
    local path owner diversion diverted package name qualified arch version state build_arch found who
    owners "$1"
    build_arch=$(sed -n 's/^Build-Architecture\t//p' "$work/record")
    while IFS=$'\t' read -r path owner diversion diverted; do
        if [[ -n $diversion ]]; then
            # A package that diverts a file may ship its own there: then the
            # bytes are its. Any other diverted file is not what its package shipped.
            package=${diversion#diversion by }
            package=${package% from}
            if [[ $diversion == "diversion by "*" from" && ", $owner," == *", $package,"* ]]; then
                owner=$package
            else
                echo "diverted: $path, $diversion it (dpkg-divert --listpackage $diverted: $(dpkg-divert --listpackage "$diverted")," \
                    "--truename: $(dpkg-divert --truename "$diverted"))"
                continue
            fi
        fi
        if [[ -z $owner ]]; then
            echo "no package's: $path"
            continue
        fi
        found='' who=()
        for package in ${owner//,/ }; do
            IFS=$'\t' read -r qualified version state < <(awk -F '\t' -v p="$package" '$1 == p { print $2 "\t" $3 "\t" $4 }' "$work/installed")
            if [[ $state != ii ]]; then
                who+=("${qualified:-$package} (${state:-unknown to dpkg-query -W})")
                continue
            fi
            who+=("$qualified (= $version)")
            name=${qualified%:*} arch=${qualified##*:}
            if grep -qxF -- "$qualified	$version" "$work/record" ||
                { grep -qxF -- "$name	$version" "$work/record" &&
                    { [[ $arch == all || $arch == "$build_arch" ]] ||
                        ! awk -F '\t' -v q="$name:$build_arch" '$2 == q && $4 == "ii" { found = 1 } END { exit !found }' "$work/installed"; }; }; then
                found=1
                echo "$package	$path" >&3
                break
            fi
        done
        [[ -n $found ]] && continue
        # Every owner, as dpkg names it, with what the record has of each.
        echo "not recorded: $(printf '%s, ' "${who[@]}" | sed 's/, $//'), whose $path the build used; the record has:" \
            "$(for package in ${owner//,/ }; do
                name=${package%:*}
                awk -F '\t' -v n="$name" '$1 == n || index($1, n ":") == 1 { print $1 " (= " $2 ")" }' "$work/record"
            done | sort -u | paste -sd ' ' | grep . || echo none)"
    done <"$work/owners" 3>>"$work/used" | sort >"$work/unaccounted"
# One line for each package missing or at another version, with its first file.
    awk '/^not recorded: / { key = substr($0, 1, index($0, ", whose ")); if (seen[key]++) next } { print }' "$work/unaccounted"
    [[ ! -s $work/unaccounted ]]
}

# unchanged: each file that the build ran or read is as its package shipped
# it, as dpkg --verify says of the packages that held them; a conffile too,
# since what the build reads of it, as file reads /etc/magic for dh, changes
# what the build does.
unchanged() {
    cut -f 1 "$work/used" | sort -u | xargs -r dpkg --verify >"$work/verified"
    awk '{ print $1 "\t" substr($0, 13) }' "$work/verified" | while IFS=$'\t' read -r how path; do
        echo "$(realpath -m "$path")	$how	$path"
    done | awk -F '\t' '
        FILENAME == ARGV[1] { used[$2] = $1; next }
        $1 in used { print "changed: " $1 ", of " used[$1] " (dpkg --verify: " $2 " " $3 ")" }' "$work/used" - | grep . && return 1
    return 0
}

# sourced: BUILD-DIR/source is DSC's files, and the compiler read each of
# the program's C++ sources there. Each file of BUILD-DIR that the build ran
# or read, by whatever program, is one of DSC's, which the build did not
# write before, or one that the build made before it read it: a file there
# before the build, left by another build or put there, is none of these,
# nor is one read before the build wrote it, as a stale header read, then
# made again. A folder that the build lists is no file read; each file that
# it then opens there is held.
sourced() {
    local rel path bad=0
    dpkg-source -x "$dsc" "$work/unpacked" >/dev/null 2>&1 || { echo "dpkg-source -x cannot unpack $dsc"; return 1; }
    (cd "$work/unpacked" && find . \( -type f -o -type l \) -printf '%P\n') | sort >"$work/sources"
    while IFS= read -r rel; do
        if [[ $rel == *.cpp && $rel != tests/* ]] && ! grep -qxF "compiled $build/source/$rel" "$work/traced"; then
            echo "a C++ source of $(basename "$dsc") that no compiler read in the trace: $rel"
            bad=1
        fi
        grep -qxF "made $build/source/$rel" "$work/traced" && continue
        if ! cmp -s -- "$work/unpacked/$rel" "$build/source/$rel"; then
            echo "not as $(basename "$dsc") has it, nor written by the build: $build/source/$rel"
            bad=1
        fi
    done <"$work/sources"
    sed -n 's/^at //p' "$work/traced" | sort -k 1,1n >"$work/events"
    awk -v source="$build/source/" -v dsc="$(basename "$dsc")" '
        FNR == 1 { pass++ }
        pass == 1 { of_dsc[source $0] = 1; next }
        {
            path = $0
            sub(/^[0-9]+ [a-z]+ /, "", path)
        }
        pass == 2 { if ($2 == "made" && !(path in made)) made[path] = $1; next }
        $2 == "made" || $2 == "listed" || path in told { next }
        (path in made) ? made[path] > $1 : !(path in of_dsc) {
            told[path] = 1
            how = $2 == "ran" ? "run" : "read"
            print path "\t" $1 "\t" (path in of_dsc ? "of " dsc ", " how " before the build wrote it" : "neither " dsc "\047s nor made by the build before it was " how)
        }' "$work/sources" "$work/events" "$work/events" | while IFS=$'\t' read -r path line why; do
        # A folder opened without O_DIRECTORY, as dpkg-deb walks the package's.
        [[ -d $path && ! -L $path ]] && continue
        echo "of the build tree, $why: $path, at line $line of the trace"
    done | grep . && bad=1
    return "$bad"
}

# The trace must be of a dpkg-buildpackage that ran and wrote this record
# (dpkg-genbuildinfo writes it as NAME.new, then renames it), so that no
# machine's record is held against another's trace; be read whole, with
# every process of the build and none other, and know where each program it
# ran was.
traced() {
    local file
    grep -qx 'ran .*/dpkg-buildpackage' "$work/traced" || { echo "no dpkg-buildpackage in $trace"; return 1; }
    file=$(sed -n 's/^File\t//p' "$work/record")
    awk -v f="$file" '$1 == "made" { n = split($0, part, "/"); if (part[n] == f || part[n] == f ".new") found = 1 } END { exit !found }' \
        "$work/traced" || { echo "no $file written in $trace"; return 1; }
    ! sed -n 's/^lost /run from an unknown folder: /p; s/^unread /a line not of a program run or a file opened: /p
        s/^unplaced /renamed in an unknown folder: /p
        s/^first /a trace that begins with no run of dpkg-buildpackage: /p
        s/^unstarted /a process that no process of the build started: /p
        s/^unended /a process of the build whose end is not in the trace, its lines cut: /p' "$work/traced" | grep .
}

# The record must be the one that the build wrote into BUILD-DIR, as it
# wrote it: the same bytes, the file not changed after the trace's last
# line, and dated by dpkg-genbuildinfo no later than that. A record written
# again after the build, and the file's time set back, still has its later
# Build-Date.
built() {
    local file date end
    file=$(sed -n 's/^File\t//p' "$work/record")
    [[ -f $build/$file ]] || { echo "no $file in $build, where the build wrote it"; return 1; }
    cmp -s -- "$buildinfo" "$build/$file" || { echo "$buildinfo is not the $build/$file that the build wrote"; return 1; }
    end=$(stat -c %Y -- "$trace")
    if [[ $build/$file -nt $trace ]]; then
        echo "$build/$file changed after the trace's end: $(date -u -r "$build/$file" '+%F %T'), the trace $(date -u -d "@$end" '+%F %T') UTC"
        return 1
    fi
    date=$(sed -n 's/^Build-Date\t//p' "$work/record")
    [[ -n $date ]] || { echo "$file gives no Build-Date"; return 1; }
    if ! (($(date -d "$date" +%s) <= end)); then
        echo "$file dated after the trace's end: Build-Date $date, the trace $(date -u -d "@$end" -R)"
        return 1
    fi
}

# current: each package that the record names is installed whole here, at
# the version and for the machine that the record gives (dpkg-query -W), as
# the packages that the build used are; a name without a machine as in
# verdict.
current() {
    awk -F '\t' '
        FILENAME == ARGV[1] {
            name = $2
            sub(/:[^:]*$/, "", name)
            all[name] = all[name] (all[name] == "" ? "" : ", ") $2 " (= " $3 ", " $4 ")"
            if ($4 == "ii") { have[$2 "\t" $3] = 1; here[$2] = 1; some[name "\t" $3] = 1 }
            next
        }
        $1 == "Build-Architecture" { arch = $2; next }
        $1 == "Build-Date" || $1 == "File" { next }
        index($1, ":") { if (!(($1 "\t" $2) in have)) wrong($1, $1, $2); next }
        !(($1 ":all\t" $2) in have || ($1 ":" arch "\t" $2) in have || !(($1 ":" arch) in here) && ($1 "\t" $2) in some) { wrong($1, $1, $2) }
        function wrong(what, name, version) {
            sub(/:.*/, "", name)
            print "recorded, not installed so here: " what " (= " version "); dpkg-query -W has " (name in all ? all[name] : "none")
            bad = 1
        }
        END { exit bad }' "$work/installed" "$work/record"
}

# rooted: the build's first program is dpkg-dev's dpkg-buildpackage, as dpkg
# names its owner; run after verdict ran, which lists what each package held.
rooted() {
    grep -qxF "dpkg-dev	/usr/bin/dpkg-buildpackage" "$work/used" && return 0
    echo "the first program, /usr/bin/dpkg-buildpackage, is not dpkg-dev's: dpkg-query -S says" \
        "$(dpkg-query -S /usr/bin/dpkg-buildpackage 2>&1)"
    return 1
}

# present: each program that ran outside BUILD-DIR is here still, to be read.
present() {
    ! sed 's/^gone /a program that ran and is gone, its interpreter unknown: /' "$work/gone" | grep .
}

strace_paths >"$work/traced" || exit 1
# The kernel opens a program's interpreter with no call that strace sees: one
# of BUILD-DIR is held to what the program is, run then, as of the trace's line.
sed -n 's/^at \([0-9]*\) ran /\1 /p' "$work/traced" | while read -r line path; do
    interpreters <<<"$path" 3>/dev/null | while IFS= read -r interpreter; do
        interpreter=$(realpath -m "$interpreter")
        [[ $interpreter == "$build"/* ]] && echo "at $line ran $interpreter"
    done
done >>"$work/traced"
sed -n 's/^ran //p' "$work/traced" >"$work/programs"
{
    cat "$work/programs"
    interpreters <"$work/programs" 3>"$work/gone"
} | while IFS= read -r path; do echo "ran $(realpath -m "$path")"; done | sort -u >"$work/paths"
grep '^read ' "$work/traced" >>"$work/paths"
installed >"$work/installed"
: >"$work/used"
recorded "$buildinfo" >"$work/record" || { echo "FAIL: dpkg cannot read $buildinfo"; exit 1; }

step "strace's trace, read whole, names a dpkg-buildpackage, each process of it and each program's folder" traced
step "$(basename "$buildinfo") is the record that the build wrote, as it wrote it" built
step "the build tree is $(basename "$dsc") unpacked, whose C++ sources the compiler read" sourced
step "each package that $(basename "$buildinfo") names is installed whole here, at its version and machine" current
step "each program that ran is here still, or was of the build tree" present
step "each program that ran is a package's that $(basename "$buildinfo") names at its version and machine here" verdict ran
step "the first program is dpkg-dev's /usr/bin/dpkg-buildpackage" rooted
step "each file that the build read is a package's that $(basename "$buildinfo") names at its version and machine here" verdict read
step "each file that the build ran or read is as its package shipped it (dpkg --verify)" unchanged
finish
