#!/usr/bin/env bash
# The README's table of packages has a row for each of the release's machines
# and for no other, and each row's machine is what its package's binary needs,
# as file(1), readelf -A and the code itself tell it: the word size, the
# processor family, on 32-bit ARM the architecture and floating-point unit, and
# on 32-bit x86 SSE2 where the code uses its double-precision instructions.
# Arguments: README RELEASE-FOLDER VERSION MACHINE...
set -u
readme=$1 folder=$2 version=$3
shift 3
rows=$(sed -n 's/^ *| `\([a-z0-9]*\)` |.*/\1/p' "$readme" | LC_ALL=C sort)
machines=$(printf '%s\n' "$@" | LC_ALL=C sort)
if [[ $rows != "$machines" ]]; then
    echo "FAIL: the README's table of packages is not the release's machines:"
    diff <(echo "$machines") <(echo "$rows") | sed -n 's/^</  no row: /p; s/^>/  not a machine of the release: /p'
    exit 1
fi
echo "the README's table has a row for each machine:" $machines

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
for machine in "$@"; do
    row=$(sed -n "s/^ *| \`$machine\` | \([^|]*\) |.*/\1/p" "$readme")
    if ! dpkg-deb -x "$folder/hinded_${version}_$machine.deb" "$work/$machine"; then
        echo "FAIL: no package to read for $machine"
        failed=1
        continue
    fi
    binary=$work/$machine/usr/bin/hinded
    kind=$(file -b "$binary")
    needs=()
    case $kind in
    'ELF 64-bit '*) needs+=(64-bit) ;;
    'ELF 32-bit '*) needs+=(32-bit) ;;
    esac
    # file 5.44 (Debian 12) calls 32-bit x86 "Intel 80386", file 5.46 (Debian 13) "Intel i386".
    x86_32=0
    [[ $kind == *', Intel 80386, '* || $kind == *', Intel i386, '* ]] && x86_32=1
    case $kind in
    *', x86-64, '* | *', Intel 80386, '* | *', Intel i386, '*) needs+=(PC) ;;
    *', ARM aarch64, '* | *', ARM, '*) needs+=(ARM) ;;
    esac
    attributes=$(readelf -A "$binary")
    arch=$(sed -n 's/^ *Tag_CPU_arch: v\([0-9]*\).*/\1/p' <<<"$attributes")
    [[ -n $arch ]] && needs+=("ARMv$arch or later")
    fp=$(sed -n 's/^ *Tag_FP_arch: //p' <<<"$attributes")
    [[ -n $fp ]] && needs+=("$fp")
    if ((x86_32)) &&
        objdump -d "$binary" | grep -q -E '[[:space:]](cvtsd2ss|cvtss2sd|cvtsi2sd|addsd|subsd|mulsd|divsd)[[:space:]].*%xmm'; then
        needs+=(SSE2)
    fi
    if ((${#needs[@]} < 2)); then
        echo "FAIL: file(1) does not say what $machine's hinded is: $kind"
        failed=1
    fi
    for need in "${needs[@]}"; do
        if [[ $row != *"$need"* ]]; then
            echo "FAIL: the $machine row does not say '$need' of its binary ($kind):"
            echo "  $row"
            failed=1
        fi
    done
    ((failed == 0)) && echo "$machine: ${needs[*]}"
done
exit $failed
