# shellcheck shell=bash
# newcomer_verdict QUICK-START OUTPUT TREE FULL: the verdict on the
# test command that a newcomer typed, as README.md's Quick start says,
# on a machine with the packages that the Quick start names and perhaps
# some more. QUICK-START holds the passages of the Quick start that say
# which tests are skipped there; OUTPUT, the newcomer's session, with the
# test command's report; TREE, `ctest -N` of the newcomer's tree; FULL,
# `ctest -N` of a tree of the same commit configured where every tool is
# installed. The newcomer's tree must have the full tree's tests, none left
# out for a tool that is missing, and the test command must pass with all
# of them. Only the tests that the Quick start names in a sentence saying
# "reported as skipped" may be skipped, and each of them must be: a test that
# passes without its tool does not test what it is for. Prints what it found;
# returns 1 with a line "FAIL: ..." for each fault. newcomer_reasons, below,
# gives the verdict on why tests were skipped, newcomer_install the words
# of an install line. Sourced by newcomer.sh, and by
# newcomer_verdicts.sh, which gives them cases.

# newcomer_fault MESSAGE: reports a fault of a verdict's, which goes on,
# so that all are named.
newcomer_fault() {
    echo "FAIL: $1"
    faults=1
}

# newcomer_listed LISTING: the names of the tests that `ctest -N` listed, each
# as "  Test  #N: NAME", or "NAME (Disabled)", sorted.
newcomer_listed() {
    sed -n -E '/^ *Test +#[0-9]+: /{s///; s/ \(Disabled\)$//; p}' "$1" | LC_ALL=C sort
}

# newcomer_named PASSAGES: the tests that PASSAGES, of the Quick start, name in
# a sentence saying "reported as skipped".
newcomer_named() {
    tr '\n' ' ' <"$1" | sed 's/\. /.\n/g' | grep -F 'reported as skipped' |
        grep -o -E '`[a-z0-9_]+`' | tr -d '`'
}

# newcomer_beyond QUICK-START: the Quick start but its first paragraph, which
# says what to install: the passages that name the tests that need more than
# both of its lines.
newcomer_beyond() {
    awk '/^## Quick start$/ { on = 1 } on && /^$/ && seen { on = 0 } on && !/^#/ && !/^$/ { seen = 1; next } { print }' "$1"
}

# newcomer_install CODE WHAT: the words of CODE, the code of the Quick start
# that installs WHAT, which must be one line `sudo apt-get install WORDS`,
# for apt-get install as the newcomer runs them, apt-get's options kept: the
# options, which begin with "-" and are no packages, and the packages, at
# least one, each by a package's name. Else what is wrong with the line, and
# status 1; said before anything is installed.
newcomer_install() {
    local line='^`sudo apt-get install ([^`]*)`$' words word packages=0
    if [[ -z $1 ]]; then
        echo "README.md's Quick start has no apt-get install line for $2"
    elif [[ $1 == *$'\n'* ]]; then
        echo "README.md's Quick start has more than one apt-get install line for $2: $(paste -s -d ' ' <<<"$1")"
    elif [[ ! $1 =~ $line ]]; then
        echo "README.md's Quick start's line for $2 is not \`sudo apt-get install PACKAGES\`: $1"
    else
        read -r -a words <<<"${BASH_REMATCH[1]}"
        for word in "${words[@]}"; do
            [[ $word == -* ]] && continue
            if [[ ! $word =~ ^[a-z0-9][a-z0-9.+-]+$ ]]; then
                echo "README.md's Quick start's line for $2 names $word, which is no package's name: $1"
                return 1
            fi
            ((++packages))
        done
        ((packages > 0)) || { echo "README.md's Quick start's line for $2 names no package: $1"; return 1; }
        echo "${words[*]}" && return 0
    fi
    return 1
}

# newcomer_last_run OUTPUT: ctest's report of the last run in OUTPUT, from its
# last "Test project" line on, as the Quick start's own builds may run ctest
# before the test command; all of OUTPUT where it has none.
newcomer_last_run() {
    tac "$1" | sed '/^Test project /q' | tac
}

