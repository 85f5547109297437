#!/usr/bin/env bash
# build_trace.sh on small traces of the kind that strace writes, against the
# release's own records and a copy of this machine's dpkg database, each case
# as it should be or with one fault that the check must name: a program that
# no package holds first on PATH (in each form of line that strace writes),
# one run from a folder, an interpreter of none, a diverted compiler, a cross
# compiler at another version in the record or in dpkg's database, a record
# without the MinGW runtime, the arm64 C library, tzdata or libdpkg-perl that
# the build read, a package not installed whole, a file that several machines'
# packages hold, the C library diverted by its /lib name, a compiler changed
# in place, a file of /var/tmp, /run or /dev/shm given to the build, one beside
# the build tree, a loader of none, a program by execveat in each form, another
# machine's record, a line that the check cannot read; and the files of the
# build's own, of the kernel, the devices, /etc and dpkg's database; a trace
# with a process's lines or its end cut, with one that the build did not
# start, with a line that strace wrote in two; a record written again after
# the build, or naming a package at a version not installed, though unused;
# a script of /etc given to sh, a file of /tmp opened to write and then
# read, the C library overwritten in place, which dpkg knows by its /lib
# name, and a program by a relative path while another process opens a file
# elsewhere; a build tree unpacked from the release's source package, a
# source of it changed after, its compiles not in the trace, a header of the
# tree that the compiler read and the build did not write, and another
# process's line between the halves of a call written in two; files of the
# build tree that the build made, by O_CREAT, creat or renamed into place, and then
# read, one made again after a read, and those that no package and no build
# made, read or run by whatever program (a wrapper in its TMPDIR, a makefile
# of the tree, a file beside it, an object of an earlier build, a script's
# interpreter in its TMPDIR), renamed into place from the tree or from
# outside it, or read before the build made them; a process's number used for two processes, the second cut; a file
# of the tree other than a C++ source changed after dpkg-source -x.
# Arguments: CHECK AMD64-BUILDINFO ARM64-BUILDINFO DSC
checker=$1 amd64=$2 arm64=$3 dsc=$4
here=$(cd "$(dirname "$0")" && pwd)
shift 4
# shellcheck source=tests/common.sh
source "$here/common.sh"
# The build tree, as the release unpacks it; a case that changes a file of
# it is undone from the copy.
build=$work/build
mkdir "$build"
dpkg-source -x "$dsc" "$build/source" >/dev/null 2>&1 || { echo "FAIL: dpkg-source -x cannot unpack $dsc"; exit 1; }
cp -a "$build/source" "$work/pristine"
# The C++ sources of the program that each build compiles, by each compiler.
mapfile -t sources < <(cd "$build/source" && find . -name '*.cpp' ! -path './tests/*' -printf '%P\n' | sort)
# The compilers that the cases name, as this release has them: GCC 12 and its
# packages on Debian 12, GCC 14 and others on Debian 13.
native_compiler=$(readlink -f /usr/bin/x86_64-linux-gnu-g++)
native_package=$(dpkg-query -S "$native_compiler" | sed 's/: .*//')
native_sums=$(dpkg-query --control-path "$native_package" md5sums)
cross_compiler=$(readlink -f /usr/bin/aarch64-linux-gnu-g++)
cross_package=$(dpkg-query -S "$cross_compiler" | sed 's/: .*//')
# Where each compiler keeps its own programs and headers, as it says itself:
# Debian 12's GCC keeps cc1plus in /usr/lib/gcc, Debian 13's in /usr/libexec/gcc.
native_cc1plus=$(/usr/bin/x86_64-linux-gnu-g++ -print-prog-name=cc1plus)
cross_cc1plus=$(/usr/bin/aarch64-linux-gnu-g++ -print-prog-name=cc1plus)
cross_include=$(/usr/bin/aarch64-linux-gnu-g++ -print-file-name=include)
mingw_cc1plus=$(/usr/bin/i686-w64-mingw32-g++-posix -print-prog-name=cc1plus)

