#!/usr/bin/env bash
# build_trace.sh on small traces of the kind that strace writes, against the
# release's own records and a copy of this machine's dpkg database, each case
# as it should be or with one fault that the check must name: a program that
# no package holds first on PATH (in each form of line that strace writes),
# one run from a folder, an interpreter of none, a diverted compiler, a cross
# compiler at another version in the record or in dpkg's database, a record
# without the MinGW runtime or the arm64 C library that the build read, a
# line that the check cannot read; and the files of the build's own.
# Arguments: CHECK AMD64-BUILDINFO ARM64-BUILDINFO
checker=$1 amd64=$2 arm64=$3
here=$(cd "$(dirname "$0")" && pwd)
shift 3
# shellcheck source=tests/common.sh
source "$here/common.sh"
build=$work/build
mkdir -p "$build/source/debian"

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
    --divert /usr/bin/x86_64-linux-gnu-g++-12.distrib --add /usr/bin/x86_64-linux-gnu-g++-12 >/dev/null
database package_diversion
dpkg-divert --admindir "$work/package_diversion" --package dash --no-rename \
    --divert /usr/bin/x86_64-linux-gnu-g++-12.distrib --add /usr/bin/x86_64-linux-gnu-g++-12 >/dev/null
database other_installed
awk '/^Package: / { this = $2 } this == "g++-12-aarch64-linux-gnu" && /^Version: / { $0 = $0 "+other" } { print }' \
    /var/lib/dpkg/status >"$work/other_installed/status"

# The records: the release's, and copies that differ in one entry.
cp "$amd64" "$work/amd64"
cp "$arm64" "$work/arm64"
sed 's/^ \(g++-12-aarch64-linux-gnu (= [^)]*\))/ \1+other)/' "$arm64" >"$work/other_recorded"
sed '/^ mingw-w64-i686-dev (/d' "$amd64" >"$work/no_mingw_runtime"
sed '/^ libc6:arm64 (/d' "$arm64" >"$work/no_arm64_libc"

# A build-tree script that a package's make runs, and one whose interpreter no package holds.
printf '#!/usr/bin/make -f\n' >"$build/source/debian/rules"
printf '#!/usr/local/bin/make -f\n' >"$build/source/debian/other_rules"
chmod +x "$build/source/debian/rules" "$build/source/debian/other_rules"

# trace STEP...: a trace in strace's form of a dpkg-buildpackage that took
# each STEP: ran:PROGRAM, relative:PROGRAM (run by a relative path),
# padded:PROGRAM (with its process's number padded, as strace aligns it after
# a shorter one), in:FOLDER (a file opened from FOLDER), read:FILE or made:FILE
# (opened to write), other:CALL (a line of another call); with no STEP, a
# trace of nothing.
trace() {
    local step
    (($#)) || return 0
    echo '100 execve("/usr/bin/dpkg-buildpackage", ["dpkg-buildpackage", "-b"], 0x7ffd /* 40 vars */) = 0'
    for step; do
        case $step in
        ran:* | relative:*) echo "101 execve(\"${step#*:}\", [\"${step#*:}\"], 0x7ffd /* 40 vars */) = 0" ;;
        padded:*) echo "2596  execve(\"${step#*:}\", [\"${step#*:}\"], 0x7ffd /* 40 vars */) = 0" ;;
        other:*) echo "101 ${step#other:}" ;;
        in:*) echo "101 openat(AT_FDCWD<${step#in:}>, \"/etc/ld.so.cache\", O_RDONLY|O_CLOEXEC) = 3</etc/ld.so.cache>" ;;
        read:*) echo "101 openat(AT_FDCWD<$build/source>, \"${step#read:}\", O_RDONLY|O_CLOEXEC) = 3<${step#read:}>" ;;
        made:*) echo "101 openat(AT_FDCWD<$build/source>, \"${step#made:}\", O_RDWR|O_CREAT|O_EXCL, 0600) = 3<${step#made:}>" ;;
        esac
    done
}

# group STEP: the steps of a build of the kind that STEP names, as the real
# traces show them; any other STEP is itself.
group() {
    case $1 in
    cross) echo ran:/usr/bin/aarch64-linux-gnu-g++ cross_files ;;
    cross_files) echo read:/usr/lib/gcc-cross/aarch64-linux-gnu/12/include/stddef.h read:/usr/lib/aarch64-linux-gnu/libc.so.6 ;;
    mingw) echo ran:/usr/bin/i686-w64-mingw32-g++-posix read:/usr/i686-w64-mingw32/lib/libmsvcrt.a ;;
    native) echo ran:/usr/bin/g++ relative:debian/rules "in:$build/source" ;;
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
    trace "${steps[@]}" >"$work/trace"
    DPKG_ADMINDIR=$work/$db bash "$checker" "$work/$record" "$work/trace" "$build" >"$work/out" 2>&1
    status=$?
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
the build's own files in /tmp, made and then read or run|amd64|db||made:/tmp/ccA1.s read:/tmp/ccA1.s made:/tmp/VM4Z ran:/tmp/VM4Z
a cross compiler first on PATH that no package holds|arm64|db|no package's: /usr/local/bin/aarch64-linux-gnu-g++|ran:/usr/local/bin/aarch64-linux-gnu-g++ cross_files
the same, in a line whose process number strace padded|arm64|db|no package's: /usr/local/bin/aarch64-linux-gnu-g++|padded:/usr/local/bin/aarch64-linux-gnu-g++ cross_files
a line of a call that the check cannot read|amd64|db|a line not of a program run or a file opened|native other:stat("/usr/bin/g++",
a wrapper g++ run from a folder on PATH by a relative path|amd64|db|no package's: /opt/wrappers/bin/g++|relative:g++ in:/opt/wrappers/bin
a program run by a relative path from an unknown folder|amd64|db|run from an unknown folder: g++|relative:g++
a build-tree script whose interpreter no package holds|amd64|db|no package's: /usr/local/bin/make|relative:debian/other_rules in:$build/source
a program in /tmp that the build did not make|amd64|db|no package's: /tmp/VM4Z|ran:/tmp/VM4Z
a header that no package holds|amd64|db|no package's: /usr/local/include/stdio.h|read:/usr/local/include/stdio.h
the native compiler diverted by the administrator|amd64|local_diversion|diverted: /usr/bin/x86_64-linux-gnu-g++-12, local diversion from it|native
the native compiler diverted by a package that holds no file there|amd64|package_diversion|diverted: /usr/bin/x86_64-linux-gnu-g++-12, diversion by dash from it|native
a record whose cross compiler is another version than the one installed|other_recorded|db|not recorded: g++-12-aarch64-linux-gnu:amd64|cross
a cross compiler installed at another version than the record's|arm64|other_installed|not recorded: g++-12-aarch64-linux-gnu:amd64|cross
a record without the MinGW runtime whose files were read|no_mingw_runtime|db|not recorded: mingw-w64-i686-dev:all|mingw
a record whose C library is amd64's alone, and arm64's was read|no_arm64_libc|db|not recorded: libc6:arm64|cross
a trace of no dpkg-buildpackage|amd64|db|no dpkg-buildpackage|
EOF
finish
