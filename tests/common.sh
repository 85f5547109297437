# shellcheck shell=bash
# Sourced by the whole-program tests. Their arguments: [--crlf] COMMAND...
# COMMAND runs hinded: the program, or an emulator followed by it. --crlf says
# that the program writes CR LF line ends, as in Windows text mode.
set -u
export LC_ALL=C
# shellcheck source=tests/skip.sh
source "$(dirname "${BASH_SOURCE[0]}")/skip.sh"
# shellcheck source=tests/show_difference.sh
source "$(dirname "${BASH_SOURCE[0]}")/show_difference.sh"
unset PRINTF_EXPONENT_DIGITS

crlf=0
if [[ ${1-} == --crlf ]]; then
    crlf=1
    shift
fi
# shellcheck disable=SC2034 # the program, which the tests that source this run
prog=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0

# The five prompts, which standard input from a file or pipe never breaks with a line end.
# shellcheck disable=SC2034 # for the tests that source this
prompts='Sisesta 1. hinne: Sisesta 2. hinne: Sisesta 3. hinne: Sisesta 4. hinne: Sisesta 5. hinne: '

# expected TEXT: writes TEXT (backslash escapes as printf's %b) with the program's own line ends.
expected() {
    local text
    text=$(printf '%b.' "$1") # the dot keeps the final line ends from $( )
    text=${text%.}
    ((crlf)) && text=${text//$'\n'/$'\r\n'}
    printf '%s' "$text"
}

# check NAME CONDITION-STATUS [DETAIL]: counts and reports one result.
check() {
    if [[ $2 == 0 ]]; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAIL: $1${3:+: $3}"
    fi
}

# same_bytes NAME EXPECTED-FILE ACTUAL-FILE: the two files must hold the same
# bytes; where they do not, both are shown as text.
same_bytes() {
    if cmp -s "$2" "$3"; then
        check "$1" 0
    else
        check "$1" 1 "output differs"
        show_difference "$2" "$3" | sed 's/^/    /'
    fi
}

# step NAME COMMAND...: runs COMMAND as one check, and shows its output if it fails.
step() {
    local name=$1
    shift
    if "$@" >"$work/step" 2>&1; then
        check "$name" 0
    else
        check "$name" 1
        sed 's/^/    /' "$work/step"
    fi
}

# verdicts CASE...: for each CASE, "NAME|SAID|...", whose check was started in
# the background with its output in $work/N.out and its exit status written,
# at its end, to $work/N.status, made empty before it starts (N the case's
# place, from 0), waits for them all and holds each to SAID: empty, the check
# must pass; else it must fail, saying SAID. A case without a status file was
# never started, and has been counted already; one whose status stayed empty
# ended without one, and fails. The status is the check's own word, not
# wait's on a pid: the checks start thousands of processes, and where pids
# wrap, a pid kept for one case can be another's by the time it is waited for.
verdicts() {
    local i=0 name said status
    wait
    for entry; do
        IFS='|' read -r name said _ <<<"$entry"
        if [[ -f $work/$i.status ]]; then
            status=$(<"$work/$i.status")
            [[ $status =~ ^[0-9]+$ ]] || {
                check "$name: ended with an exit status" 1 "$(cat "$work/$i.out")"
                i=$((i + 1))
                continue
            }
            if [[ -z $said ]]; then
                check "$name: passes" "$status" "$(cat "$work/$i.out")"
            else
                ((status != 0)) && grep -qF -- "$said" "$work/$i.out"
                check "$name: fails, saying \"$said\"" $? "$(cat "$work/$i.out")"
            fi
        fi
        i=$((i + 1))
    done
}

finish() {
    echo "$passed passed, $failed failed"
    ((failed == 0))
}

# changes_commit CHANGES: the commit that the source package's CHANGES names
# in its X-Hinded-Commit field, as dpkg reads the file; empty where it names
# none, and status 1 where dpkg cannot read it.
changes_commit() {
    perl -MDpkg::Control -e '
        my $record = Dpkg::Control->new(type => Dpkg::Control::CTRL_FILE_CHANGES);
        $record->load($ARGV[0]) or exit 1;
        print $record->{"X-Hinded-Commit"} // "";' "$1"
}