# The database that dpkg's tools read: this machine's, copied where a case
# changes it; the packages' file lists are read where dpkg keeps them.
database() {
    mkdir -p "$work/$1/updates"
    cp /var/lib/dpkg/status /var/lib/dpkg/diversions /var/lib/dpkg/arch "$work/$1/"
    ln -s /var/lib/dpkg/info "$work/$1/info"
}
database db
database local_diversion
dpkg-divert --admindir "$work/local_diversion" --local --no-rename \
    --divert "$native_compiler.distrib" --add "$native_compiler" >/dev/null
database package_diversion
dpkg-divert --admindir "$work/package_diversion" --package dash --no-rename \
    --divert "$native_compiler.distrib" --add "$native_compiler" >/dev/null
database other_installed
awk -v cross="$cross_package" '/^Package: / { this = $2 } this == cross && /^Version: / { $0 = $0 "+other" } { print }' \
    /var/lib/dpkg/status >"$work/other_installed/status"
database unpacked
awk -v cross="$cross_package" '/^Package: / { this = $2 } this == cross && /^Status: / { $0 = "Status: install ok unpacked" } { print }' \
    /var/lib/dpkg/status >"$work/unpacked/status"
# The C library diverted by the name that dpkg knows it by, /lib's.
database lib_diversion
dpkg-divert --admindir "$work/lib_diversion" --local --no-rename \
    --divert /lib/x86_64-linux-gnu/libc.so.6.distrib --add /lib/x86_64-linux-gnu/libc.so.6 >/dev/null
# changed DATABASE SUMS FILE: FILE's bytes other than those that its
# package's SUMS say, as a file overwritten in place: the file lists are
# dpkg's, the sums of that package are changed.
changed() {
    database "$1"
    rm "$work/$1/info"
    mkdir "$work/$1/info"
    cp -s /var/lib/dpkg/info/* "$work/$1/info/"
    rm "$work/$1/info/${2##*/}"
    sed "s|^[0-9a-f]*  ${3#/}\$|00000000000000000000000000000000  ${3#/}|" "$2" >"$work/$1/info/${2##*/}"
}
changed changed_compiler "$native_sums" "$native_compiler"
# The C library, by the name that dpkg knows it by, /lib's on Debian 12.
libc_sums=$(dpkg-query --control-path libc6:amd64 md5sums)
changed changed_libc "$libc_sums" "/$(sed -n 's|^[0-9a-f]*  \(\(usr/\)\?lib/x86_64-linux-gnu/libc\.so\.6\)$|\1|p' "$libc_sums")"

# /etc/magic changed by the administrator, a conffile, which file reads for dh.
database changed_conffile
sed 's|^ /etc/magic [0-9a-f]*$| /etc/magic 00000000000000000000000000000000|' /var/lib/dpkg/status >"$work/changed_conffile/status"
# Its package by dpkg's own name: libmagic1 on Debian 12, libmagic1t64 on Debian 13.
magic_package=$(dpkg-query -S /etc/magic | sed 's/: .*//')
# dpkg-buildpackage held by another package than dpkg-dev, dash, as a
# package that ships its own would.
database moved_root
rm "$work/moved_root/info"
mkdir "$work/moved_root/info"
cp -s /var/lib/dpkg/info/* "$work/moved_root/info/"
rm "$work/moved_root/info/dpkg-dev.list" "$work/moved_root/info/dash.list"
grep -vx /usr/bin/dpkg-buildpackage /var/lib/dpkg/info/dpkg-dev.list >"$work/moved_root/info/dpkg-dev.list"
{ cat /var/lib/dpkg/info/dash.list; echo /usr/bin/dpkg-buildpackage; } >"$work/moved_root/info/dash.list"
# A FIFO outside the build tree, one in /dev/shm, and a folder that no package holds.
mkfifo "$work/fifo"
shm_fifo=$(mktemp -u /dev/shm/hinded-trace.XXXXXX)
mkfifo "$shm_fifo"
trap 'rm -rf "$work" "$shm_fifo"' EXIT
mkdir "$work/include"

# The records: the release's, and copies that differ in one entry.
cp "$amd64" "$work/amd64"
cp "$arm64" "$work/arm64"
sed "s/^ \\($cross_package (= [^)]*\\))/ \\1+other)/" "$arm64" >"$work/other_recorded"
sed '/^ mingw-w64-i686-dev (/d' "$amd64" >"$work/no_mingw_runtime"
sed '/^ libc6:arm64 (/d' "$arm64" >"$work/no_arm64_libc"
sed '/^ tzdata (/d' "$amd64" >"$work/no_tzdata"
sed '/^ libdpkg-perl (/d' "$amd64" >"$work/no_libdpkg_perl"
sed '/^ libc6\(:[a-z0-9]*\)\? (/d' "$amd64" >"$work/no_libc"
# Records as dpkg-genbuildinfo writes them again after the build: later, or
# from another database, with a package that the build did not use at a
# version not installed, by its name alone or with its machine.
sed "s/^Build-Date: .*/Build-Date: $(date -R -d '+1 day')/" "$amd64" >"$work/later_date"
sed 's/^ \(tzdata (= [^)]*\))/ \1+other)/' "$amd64" >"$work/other_tzdata"
sed 's/^ \(libc6:arm64 (= [^)]*\))/ \1+other)/' "$arm64" >"$work/other_arm64_libc"
# A file that several packages hold, each as dpkg names it and at its version.
shared=/usr/share/lintian/overrides/libc6
shared_owners=$(dpkg-query -S "$shared" | sed 's/: .*//; s/, /\n/g' | while read -r package; do
    echo "$package (= $(dpkg-query -W -f='${Version}' "$package"))"
done | paste -sd '|' | sed 's/|/, /g')

