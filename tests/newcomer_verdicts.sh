#!/usr/bin/env bash
# newcomer_verdicts.sh CMAKE CTEST: the newcomer test's verdict on the test
# command (newcomer_verdict.sh), given cases, each a Quick start's sentence, a
# full tree and a newcomer's tree. Each tree is a small project of tests that
# pass, fail or skip, configured by CMAKE, with the suite's own skip.sh and
# skip_reasons.cmake; CTEST lists it and runs it, so that the verdict reads
# ctest's own report. A case passes or fails with the line it names.
set -u
cmake=$1 ctest=$2
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/newcomer_verdict.sh
source "$here/newcomer_verdict.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0 cases=0
# The skips below are the cases', not this test's; and under CI=true, skip.sh
# would fail them.
unset HINDED_SKIP_REASON CI

# tree FOLDER TEST:END...: a project in FOLDER whose TEST ends as END says:
# pass, fail, skip (with skip.sh, which says why), missing=WORD (with skip.sh,
# saying "WORD is missing"), blank (with skip.sh, given no reason), mute
# (status 77 alone) or disabled (not run, by its property DISABLED).
tree() {
    local folder=$1 test command
    shift
    mkdir -p "$folder/source"
    {
        echo 'cmake_minimum_required(VERSION 3.25)'
        echo 'project(cases NONE)'
        echo 'enable_testing()'
        for test in "$@"; do
            case ${test##*:} in
            pass) command='${CMAKE_COMMAND} -E true' ;;
            fail) command='${CMAKE_COMMAND} -E false' ;;
            skip) command="bash $here/skip.sh \"its tool is missing\"" ;;
            missing=*) command="bash $here/skip.sh \"${test##*:missing=} is missing\"" ;;
            blank) command="bash -c \"source $here/skip.sh && skip\"" ;;
            mute | disabled) command='bash -c "exit 77"' ;;
            esac
            echo "add_test(NAME ${test%:*} COMMAND $command)"
            echo "set_tests_properties(${test%:*} PROPERTIES SKIP_RETURN_CODE 77)"
            [[ $test == *:disabled ]] && echo "set_tests_properties(${test%:*} PROPERTIES DISABLED ON)"
        done
        echo "include($here/skip_reasons.cmake)"
    } >"$folder/source/CMakeLists.txt"
    "$cmake" -G Ninja -S "$folder/source" -B "$folder/build" >"$folder/configure.log" 2>&1 ||
        { cat "$folder/configure.log"; exit 1; }
    "$ctest" --test-dir "$folder/build" -N >"$folder/listing"
}

# verdict NAME EXPECTED SENTENCE FULL NEWCOMER [CTEST-ARGS...]: newcomer_verdict
# on the full tree of the tests FULL, all passing, and the newcomer's tree of
# NEWCOMER's TEST:END, run as the test command runs it (with CTEST-ARGS), after
# the dialogue's session; SENTENCE is the Quick start. EXPECTED is "pass", or
# the line that it fails with. With session=first or session=optional, and
# installed=PACKAGES, SENTENCE is the whole Quick start, and the verdict is
# newcomer.sh's on that session, with PACKAGES installed by both lines: the
# first's on the whole Quick start, the optional one's on what it says beyond
# its install lines, and each with newcomer_reasons. With before=TESTS, a
# tree of TESTS' TEST:END is run first, as a build of the Quick start's own
# may run ctest before the test command.
verdict() {
    local name=$1 expected=$2 case=$work/$((++cases)) test tests=()
    mkdir "$case" && echo "$3" >"$case/readme"
    newcomer_beyond "$case/readme" >"$case/beyond"
    if [[ ${session-} == optional ]]; then
        cp "$case/beyond" "$case/quick_start"
    else
        cp "$case/readme" "$case/quick_start"
    fi
    for test in $4; do
        tests+=("$test:pass")
    done
    tree "$case/full" "${tests[@]}"
    # shellcheck disable=SC2086 # one TEST:END a word
    tree "$case/newcomer" $5
    if [[ -n ${before-} ]]; then
        # shellcheck disable=SC2086 # one TEST:END a word
        tree "$case/before" $before
    fi
    {
        echo 'Mustad lambad on 5  '
        [[ -n ${before-} ]] && "$ctest" --test-dir "$case/before/build" --output-on-failure
        "$ctest" --test-dir "$case/newcomer/build" --output-on-failure -j 4 "${@:6}"
    } >"$case/output" 2>&1
    newcomer_verdict "$case/quick_start" "$case/output" "$case/newcomer/listing" "$case/full/listing" >"$case/out"
    local status=$?
    if [[ -n ${session-} ]]; then
        tr ' ' '\n' <<<"$installed" >"$case/installed"
        newcomer_reasons "$case/beyond" "$case/output" "$case/installed" >>"$case/out" || status=1
    fi
    if [[ $expected == pass ]] && ((status == 0)) && ! grep -q FAIL "$case/out"; then
        echo "ok: $name (pass)"
    elif [[ $expected != pass ]] && ((status != 0)) && grep -q -x -F "$expected" "$case/out"; then
        echo "ok: $name (fails, as it should)"
    else
        echo "FAIL: $name: status $status, and it should be $expected; its output, then the test command's:"
        sed 's/^/    /' "$case/out" "$case/output"
        failed=1
    fi
}

