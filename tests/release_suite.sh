#!/usr/bin/env bash
# The release's suite holds what it must, as the release preset runs it: the
# package, records, build trace, build flags and build flags faults tests of
# each machine of debian/control (as dpkg reads it); the zip's; the source
# package's; the package, records and build trace checks given faults; and the
# installs of the x86 packages into Debian 12 and 13 (into 13 alone where the
# release is made on 13, whose libraries a package built there needs). A
# preset's filter, or a machine's tests not made, would drop them unseen.
# Arguments: SOURCE-DIR TREE CTEST.
set -u
source=$1 tree=$2 ctest=$3
failed=0

# tests DIR [--preset NAME]: the names of the tests that ctest would run there.
tests() {
    local dir=$1
    shift
    (cd "$dir" && "$ctest" "$@" -N) | sed -n 's/^ *Test *#[0-9]*: //p'
}
# holds WHAT LIST NAME...: LIST, a list of tests, has each NAME.
holds() {
    local what=$1 list=$2 name
    shift 2
    for name in "$@"; do
        if grep -q -x -F "$name" <<<"$list"; then
            echo "in $what: $name"
        else
            echo "FAIL: $what lacks $name"
            failed=1
        fi
    done
}

machines=$(perl -MDpkg::Control::Info -e 'print Dpkg::Control::Info->new($ARGV[0])->get_pkg_by_name("hinded")->{Architecture}' \
    "$source/debian/control") || exit 1
here=$(dpkg --print-architecture)
# What the release preset runs, where it is this tree's preset.
project=$(cd "$source" && "$ctest" --preset release -N 2>/dev/null | sed -n 's/^Test project //p')
if [[ $project -ef $tree ]]; then
    what="the release preset's tests"
    list=$(tests "$source" --preset release)
else
    what="the tests of $tree"
    list=$(tests "$tree" --test-dir "$tree")
fi
# The installs' releases, oldest first, from this machine's own on.
distributions=(bookworm trixie)
codename=$(. /etc/os-release && echo "${VERSION_CODENAME-}")
for i in "${!distributions[@]}"; do
    if [[ ${distributions[i]} == "$codename" ]]; then
        distributions=("${distributions[@]:i}")
        break
    fi
done
expected=(zip_package notices notices_texts checksums source_lintian source_package rebuild_from_source source_package_faults release_refusals build_trace_faults deb_package_faults records_faults)
for machine in $machines; do
    expected+=("deb_package_$machine" "records_$machine" "build_trace_$machine" "build_flags_$machine" "build_flags_faults_$machine")
    # This machine runs the x86 packages' programs itself.
    if [[ $here =~ ^(amd64|i386)$ && $machine =~ ^(amd64|i386)$ ]]; then
        for distribution in "${distributions[@]}"; do
            expected+=("install_${machine}_$distribution")
        done
    fi
done
holds "$what" "$list" "${expected[@]}"
exit $failed