# A build-tree script that a package's make runs, and one whose interpreter no package holds.
# The cases that run them make them first, as the build makes its own.
printf '#!/usr/local/bin/make -f\n' >"$build/source/debian/other_rules"
chmod +x "$build/source/debian/other_rules"
# A build-tree script whose interpreter is a program of the build's TMPDIR,
# there before the build unless a case makes it.
mkdir "$build/tmp"
echo 'a make left by another build' >"$build/tmp/make"
printf '#!%s -f\n' "$build/tmp/make" >"$build/source/debian/tmp_rules"
chmod +x "$build/source/debian/tmp_rules"
# A build-tree program whose loader no package holds.
echo 'int main(void) { return 0; }' | gcc -x c - -o "$build/source/other_loader" -Wl,--dynamic-linker=/opt/loader/ld.so

# line PID STEP: the line that strace writes for STEP of process PID:
# ran:PROGRAM, relative:PROGRAM (run by a relative path), at:PROGRAM (by
# execveat from the build tree), fd:PROGRAM (by execveat of a descriptor,
# AT_EMPTY_PATH), in:FOLDER (a file opened from FOLDER), read:FILE or
# made:FILE (opened to write), created:FILE (the same, by creat), moved:NAME (NAME.new renamed to NAME in the
# tree, by renameat2), renamed:NAME (NAME.tmp renamed to NAME, by rename
# from the process's folder), rename:FROM>TO (FROM renamed to TO, by rename), chdir:FOLDER (the process's folder changed),
# other:CALL (a line of another call).
line() {
    case $2 in
    at:*) echo "$1 execveat(AT_FDCWD<$build/source>, \"${2#at:}\", [\"${2#at:}\"], 0x7ffd /* 40 vars */, 0) = 0" ;;
    fd:*) echo "$1 execveat(3<${2#fd:}>, \"\", [\"${2#fd:}\"], 0x7ffd /* 40 vars */, AT_EMPTY_PATH) = 0" ;;
    ran:* | relative:*) echo "$1 execve(\"${2#*:}\", [\"${2#*:}\"], 0x7ffd /* 40 vars */) = 0" ;;
    other:*) echo "$1 ${2#other:}" ;;
    created:*) echo "$1 creat(\"${2#created:}\", 0644) = 3<${2#created:}>" ;;
    moved:*) echo "$1 renameat2(AT_FDCWD<$build/source>, \"${2#moved:}.new\", AT_FDCWD<$build/source>, \"${2#moved:}\", RENAME_NOREPLACE) = 0" ;;
    renamed:*) echo "$1 rename(\"${2#renamed:}.tmp\", \"${2#renamed:}\") = 0" ;;
    rename:*) from=${2#rename:} && echo "$1 rename(\"${from%%>*}\", \"${from#*>}\") = 0" ;;
    chdir:*) echo "$1 chdir(\"${2#chdir:}\") = 0" ;;
    in:*) echo "$1 openat(AT_FDCWD<${2#in:}>, \"/etc/ld.so.cache\", O_RDONLY|O_CLOEXEC) = 3</etc/ld.so.cache>" ;;
    read:*) echo "$1 openat(AT_FDCWD<$build/source>, \"${2#read:}\", O_RDONLY|O_CLOEXEC) = 3<${2#read:}>" ;;
    made:*) echo "$1 openat(AT_FDCWD<$build/source>, \"${2#made:}\", O_RDWR|O_CREAT|O_EXCL, 0600) = 3<${2#made:}>" ;;
    esac
}