quick='You need cmake. The test `transcripts` runs the dialogue.
Without mandoc or time, the tests `huge_input` and `man_page`
are reported as skipped, and say why. The rest pass.'
full='Values/Format.Six/0 transcripts huge_input man_page'
verdict 'the tests that the Quick start names, skipped' pass \
    "$quick" "$full" 'Values/Format.Six/0:pass transcripts:pass huge_input:skip man_page:skip'
verdict 'a test that the Quick start names passes without its tool' \
    'FAIL: the Quick start says that man_page is reported as skipped without its tool, which this machine lacks; it was not: Passed' \
    "$quick" "$full" 'Values/Format.Six/0:pass transcripts:pass huge_input:skip man_page:pass'
verdict 'a test that the Quick start names fails' \
    'FAIL: the Quick start says that man_page is reported as skipped without its tool, which this machine lacks; it was not: Failed' \
    "$quick" "$full" 'Values/Format.Six/0:pass transcripts:pass huge_input:skip man_page:fail'
verdict 'a test that the Quick start names is skipped, and does not say why' \
    'FAIL: man_page was skipped, and did not say why, as the Quick start says it does' \
    "$quick" "$full" 'Values/Format.Six/0:pass transcripts:pass huge_input:skip man_page:mute'
verdict 'a test that the Quick start names is skipped, with an empty reason' \
    'FAIL: man_page was skipped, and did not say why, as the Quick start says it does' \
    "$quick" "$full" 'Values/Format.Six/0:pass transcripts:pass huge_input:skip man_page:blank'
verdict 'a test that the Quick start names is left out of the tree' \
    "FAIL: man_page is a test of the full tree and not of the newcomer's, where a test whose tool is missing must be there, reported as skipped" \
    "$quick" "$full" 'Values/Format.Six/0:pass transcripts:pass huge_input:skip'
verdict 'another test is left out of the tree' \
    "FAIL: Values/Format.Six/0 is a test of the full tree and not of the newcomer's, where a test whose tool is missing must be there, reported as skipped" \
    "$quick" "$full" 'transcripts:pass huge_input:skip man_page:skip'
verdict 'a test that the Quick start names is disabled' \
    'FAIL: the Quick start says that man_page is reported as skipped without its tool, which this machine lacks; it was not: Not Run (Disabled)' \
    "$quick" "$full" 'Values/Format.Six/0:pass transcripts:pass huge_input:skip man_page:disabled'
verdict 'a test of the tree that the full tree has not' \
    "FAIL: readme_example is a test of the newcomer's tree and not of the full tree" \
    "$quick" "$full" 'Values/Format.Six/0:pass transcripts:pass huge_input:skip man_page:skip readme_example:pass'
verdict 'the Quick start names a test that is not there' \
    'FAIL: the Quick start says that man_pages is reported as skipped, and the full tree has no test man_pages' \
    "${quick/man_page/man_pages}" "$full" 'Values/Format.Six/0:pass transcripts:pass huge_input:skip man_page:skip'
verdict 'a test skipped that a sentence names without saying it is skipped' \
    'FAIL: did not run, and the Quick start does not say so: transcripts (Skipped)' \
    "$quick" "$full" 'Values/Format.Six/0:pass transcripts:skip huge_input:skip man_page:skip'
verdict 'a test fails' \
    "FAIL: the test command's verdict: 75% tests passed, 1 tests failed out of 4, of the full tree's 4 tests" \
    "$quick" "$full" 'Values/Format.Six/0:pass transcripts:fail huge_input:skip man_page:skip'
verdict 'the test command runs some of the tests' \
    "FAIL: the test command's verdict: 100% tests passed, 0 tests failed out of 3, of the full tree's 4 tests" \
    "$quick" "$full" 'Values/Format.Six/0:pass transcripts:pass huge_input:skip man_page:skip' -E transcripts
verdict 'no sentence says a test is reported as skipped' \
    'FAIL: did not run, and the Quick start does not say so: huge_input (Skipped)' \
    "${quick//reported as skipped/run}" "$full" 'Values/Format.Six/0:pass transcripts:pass huge_input:skip man_page:skip'
