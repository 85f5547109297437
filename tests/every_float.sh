#!/usr/bin/env bash
# every_float.sh PROGRAM [VERDICTS]: runs PROGRAM, the every_float check, unless
# a run of the very same bytes has passed before on this machine: the program
# and each shared library that the loader gives it (the C and C++ runtimes), and
# the loader itself, as ldd names them. A pass is kept in the folder VERDICTS
# under the SHA-256 of those bytes, with what the run printed; a new compiler,
# runtime or number format gives other bytes, and so a run in full. A pass
# shown again is named in the file that HINDED_KEPT_PASS names, if set, for
# ctest to say after the tests (skip_reasons.cmake), as it reports the test
# only as passed. The bytes of this script are in the key too, so that a pass
# kept by another is not taken. HINDED_PROGRAM, the program that the check
# vouches for, must load the same runtimes and, by the account of the ninja
# build in HINDED_BUILD, link the same archives of the number format, and be
# the program: built from its main.cpp and dialoog.cpp.
set -euo pipefail
# What this writes is no one else's to write in.
umask 022
program=$1
# By default, the running user's own cache folder: $XDG_CACHE_HOME, or ~/.cache
# where that is unset or no absolute path, as the XDG base directories have it.
if (($# > 1)); then
    verdicts=$2
    # A relative folder would be taken from wherever the test runs: the build, or the checkout.
    if [[ $verdicts != /* ]]; then
        echo "the folder of verdicts, $verdicts, is no absolute path: no pass is kept there or taken from it"
        exit 1
    fi
elif [[ ${XDG_CACHE_HOME-} == /* ]]; then
    verdicts=$XDG_CACHE_HOME/hinded/verdicts
elif [[ ${HOME-} == /* ]]; then
    verdicts=$HOME/.cache/hinded/verdicts
else
    echo "neither XDG_CACHE_HOME nor HOME is an absolute path, so there is no cache folder of this user's own to keep a pass in"
    exit 1
fi

# Whoever can write in the folder of verdicts can write a pass: it must be this
# user's, and no one else's to write in, as must a verdict in it.
own() {
    [[ -O $1 && -z $(find -L "$1" -maxdepth 0 -perm /022) ]] && return
    echo "$1 is not this user's alone to write in ($(stat -L -c '%U, %A' -- "$1")): no pass is kept there or taken from it"
    exit 1
}

# HINDED_PROGRAM is the program whose printing code the check vouches for: it
# must ask the loader for the same shared libraries by name as the check, so
# that both run the same runtimes' code (none, where both are static). They
# are read from each file's dynamic section, not by ldd, which would start the
# program, and the sanitize check holds every test that starts it to its
# reports.
if [[ -z ${HINDED_PROGRAM-} ]]; then
    echo "HINDED_PROGRAM is not set: there is no program to hold $program to, and a pass would vouch for none"
    exit 1
fi
shared() {
    local listing
    if ! listing=$(LC_ALL=C readelf -W -d -l "$1" 2>&1) || [[ $listing == *'Error:'* ]]; then
        echo "$listing"
        return 1
    fi
    sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p; s/.*\[Requesting program interpreter: \(.*\)\]$/\1/p' <<<"$listing" | sort
}
checks=$(shared "$program") || { echo "$checks"; exit 1; }
ships=$(shared "$HINDED_PROGRAM") || { echo "$ships"; exit 1; }
if [[ $checks != "$ships" ]]; then
    echo "$program is not linked with the runtimes as $HINDED_PROGRAM is:"
    diff <(echo "${ships:-(none: linked statically)}") <(echo "${checks:-(none: linked statically)}") | sed 's/^/    /'
    exit 1
fi

# The number format is linked in from the program's parts, archives that the
# build that HINDED_BUILD names makes, as ninja has it: each archive that the
# check links must be the very file that the program links, compiled once by
# one command, and neither may define in its other objects what those define,
# as its own number format, compiled otherwise, would.
if [[ -z ${HINDED_BUILD-} || ! -f ${HINDED_BUILD-}/build.ninja ]]; then
    echo "HINDED_BUILD (${HINDED_BUILD-unset}) is no ninja build: there is no account of what $program and $HINDED_PROGRAM link"
    exit 1
fi
# linked FILE: the objects and archives that ninja links FILE from, one a line,
# as paths from the folder of the build.
linked() {
    local listing
    listing=$(ninja -C "$HINDED_BUILD" -t query "$(realpath -m --relative-to="$HINDED_BUILD" -- "$1")" 2>&1) || {
        echo "$1 is not built by the build in $HINDED_BUILD: $listing"
        return 1
    }
    awk '/^  input:/ { inputs = 1; next } /^  outputs:/ { inputs = 0 }
        inputs && $1 != "||" { file = $1 == "|" ? $2 : $1; if (file ~ /\.(o|a)$/) print file }' <<<"$listing" | sort -u
}
# defined FILE...: the external symbols that the objects and archives FILE...
# define, but those that the linker takes once from whichever defines them
# (weak, as the inline functions of headers and the compiler's own are).
defined() {
    (cd "$HINDED_BUILD" && nm --defined-only --extern-only --format=posix -- "$@") |
        awk 'NF >= 2 && $2 ~ /^[BDGRST]$/ { print $1 }' | sort -u
}
checked_parts=$(linked "$program") || { echo "$checked_parts"; exit 1; }
shipped_parts=$(linked "$HINDED_PROGRAM") || { echo "$shipped_parts"; exit 1; }
unshipped=$(comm -23 <(echo "$checked_parts" | grep '\.a$') <(echo "$shipped_parts"))
if [[ -n $unshipped ]]; then
    echo "$program links what $HINDED_PROGRAM does not:"
    sed 's/^/    /' <<<"$unshipped"
    exit 1
fi
mapfile -t parts < <(echo "$checked_parts" | grep '\.a$')
if ((${#parts[@]} == 0)); then
    echo "$program links none of the program's parts, the archives that $HINDED_PROGRAM links; it links:"
    sed 's/^/    /' <<<"$checked_parts"
    exit 1
fi
symbols=$(defined "${parts[@]}")
for linked_parts in "$checked_parts" "$shipped_parts"; do
    mapfile -t others < <(comm -23 <(echo "$linked_parts") <(printf '%s\n' "${parts[@]}") | sed '/^$/d')
    ((${#others[@]} > 0)) || continue
    twice=$(comm -12 <(echo "$symbols") <(defined "${others[@]}"))
    if [[ -n $twice ]]; then
        echo "${others[*]} define what ${parts[*]} define, so that not the code checked may run:"
        sed 's/^/    /' <<<"$twice"
        exit 1
    fi
done

# HINDED_PROGRAM is the program, not another that links the number format
# (every_float itself, a test's runner): the build makes it, through the
# objects and archives of its link, from the project's main.cpp and
# dialoog.cpp, as ninja has it, by each file's explicit and implicit inputs;
# an order-only one, by which a target only waits for another, as
# every_float waits for the program, makes nothing of it. The project is the
# one that the build is of, as its CMake cache names it.
# sources FILE: the files that ninja builds FILE from and that no rule makes,
# one a line.
sources() {
    local listing
    local -a next=("$(realpath -m --relative-to="$HINDED_BUILD" -- "$1")")
    while ((${#next[@]} > 0)); do
        listing=$(ninja -C "$HINDED_BUILD" -t query "${next[@]}") || return 1
        awk '/^[^ ].*:$/ { target = substr($0, 1, length($0) - 1); if (!(target in made)) made[target] = 0 }
            /^  input:/ { made[target] = 1 }
            END { for (target in made) if (!made[target]) print target }' <<<"$listing" |
            (cd "$HINDED_BUILD" && xargs -r -d '\n' realpath -m --)
        mapfile -t next < <(awk '/^  input:/ { inputs = 1; next } /^  [a-z]/ { inputs = 0 }
            inputs && $1 != "||" { print ($1 == "|" ? $2 : $1) }' <<<"$listing" | sort -u)
    done
}
project=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$HINDED_BUILD/CMakeCache.txt" 2>/dev/null)
built_from=$(sources "$HINDED_PROGRAM" | sort -u)
for file in main.cpp dialoog.cpp; do
    if [[ -z $project ]] || ! grep -qxF -- "$(realpath -m -- "$project/$file")" <<<"$built_from"; then
        echo "$HINDED_PROGRAM is not the program: the build in $HINDED_BUILD does not make it from" \
            "${project:-(the project that its CMakeCache.txt names, none)}/$file, but from:"
        sed 's/^/    /' <<<"$built_from"
        exit 1
    fi
done

# ldd lists a library that the loader finds by its name as "NAME => FILE
# (ADDRESS)", and one named by its path, as the loader is, as "FILE (ADDRESS)".
# A program that names another loader than the system's has it listed as
# "LOADER => SYSTEM-LOADER (ADDRESS)": ldd asks the system's, but the program's
# own is the one that runs it. A static program is all in its own bytes.
if ! listing=$(ldd "$program" 2>&1); then
    [[ $listing == *'not a dynamic executable'* ]] || { echo "$listing"; exit 1; }
    listing=
fi
if [[ $listing == *'=> not found'* ]]; then
    echo "$listing"
    exit 1
fi
files=("$program")
while read -r name arrow file _; do
    if [[ $name == /* ]]; then
        files+=("$(readlink -f "$name")")
    elif [[ $arrow == '=>' && $file == /* ]]; then
        files+=("$(readlink -f "$file")")
    fi
done <<<"$listing"
# This script's own bytes too: a pass that an older one kept, with other rules
# for what a pass is, counts for nothing now.
key=$(for file in "${BASH_SOURCE[0]}" "${files[@]}"; do sha256sum <"$file"; done | sha256sum | cut -d' ' -f1)
verdict=$verdicts/every_float-$key

# A verdict begins with the date of its pass and ends with every_float's own
# last line, its count of values checked, every finite float, with no
# mismatch. Of the 2^32 bit patterns, those whose exponent bits are all ones,
# 2^24 of them (two signs, 2^23 fractions), are the infinities and NaNs. A
# verdict is written beside its place, under a name of this run's own, and
# moved there whole, but a crash soon after can leave it empty or cut short:
# no pass.
pass_line="$(((1 << 32) - (1 << 24))) finite values checked, 0 mismatches"
[[ -e $verdicts ]] && own "$verdicts"
if [[ -L $verdict ]]; then
    echo "$verdict is a symbolic link: a pass is taken from none but a file of the folder's own"
    exit 1
fi
[[ -e $verdict ]] && own "$verdict"
passed=
if [[ -f $verdict ]] && tail -n 1 "$verdict" | grep -q -x -F "$pass_line"; then
    passed=$(sed -n '1s/^passed on \(.*\):$/\1/p' "$verdict")
fi
if [[ -n $passed ]]; then
    if ((${#files[@]} > 1)); then
        echo "passed before, with the same bytes of the program and of ${files[*]:1}: $verdict"
    else
        echo "passed before, with the same bytes of the program, which is linked statically: $verdict"
    fi
    cat "$verdict"
    if [[ -n ${HINDED_KEPT_PASS-} ]]; then
        mkdir -p "$(dirname "$HINDED_KEPT_PASS")"
        echo "the pass kept on $passed for these bytes, not run again ($verdict)" >"$HINDED_KEPT_PASS"
    fi
    exit 0
fi
echo "no pass kept for these bytes ($verdict): running in full"
log=$(mktemp)
trap 'rm -f "$log" "$verdict.$$"' EXIT
# A run is a pass only if every_float ends with status 0 and its last line says
# so: a report at exit, as LeakSanitizer's, comes after the line and fails it.
status=0
"$program" | tee "$log" || status=$?
# Any status but 0 is a failure, 77 too, by which ctest would skip the test.
if ((status != 0)); then
    echo "every_float ended with status $status: no pass kept"
    exit 1
fi
if ! tail -n 1 "$log" | grep -q -x -F "$pass_line"; then
    echo "every_float's last line is not that of a pass, \"$pass_line\": no pass kept"
    exit 1
fi
mkdir -p "$verdicts"
own "$verdicts"
{ echo "passed on $(date -u +%FT%TZ):"; cat "$log"; } >"$verdict.$$"
mv "$verdict.$$" "$verdict"