# trace STEP...: a trace in strace's form of a dpkg-buildpackage (process
# 100) that started process 101, which wrote the record and took each STEP
# (line), and of their ends; or with another process: padded:PROGRAM (run by
# a process whose number strace padded, as it aligns it after a shorter
# one), as:PID:STEP (STEP taken by process PID, which 101 started),
# unended:PID:STEP (the same, its end cut out), unstarted:PID:STEP (by a
# process that none started), cut:PID (a process that 101 started, whose
# lines are cut out); split:STEP (STEP's line
# written in two, as strace writes a call that another process's line
# interrupts, with that line between); root:PROGRAM (the first program
# PROGRAM); rootless (the trace cut before dpkg-buildpackage's end);
# compiling:CC1PLUS:FILE (a process of CC1PLUS that reads FILE); edited:FILE
# (FILE of the tree changed before the build, no line);wrote:RECORD (the record that it wrote, else the case's) and
# later (one not of the trace) name no line. With no STEP, a trace of
# nothing.
trace() {
    local step pid root=/usr/bin/dpkg-buildpackage ended=(101 100) compile=200 program
    (($#)) || return 0
    for step; do
        case $step in
        root:*) root=${step#root:} ;;
        rootless) ended=(101) ;;
        esac
    done
    echo "100 execve(\"$root\", [\"dpkg-buildpackage\", \"-b\"], 0x7ffd /* 40 vars */) = 0"
    echo '100 clone(child_stack=NULL, flags=CLONE_CHILD_CLEARTID|CLONE_CHILD_SETTID|SIGCHLD, child_tidptr=0x7f01) = 101'
    # dpkg-genbuildinfo writes the record as NAME.new beside the source.
    echo "101 openat(AT_FDCWD<$build/source>, \"../$written.new\", O_WRONLY|O_CREAT|O_TRUNC|O_CLOEXEC, 0666) = 3<$build/$written.new>"
    for step; do
        case $step in
        padded:*)
            echo '101 vfork()                           = 2596'
            line '2596 ' "ran:${step#padded:}"
            ended+=('2596 ')
            ;;
        as:* | unended:*)
            pid=${step#*:} pid=${pid%%:*}
            echo "101 clone3({flags=CLONE_VM|CLONE_VFORK, exit_signal=SIGCHLD, stack=0x7f02, stack_size=0x9000}, 88) = $pid"
            line "$pid" "${step#*:"$pid":}"
            [[ $step == as:* ]] && ended+=("$pid")
            ;;
        unstarted:*)
            pid=${step#unstarted:} pid=${pid%%:*}
            line "$pid" "${step#unstarted:"$pid":}"
            ended+=("$pid")
            ;;
        root:* | rootless | edited:*) ;;
        compiling:*)
            program=${step#compiling:} program=${program%%:*}
            echo "101 vfork()                           = $compile"
            line "$compile" "ran:$program"
            line "$compile" "read:${step#compiling:"$program":}"
            ended+=("$compile")
            compile=$((compile + 1))
            ;;
        cut:*) echo "101 vfork()                           = ${step#cut:}" ;;
        split:*)
            line 101 "${step#split:}" | sed 's/\(, O_[^)]*\)\() = .*\)/\1 <unfinished ...>\n100 openat(AT_FDCWD<\/>, "\/etc\/ld.so.cache", O_RDONLY|O_CLOEXEC) = 3<\/etc\/ld.so.cache>\n101 <... openat resumed>\2/'
            ;;
        *) line 101 "$step" ;;
        esac
    done
    for pid in "${ended[@]}"; do
        echo "$pid +++ exited with 0 +++"
    done
}