# Whole names: a test that may skip whose name is part of another's.
part='You need cmake. Without mandoc, the test `readme_example` is reported as skipped, and says why.'
verdict 'a test whose name holds one that may skip, skipped' \
    'FAIL: did not run, and the Quick start does not say so: readme_example_verdicts (Skipped)' \
    "$part" 'readme_example readme_example_verdicts' 'readme_example:skip readme_example_verdicts:skip'
verdict 'a test whose name holds one that may skip, passing, and that one skipped' pass \
    "$part" 'readme_example readme_example_verdicts' 'readme_example:skip readme_example_verdicts:pass'
verdict 'a test whose name holds one that may skip is skipped, and that one passes' \
    'FAIL: the Quick start says that readme_example is reported as skipped without its tool, which this machine lacks; it was not: Passed' \
    "$part" 'readme_example readme_example_verdicts' 'readme_example:pass readme_example_verdicts:skip'
verdict 'a test skipped without saying why, beside one whose name holds it, saying why' \
    'FAIL: readme_example was skipped, and did not say why, as the Quick start says it does' \
    "${part/\`readme_example\` is/\`readme_example\` and \`readme_example_verdicts\` are}" \
    'readme_example readme_example_verdicts' 'readme_example:mute readme_example_verdicts:skip'
# Two runs of ctest in the session: the last one is the test command's.
before='Values/Format.Six/0:pass transcripts:fail huge_input:skip man_page:skip' verdict \
    'a run before the test command fails a test' pass \
    "$quick" "$full" 'Values/Format.Six/0:pass transcripts:pass huge_input:skip man_page:skip'
before='Values/Format.Six/0:pass transcripts:skip huge_input:skip man_page:skip' verdict \
    'a run before the test command skips a test that the Quick start does not name' pass \
    "$quick" "$full" 'Values/Format.Six/0:pass transcripts:pass huge_input:skip man_page:skip'
before='Values/Format.Six/0:pass transcripts:pass huge_input:skip man_page:skip' verdict \
    'the test command, after a run that says why, skips a test without saying why' \
    'FAIL: man_page was skipped, and did not say why, as the Quick start says it does' \
    "$quick" "$full" 'Values/Format.Six/0:pass transcripts:pass huge_input:skip man_page:mute'
before='Values/Format.Six/0:pass transcripts:pass huge_input:skip man_page:skip' verdict \
    'the test command, after a run that passes, fails a test' \
    "FAIL: the test command's verdict: 75% tests passed, 1 tests failed out of 4, of the full tree's 4 tests" \
    "$quick" "$full" 'Values/Format.Six/0:pass transcripts:fail huge_input:skip man_page:skip'

# The sessions of newcomer.sh: the Quick start as README.md has it, whose
# first paragraph has both install lines and names the tests that skip without
# the optional one; a later paragraph, the test that needs more than both.
# Each tool below is a command of Debian's packages on every machine that runs
# the suite; that of ci_run comes from the optional line, ninja-build.
readme='## Quick start

You need git and CMake. On Debian: `sudo apt-get install git cmake`. The rest is
optional: Ninja, for the test of CI (`sudo apt-get install ninja-build`). Without it,
the test `ci_run` is reported as skipped, and says why.

The test `windows_suite` needs the Windows tools; where they are not, it is reported
as skipped, and says why.'
full='transcripts ci_run windows_suite'
lines='git cmake ninja-build'
session=first installed=$lines verdict 'the first session: a skip for a tool of the optional line' pass \
    "$readme" "$full" 'transcripts:pass ci_run:missing=ninja windows_suite:missing=tar'
session=first installed='git cmake' verdict 'the first session: a skip for a tool that the optional line leaves out' \
    "FAIL: ci_run was skipped for ninja, which neither of the Quick start's install lines installs, and the Quick start does not say that ci_run needs more" \
    "$readme" "$full" 'transcripts:pass ci_run:missing=ninja windows_suite:missing=tar'
session=first installed=$lines verdict 'the first session: a skip for a command that dpkg knows in /bin' \
    "FAIL: ci_run was skipped for tar, which neither of the Quick start's install lines installs, and the Quick start does not say that ci_run needs more" \
    "$readme" "$full" 'transcripts:pass ci_run:missing=tar windows_suite:skip'
session=first installed=$lines verdict 'the first session: a skip for a path that dpkg knows in /bin' \
    "FAIL: ci_run was skipped for /usr/bin/tar, which neither of the Quick start's install lines installs, and the Quick start does not say that ci_run needs more" \
    "$readme" "$full" 'transcripts:pass ci_run:missing=/usr/bin/tar windows_suite:skip'