newcomer_verdict() {
    local quick_start=$1 output=$2 tree=$3 full=$4 faults=0
    local test named tree_tests full_tests verdict not_run reasons status last
    tree_tests=$(newcomer_listed "$tree")
    full_tests=$(newcomer_listed "$full")
    [[ -n $full_tests ]] || newcomer_fault "the full tree has no tests"
    while IFS= read -r test; do
        [[ -n $test ]] && newcomer_fault "$test is a test of the full tree and not of the newcomer's, where a test whose tool is missing must be there, reported as skipped"
    done < <(LC_ALL=C comm -23 <(echo "$full_tests") <(echo "$tree_tests"))
    while IFS= read -r test; do
        [[ -n $test ]] && newcomer_fault "$test is a test of the newcomer's tree and not of the full tree"
    done < <(LC_ALL=C comm -13 <(echo "$full_tests") <(echo "$tree_tests"))

    # ctest's summary of the last run, the test command's; then the tests
    # that did not run in it, "N - NAME (Skipped)", and, from
    # skip_reasons.cmake, why each was skipped, "  NAME: REASON".
    last=$(newcomer_last_run "$output")
    verdict=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+$' <<<"$last" | tail -n 1)
    if [[ ! $verdict =~ ^100%\ tests\ passed,\ 0\ tests\ failed\ out\ of\ ([0-9]+)$ ||
        ${BASH_REMATCH[1]} != "$(grep -c . <<<"$full_tests")" ]]; then
        newcomer_fault "the test command's verdict: ${verdict:-none}, of the full tree's $(grep -c . <<<"$full_tests") tests"
    fi
    not_run=$(sed -n '/^The following tests did not run:$/,/^$/p' <<<"$last" | sed -n -E 's/^[[:space:]]*[0-9]+ - //p')
    reasons=$(sed -n '/^Why tests were skipped:$/,/^$/p' <<<"$last")
    named=$(newcomer_named "$quick_start")
    while IFS= read -r test; do
        [[ -z $test ]] && continue
        if ! grep -q -x -F "$test" <<<"$full_tests"; then
            newcomer_fault "the Quick start says that $test is reported as skipped, and the full tree has no test $test"
        elif ! grep -q -x -F "$test" <<<"$tree_tests"; then
            continue # named above, as left out
        elif grep -q -x -F "$test (Skipped)" <<<"$not_run"; then
            if grep -q -E "^  $test: ." <<<"$reasons"; then
                echo "skipped, as the Quick start says: $test"
            else
                newcomer_fault "$test was skipped, and did not say why, as the Quick start says it does"
            fi
        else
            # The test's line in ctest's progress: "  5/51 Test  #5: NAME ....***Skipped   0.01 sec".
            status=$(sed -n -E "s/^ *[0-9]+\/[0-9]+ +Test +#[0-9]+: $test [ .*]*([^ ].*[^ ]) +[0-9.]+ sec$/\1/p" <<<"$last")
            newcomer_fault "the Quick start says that $test is reported as skipped without its tool, which this machine lacks; it was not: ${status:-it did not run}"
        fi
    done <<<"$named"
    while IFS= read -r test; do
        [[ -n $test ]] && ! grep -q -x -F "${test% (*)}" <<<"$named" &&
            newcomer_fault "did not run, and the Quick start does not say so: $test"
    done <<<"$not_run"
    ((faults == 0)) && echo "the test command: $verdict, the full tree's tests"
    return $faults
}

# newcomer_packages WORD: the packages of this machine, as its dpkg names them,
# that have WORD: the package of that name; the file that WORD is, an absolute
# path, or the command WORD, in the folders where packages put commands; and
# each file that its links lead to, as an alternative leads to the command
# behind it. A path is looked up as /usr/bin/NAME and /bin/NAME alike, as dpkg
# knows only the one that its package ships. One a line; none where WORD is
# none of these.
newcomer_packages() {
    local word=$1 path target hops start starts=() paths=()
    case $word in
    *[!A-Za-z0-9./+_-]*) return 0 ;; # dpkg would take it for a pattern
    /*) starts=("$word") ;;
    */*) return 0 ;;
    *)
        starts=({/usr,}/{bin,sbin}/"$word")
        dpkg-query -W -f '${db:Status-Status} ${Package}\n' "$word" 2>/dev/null | sed -n 's/^installed //p'
        ;;
    esac
    for start in "${starts[@]}"; do
        path=$start hops=0
        while [[ -e $path || -L $path ]] && ((hops++ < 10)); do
            case $path in
            /usr/bin/* | /usr/sbin/* | /usr/lib*) paths+=("$path" "${path#/usr}") ;;
            /bin/* | /sbin/* | /lib*) paths+=("$path" "/usr$path") ;;
            *) paths+=("$path") ;;
            esac
            [[ -L $path ]] || break
            target=$(readlink "$path")
            [[ $target == /* ]] || target=$(dirname "$path")/$target
            path=$target
        done
    done
    ((${#paths[@]} == 0)) && return 0
    dpkg -S "${paths[@]}" 2>/dev/null | sed -E '/^diversion /d; s/: \/.*$//; s/, /\n/g' | sed 's/:.*$//'
}

# newcomer_reasons BEYOND OUTPUT INSTALLED: the verdict on why the test
# command's tests were skipped, as OUTPUT, a newcomer's session, says. Each
# tool that the reason of a skip names must be one of INSTALLED, the packages
# (one a line) of the root where both of the Quick start's install lines are
# installed: a word of the reason names a tool where this machine, which has
# every tool, has a package for it (newcomer_packages), or has it as a command
# that no package has. Else the newcomer who installs both lines still lacks
# it, though the Quick start says that then its suite is whole. The tests that
# BEYOND, the Quick start but its install lines, says are reported as skipped
# need more than both lines, and may name any tool. Prints what it found;
# returns 1 with a line "FAIL: ..." for each fault.
newcomer_reasons() {
    local beyond=$1 output=$2 installed=$3 faults=0
    local named line test word packages
    named=$(newcomer_named "$beyond")
    while IFS= read -r line; do
        test=${line%%: *}
        grep -q -x -F "$test" <<<"$named" && continue
        while IFS= read -r word; do
            packages=$(newcomer_packages "$word" | LC_ALL=C sort -u)
            if [[ -n $packages ]]; then
                grep -q -x -F -f <(echo "$packages") "$installed" && continue
                newcomer_fault "$test was skipped for $word, which neither of the Quick start's install lines installs, and the Quick start does not say that $test needs more"
                echo "  $word is of this machine's $(paste -s -d ' ' <<<"$packages"), as dpkg says"
            elif [[ $word != */* ]] && type -P "$word" >/dev/null; then
                newcomer_fault "$test was skipped for $word, which no Debian package of this machine has, and the Quick start does not say that $test needs more"
                echo "  $word is $(type -P "$word")"
            fi
        done < <(grep -o -E '[A-Za-z0-9./+_-]+' <<<"${line#*: }" | sed -E 's/\.+$//' | LC_ALL=C sort -u)
    done < <(sed -n '/^Why tests were skipped:$/,/^$/p' "$output" | sed -n 's/^  \([^ :][^:]*: \)/\1/p')
    ((faults == 0)) && echo "why tests were skipped: for tools that the Quick start's install lines install, or where it says they need more"
    return $faults
}