# group STEP: the steps of a build of the kind that STEP names, as the real
# traces show them; any other STEP is itself.
group() {
    case $1 in
    cross) echo ran:/usr/bin/aarch64-linux-gnu-g++ cross_files compiled:$cross_cc1plus ;;
    cross_files) echo read:$cross_include/stddef.h read:/usr/lib/aarch64-linux-gnu/libc.so.6 ;;
    mingw) echo ran:/usr/bin/i686-w64-mingw32-g++-posix read:/usr/i686-w64-mingw32/lib/libmsvcrt.a compiled:$mingw_cc1plus ;;
    native) echo precompiled compiled:$native_cc1plus ;;
    precompiled) echo ran:/usr/bin/g++ relative:debian/rules "in:$build/source" ;;
    uncompiled) printf "read:$build/source/%s\n" "${sources[@]}" ;;
    compiled:*) printf "compiling:${1#compiled:}:$build/source/%s\n" "${sources[@]}" ;;
    *) echo "$1" ;;
    esac
}
steps_of() {
    local step
    for step; do
        # shellcheck disable=SC2046 # a group is words
        if [[ $(group "$step") == "$step" ]]; then echo "$step"; else steps_of $(group "$step"); fi
    done
}

# Each case: its name, the record and database it is checked with, what the
# check must say where it fails (nothing where it must pass), and its trace.
while IFS='|' read -r name record db said steps; do
    # shellcheck disable=SC2086 # the steps are words
    mapfile -t steps < <(steps_of $steps)
    # The record that the build wrote, in the build tree before the trace's end.
    wrote=$record
    for step in "${steps[@]}"; do
        [[ $step == wrote:* ]] && wrote=${step#wrote:}
    done
    written=$(awk '$1 == "Source:" { s = $2 } $1 == "Version:" { v = $2 } $1 == "Architecture:" { a = $2 }
        END { print s "_" v "_" a ".buildinfo" }' "$work/$wrote")
    rm -f "$build"/*.buildinfo
    cp "$work/$wrote" "$build/$written"
    for step in "${steps[@]}"; do
        [[ $step == edited:* ]] && echo '// changed' >>"$build/source/${step#edited:}"
    done
    trace "${steps[@]}" >"$work/trace"
    [[ " ${steps[*]} " == *" later "* ]] && touch -d '+1 hour' "$build/$written"
    DPKG_ADMINDIR=$work/$db bash "$checker" "$work/$record" "$work/trace" "$build" "$dsc" >"$work/out" 2>&1
    status=$?
    for step in "${steps[@]}"; do
        [[ $step == edited:* ]] && cp "$work/pristine/${step#edited:}" "$build/source/${step#edited:}"
    done
    if [[ -z $said ]]; then
        check "$name: passes" "$status" "$(cat "$work/out")"
    else
        ((status != 0)) && grep -qF -- "$said" "$work/out"
        check "$name: fails, saying \"$said\"" $? "$(cat "$work/out")"
    fi
done <<EOF
the cross compiler, its headers and arm64's C library, as recorded|arm64|db||cross
the MinGW compiler and runtime, as recorded|amd64|db||mingw
the native compiler, and debian/rules run by make from the tree|amd64|db||native
the build's own files in its TMPDIR, made and then read or run|amd64|db||native made:$build/tmp/ccA1.s read:$build/tmp/ccA1.s made:$build/tmp/VM4Z ran:$build/tmp/VM4Z
what the build reads of the kernel, its devices, /etc and dpkg's database|amd64|db||native read:/proc/self/maps read:/sys/devices/system/cpu/online read:/dev/null read:/dev/urandom read:/etc/ld.so.cache read:/etc/ld.so.conf.d/x86_64-linux-gnu.conf read:/etc/passwd read:/etc/dpkg/dpkg.cfg read:/var/lib/dpkg/status read:/var/lib/dpkg/info/dpkg.list read:/var/lib/dpkg/triggers/File
the compiler's own processes, one of them a line written in two|amd64|db||native as:102:ran:$native_cc1plus as:103:ran:/usr/bin/x86_64-linux-gnu-as split:read:/usr/include/stdio.h
a trace with the lines of a compiler's process cut out|amd64|db|its lines cut: 102|native cut:102
a trace with the end of a compiler's process cut out|amd64|db|its lines cut: 102|native unended:102:ran:$native_cc1plus
a trace with a process that the build did not start|amd64|db|no process of the build started: 300|native unstarted:300:read:/usr/include/stdio.h
a header that no package holds, in a line written in two|amd64|db|no package's: /usr/local/include/stdio.h|native split:read:/usr/local/include/stdio.h
a record written again after the build, dated after the trace|later_date|db|dated after the trace's end|native
a record written again into the build tree after the trace's end|amd64|db|changed after the trace's end|native later
a record other than the one that the build wrote|no_tzdata|db|that the build wrote|native wrote:amd64
a record with a package that the build did not use at a version not installed|other_tzdata|db|recorded, not installed so here: tzdata (= |native
the same, of a package by its name and machine|other_arm64_libc|db|recorded, not installed so here: libc6:arm64 (= |ran:/usr/bin/aarch64-linux-gnu-g++
a script of /etc that the build gives to sh|amd64|db|no package's: /etc/hinded-build.sh|native ran:/bin/sh read:/etc/hinded-build.sh
a file of /tmp, there before the build, opened to write and then read|amd64|db|no package's: /tmp/ccA1.s|native made:/tmp/ccA1.s read:/tmp/ccA1.s
the C library overwritten in place, which dpkg knows by its /lib name|amd64|changed_libc|changed: /usr/lib/x86_64-linux-gnu/libc.so.6, of libc6:amd64 (dpkg --verify: ??5??????|native read:/usr/lib/x86_64-linux-gnu/libc.so.6
a program by a relative path, while another process opens a file in another folder|amd64|db|no package's: /opt/wrappers/bin/g++|relative:g++ as:102:in:/usr/bin in:/opt/wrappers/bin
a header of /var/tmp on the compiler's include path|amd64|db|no package's: /var/tmp/x/string|native read:/var/tmp/x/string
a library of /dev/shm preloaded|amd64|db|no package's: /dev/shm/hinded-trace/x.so|native read:/dev/shm/hinded-trace/x.so
a header of /run that the flags include|amd64|db|no package's: /run/x/pre.h|native read:/run/x/pre.h
a file of /var/lib/dpkg that is no file of dpkg's database|amd64|db|no package's: /var/lib/dpkg/x.h|native read:/var/lib/dpkg/x.h
the arm64 record against the trace of the amd64 build|arm64|db|no hinded_|wrote:amd64 native
a cross compiler that no package holds, run by execveat by its absolute path|arm64|db|no package's: /usr/local/bin/aarch64-linux-gnu-g++|at:/usr/local/bin/aarch64-linux-gnu-g++ cross_files
a build-tree script whose interpreter no package holds, run by execveat by a relative path|amd64|db|no package's: /usr/local/bin/make|made:$build/source/debian/other_rules at:debian/other_rules
a compiler that no package holds, run by execveat of its descriptor|amd64|db|no package's: /usr/local/bin/g++|fd:/usr/local/bin/g++
a build-tree program whose loader no package holds|amd64|db|no package's: /opt/loader/ld.so|made:$build/source/other_loader ran:$build/source/other_loader
a file that the build wrote outside /tmp and then read|amd64|db|no package's: /usr/local/include/x.h|made:/usr/local/include/x.h read:/usr/local/include/x.h
a program in /tmp whose name begins another that the build made|amd64|db|no package's: /tmp/VM4Z|made:/tmp/VM4Z.o ran:/tmp/VM4Z
a file beside the build folder, in its parent|amd64|db|no package's: $work/other.h|native read:$work/other.h
a record without tzdata whose zone was read|no_tzdata|db|not recorded: tzdata:all|native read:/usr/share/zoneinfo/Europe/Tallinn
a record without libdpkg-perl whose modules were read|no_libdpkg_perl|db|not recorded: libdpkg-perl:all|native read:/usr/share/perl5/Dpkg.pm
a record without the C library, whose file of several machines was read|no_libc|db|not recorded: $shared_owners, whose $shared|native read:$shared
a cross compiler that dpkg has unpacked but not installed|arm64|unpacked|not recorded: $cross_package:amd64 (iU), whose|cross
the C library diverted by its /lib name, read by /usr's|amd64|lib_diversion|diverted: /usr/lib/x86_64-linux-gnu/libc.so.6, local diversion from it (dpkg-divert --listpackage /lib/x86_64-linux-gnu/libc.so.6: LOCAL, --truename: /lib/x86_64-linux-gnu/libc.so.6.distrib)|native read:/usr/lib/x86_64-linux-gnu/libc.so.6
the native compiler overwritten in place|amd64|changed_compiler|changed: $native_compiler, of $native_package (dpkg --verify: ??5??????|native
a cross compiler first on PATH that no package holds|arm64|db|no package's: /usr/local/bin/aarch64-linux-gnu-g++|ran:/usr/local/bin/aarch64-linux-gnu-g++ cross_files
the same, in a line whose process number strace padded|arm64|db|no package's: /usr/local/bin/aarch64-linux-gnu-g++|padded:/usr/local/bin/aarch64-linux-gnu-g++ cross_files
a line of a call that the check cannot read|amd64|db|a line not of a program run or a file opened|native other:stat("/usr/bin/g++",
a wrapper g++ run from a folder on PATH by a relative path|amd64|db|no package's: /opt/wrappers/bin/g++|relative:g++ in:/opt/wrappers/bin
a program run by a relative path from an unknown folder|amd64|db|run from an unknown folder: g++|relative:g++
a build-tree script whose interpreter no package holds|amd64|db|no package's: /usr/local/bin/make|made:$build/source/debian/other_rules relative:debian/other_rules in:$build/source
a program in /tmp that the build did not make|amd64|db|no package's: /tmp/VM4Z|ran:/tmp/VM4Z
a header that no package holds|amd64|db|no package's: /usr/local/include/stdio.h|read:/usr/local/include/stdio.h
the native compiler diverted by the administrator|amd64|local_diversion|diverted: $native_compiler, local diversion from it|native
the native compiler diverted by a package that holds no file there|amd64|package_diversion|diverted: $native_compiler, diversion by dash from it|native
a record whose cross compiler is another version than the one installed|other_recorded|db|not recorded: $cross_package:amd64|cross
a cross compiler installed at another version than the record's|arm64|other_installed|not recorded: $cross_package:amd64|cross
a record without the MinGW runtime whose files were read|no_mingw_runtime|db|not recorded: mingw-w64-i686-dev:all|mingw
a record whose C library is amd64's alone, and arm64's was read|no_arm64_libc|db|not recorded: libc6:arm64|cross
a trace of no dpkg-buildpackage|amd64|db|no dpkg-buildpackage|
a header that the build wrote, which the compiler read|amd64|db||native made:$build/source/obj/config.h compiling:$native_cc1plus:$build/source/obj/config.h
a source changed in the tree after dpkg-source -x|amd64|db|nor written by the build: $build/source/main.cpp|native edited:main.cpp
a build whose compiles ran before the trace, by debian/rules build|amd64|db|that no compiler read in the trace: main.cpp|precompiled
the program's sources read by another program than the compiler|amd64|db|that no compiler read in the trace: main.cpp|precompiled uncompiled
a header of the tree that the compiler read and the build did not write|amd64|db|nor made by the build before it was read: $build/source/obj/config.h,|native compiling:$native_cc1plus:$build/source/obj/config.h
a header of the tree that the build read, then made|amd64|db|nor made by the build before it was read: $build/source/obj/config.h,|native read:$build/source/obj/config.h made:$build/source/obj/config.h
the same, read by the compiler|amd64|db|nor made by the build before it was read: $build/source/obj/config.h,|native compiling:$native_cc1plus:$build/source/obj/config.h made:$build/source/obj/config.h
a file of the source package read, then written by the build|amd64|db|read before the build wrote it: $build/source/debian/control,|native read:$build/source/debian/control made:$build/source/debian/control
a g++ wrapper put in the build's TMPDIR and run|amd64|db|nor made by the build before it was run: $build/tmp/g++,|native ran:$build/tmp/g++
a makefile of the tree that the build did not make, read by another program than the compiler|amd64|db|nor made by the build before it was read: $build/source/debian/local.mk,|native as:102:read:$build/source/debian/local.mk
a file beside the source tree, in the build folder|amd64|db|nor made by the build before it was read: $build/other.h,|native read:$build/other.h
an object of an earlier build in the tree, read by the linker|amd64|db|nor made by the build before it was read: $build/source/obj-x86_64-linux-gnu/main.cpp.o,|native ran:/usr/bin/ld read:$build/source/obj-x86_64-linux-gnu/main.cpp.o
files that the build made, renamed into place by each call and from a folder it changed to, then read|amd64|db||native made:$build/source/obj/main.cpp.o read:$build/source/obj/main.cpp.o created:$build/hinded.deb read:$build/hinded.deb made:$build/source/obj/build.ninja.new moved:obj/build.ninja read:$build/source/obj/build.ninja made:$build/source/obj/rules.ninja.tmp renamed:obj/rules.ninja read:$build/source/obj/rules.ninja made:$build/source/obj/CMakeCache.txt.tmp chdir:obj renamed:CMakeCache.txt read:$build/source/obj/CMakeCache.txt
a file of the tree that the build did not make, renamed to a new name, then read|amd64|db|nor made by the build before it was read: $build/source/obj/config.h.tmp,|native renamed:obj/config.h read:$build/source/obj/config.h
a file that the build did not make renamed into place by renameat2|amd64|db|nor made by the build before it was read: $build/source/obj/build.ninja.new,|native moved:obj/build.ninja read:$build/source/obj/build.ninja
a program from outside the build folder renamed into the tree, then read|amd64|db|no package's: $work/prebuilt/hinded|native rename:$work/prebuilt/hinded>$build/source/obj-x86_64-linux-gnu/hinded read:$build/source/obj-x86_64-linux-gnu/hinded
a file that the build made, read, then made again and read|amd64|db||native made:$build/source/obj/config.h read:$build/source/obj/config.h made:$build/source/obj/config.h compiling:$native_cc1plus:$build/source/obj/config.h
a script that the build made, whose interpreter it made in its TMPDIR|amd64|db||native made:$build/tmp/make made:$build/source/debian/tmp_rules ran:$build/source/debian/tmp_rules
a script that the build made, whose interpreter in its TMPDIR it did not make|amd64|db|nor made by the build before it was run: $build/tmp/make,|native made:$build/source/debian/tmp_rules ran:$build/source/debian/tmp_rules
a process's number given twice, its second process cut|amd64|db|its lines cut: 102|native as:102:ran:$native_cc1plus cut:102
debian/rules changed in the tree after dpkg-source -x|amd64|db|nor written by the build: $build/source/debian/rules|native edited:debian/rules
CMakeLists.txt changed in the tree after dpkg-source -x|amd64|db|nor written by the build: $build/source/CMakeLists.txt|native edited:CMakeLists.txt
a trace whose first program is another, which runs dpkg-buildpackage|amd64|db|a trace that begins with no run of dpkg-buildpackage|root:/usr/bin/make ran:/usr/bin/dpkg-buildpackage native
a trace whose first program is a dpkg-buildpackage of /usr/local|amd64|db|a trace that begins with no run of dpkg-buildpackage|root:/usr/local/bin/dpkg-buildpackage native
a dpkg-buildpackage that another package than dpkg-dev holds|amd64|moved_root|is not dpkg-dev's|native
a trace cut by its last line, dpkg-buildpackage's end|amd64|db|its lines cut: 100|rootless native
a header in a folder beside the build tree whose name begins the tree's|amd64|db|no package's: $build-old/x.h|native read:$build-old/x.h
the administrator's dpkg-buildflags settings, of no package|amd64|db|no package's: /etc/dpkg/buildflags.conf|native read:/etc/dpkg/buildflags.conf
a FIFO outside the build tree|amd64|db|no package's: $work/fifo|native read:$work/fifo
a FIFO of /dev/shm|amd64|db|no package's: $shm_fifo|native read:$shm_fifo
a folder that no package holds, listed|amd64|db|no package's: $work/include|native read:$work/include
the folders of /usr/local and of packages, listed|amd64|db||native read:/usr/local/include read:/usr/include read:/etc/dpkg/dpkg.cfg.d
a program that ran and is gone, outside the build tree|amd64|db|a program that ran and is gone, its interpreter unknown: $work/gone.sh|native ran:$work/gone.sh
a conffile changed by the administrator, which the build read|amd64|changed_conffile|changed: /etc/magic, of $magic_package (dpkg --verify: ??5??????|native read:/etc/magic
EOF
finish