session=first installed='git cmake' verdict 'the first session: a skip for a package, by its name' \
    "FAIL: ci_run was skipped for ninja-build, which neither of the Quick start's install lines installs, and the Quick start does not say that ci_run needs more" \
    "$readme" "$full" 'transcripts:pass ci_run:missing=ninja-build windows_suite:skip'
session=first installed=$lines verdict 'the first session: a skip for a command in sbin' \
    "FAIL: ci_run was skipped for chroot, which neither of the Quick start's install lines installs, and the Quick start does not say that ci_run needs more" \
    "$readme" "$full" 'transcripts:pass ci_run:missing=chroot windows_suite:skip'
session=first installed="$lines tar" verdict 'the first session: a skip for a command of a package of the root' pass \
    "$readme" "$full" 'transcripts:pass ci_run:missing=/usr/bin/tar windows_suite:skip'
# Whole names: the root has a package whose name holds the tool's package.
session=first installed='git cmake ninja-build-doc xninja-build' verdict \
    "the first session: a skip for a tool whose package's name is part of one of the root's" \
    "FAIL: ci_run was skipped for ninja, which neither of the Quick start's install lines installs, and the Quick start does not say that ci_run needs more" \
    "$readme" "$full" 'transcripts:pass ci_run:missing=ninja windows_suite:skip'
# A link, as an alternative is, to a command of a package that neither line installs.
mkdir "$work/links" && ln -s /usr/bin/ctest "$work/links/tester"
session=first installed='git ninja-build' verdict 'the first session: a skip for a link to a command' \
    "FAIL: ci_run was skipped for $work/links/tester, which neither of the Quick start's install lines installs, and the Quick start does not say that ci_run needs more" \
    "$readme" "$full" "transcripts:pass ci_run:missing=$work/links/tester windows_suite:skip"
# A command that no package has, as one from another registry.
mkdir "$work/commands" && printf '#!/bin/sh\n' >"$work/commands/frobnicate" && chmod +x "$work/commands/frobnicate"
PATH=$work/commands:$PATH session=first installed=$lines verdict 'the first session: a skip for a command that no package has' \
    "FAIL: ci_run was skipped for frobnicate, which no Debian package of this machine has, and the Quick start does not say that ci_run needs more" \
    "$readme" "$full" 'transcripts:pass ci_run:missing=frobnicate windows_suite:skip'
session=optional installed=$lines verdict 'the optional session: the test that needs more, skipped for any tool' pass \
    "$readme" "$full" 'transcripts:pass ci_run:pass windows_suite:missing=tar'
session=optional installed='git cmake' verdict 'the optional session: a skip for a tool that the optional line leaves out' \
    'FAIL: did not run, and the Quick start does not say so: ci_run (Skipped)' \
    "$readme" "$full" 'transcripts:pass ci_run:missing=ninja windows_suite:skip'
session=optional installed=$lines verdict 'the optional session: a skip that names no tool' \
    'FAIL: did not run, and the Quick start does not say so: ci_run (Skipped)' \
    "$readme" "$full" 'transcripts:pass ci_run:skip windows_suite:skip'

# The Quick start's install lines: "CODE|WORDS", the words that apt-get
# install is given, its options kept, as the newcomer gets what the line
# installs with them; or the line that it is refused with. apt-get's options
# are no packages.
what='what it needs'
while IFS='|' read -r code said; do
    got=$(newcomer_install "$code" "$what")
    status=$?
    if [[ $said == "README.md's "* ]]; then
        ((status != 0)) && [[ $got == "$said" ]]
    else
        ((status == 0)) && [[ $got == "$said" ]]
    fi && echo "ok: the install line $code: $said" && continue
    echo "FAIL: the install line $code: status $status, and it said \"$got\", not \"$said\""
    failed=1
done <<TABLE
\`sudo apt-get install git cmake\`|git cmake
\`sudo apt-get install -y git cmake\`|-y git cmake
\`sudo apt-get install --no-install-recommends git cmake\`|--no-install-recommends git cmake
\`sudo apt-get install git cmake -y\`|git cmake -y
\`sudo apt-get install -y --no-install-recommends g++\`|-y --no-install-recommends g++
\`sudo apt-get install -y\`|README.md's Quick start's line for $what names no package: \`sudo apt-get install -y\`
\`sudo apt-get install git Cmake\`|README.md's Quick start's line for $what names Cmake, which is no package's name: \`sudo apt-get install git Cmake\`
\`sudo apt install git cmake\`|README.md's Quick start's line for $what is not \`sudo apt-get install PACKAGES\`: \`sudo apt install git cmake\`
|README.md's Quick start has no apt-get install line for $what
TABLE

((failed == 0)) && echo "the newcomer test's verdict holds the test command to what the Quick start says"
exit $failed
