# The whole release, made by the native build in an emptied release folder, as
# Debian makes its packages: the source package, from the files that git
# tracks (source_package.cmake), and from it, for each machine, the Debian
# package that dpkg-buildpackage builds, with its records (binary_package.cmake;
# on amd64 with the zip); then SHA256SUMS of every file, and the tests of the
# release as a user gets it. Debian's tools each make one of these files; no
# Debian tool makes a release of several machines' packages and a zip in one
# folder, nor tests them, so this file runs them in order.

set(debian ${PROJECT_SOURCE_DIR}/debian)
set(tests ${PROJECT_SOURCE_DIR}/tests)
file(STRINGS ${debian}/control maintainer REGEX "^Maintainer:")
string(REGEX REPLACE "^Maintainer: *" "" maintainer "${maintainer}")
set(HINDED_MAINTAINER ${maintainer} CACHE STRING
  "The Debian packages' maintainer, with a mail address, as the packages and their records name it")
set(HINDED_RELEASE_DIR ${PROJECT_BINARY_DIR}/packages CACHE PATH
  "Where the packages, their records and SHA256SUMS are put; the release empties it first")
option(HINDED_UNCOMMITTED "Make the release from a tree with changes not committed: the records name the commit with +changes" OFF)

# The release is made on amd64, as its records say: debian/control names the
# cross compilers for the other machines, and amd64's own is g++.
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE architecture OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT architecture STREQUAL "amd64")
  message(FATAL_ERROR "The release is made on amd64, with cross compilers for its other machines; "
    "this machine is ${architecture}")
endif()
file(STRINGS ${debian}/control architectures REGEX "^Architecture:")
string(REGEX REPLACE "^Architecture: *" "" architectures "${architectures}")
separate_arguments(architectures UNIX_COMMAND "${architectures}")

# What the release is made with, as dpkg-buildpackage will check it, named
# before anything is built; without the tests, their tools are not needed.
set(profiles)
if(NOT BUILD_TESTING)
  set(profiles -Pnocheck)
endif()
execute_process(COMMAND dpkg-checkbuilddeps ${profiles} ${debian}/control RESULT_VARIABLE unmet ERROR_VARIABLE said)
if(unmet)
  message(FATAL_ERROR "${said}Install them as DEVELOPING.md says (Releases), with the machines they name added "
    "by dpkg --add-architecture.")
endif()

# A release ships the notes of its own version, and the top entry dates it: an
# entry dated after the commit that wrote it would date the release before
# its own sources. Committed or not, it must not be in the future: a clock
# that ran ahead dates the commit ahead too.
foreach(field Version Timestamp Date Distribution)
  execute_process(COMMAND dpkg-parsechangelog -l ${debian}/changelog -S ${field}
    OUTPUT_VARIABLE ${field} OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
endforeach()
if(NOT Version STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "${debian}/changelog: the top entry is ${Version}, the project is at ${PROJECT_VERSION}: write its entry")
endif()
set(epoch $ENV{SOURCE_DATE_EPOCH})
unset(ENV{SOURCE_DATE_EPOCH})
string(TIMESTAMP now "%s" UTC)
set(ENV{SOURCE_DATE_EPOCH} ${epoch})
execute_process(COMMAND git status --porcelain -- ${debian}/changelog
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE uncommitted RESULT_VARIABLE no_git ERROR_QUIET)
execute_process(COMMAND git log -1 --format=%ct -- ${debian}/changelog
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
# A shallow clone's first commit is grafted: it seems to write the entry.
execute_process(COMMAND git rev-parse --is-shallow-repository
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE shallow OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(shallow STREQUAL "true")
  message(FATAL_ERROR "${PROJECT_SOURCE_DIR} is a shallow clone, and the release is dated by the commit that "
    "wrote its changelog entry, which a shallow history cannot tell: fetch the history (git fetch --unshallow)")
endif()
set(against)
if(NOT no_git AND NOT uncommitted AND commit_time AND Timestamp GREATER commit_time)
  set(against "its commit")
elseif(Timestamp GREATER now)
  set(against "now")
endif()
if(against)
  message(FATAL_ERROR "${debian}/changelog: the entry of ${Version} is dated ${Date}, after ${against}, "
    "so it makes no release: date it before you commit it (date -R -u)")
endif()
# The entry names where the release goes, and so it must be a distribution:
# one that Debian's own data knows (distro-info's), unstable, or a suite of
# one (backports, security, updates, proposed-updates). UNRELEASED, which dch writes
# into an entry not yet finished, is none.
find_program(HINDED_DEBIAN_DISTRO_INFO debian-distro-info REQUIRED)
execute_process(COMMAND ${HINDED_DEBIAN_DISTRO_INFO} --all OUTPUT_VARIABLE names COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${HINDED_DEBIAN_DISTRO_INFO} --stable OUTPUT_VARIABLE stable OUTPUT_STRIP_TRAILING_WHITESPACE)
string(REGEX MATCHALL "[^\n]+" names "${names}")
set(known unstable ${names})
foreach(name IN LISTS names)
  list(APPEND known ${name}-backports ${name}-backports-sloppy ${name}-security ${name}-updates ${name}-proposed-updates)
endforeach()
separate_arguments(suites UNIX_COMMAND "${Distribution}")
foreach(suite IN LISTS suites)
  if(NOT suite IN_LIST known)
    message(FATAL_ERROR "${debian}/changelog: the entry of ${Version} is for '${suite}', which is no distribution "
      "that Debian knows (debian-distro-info --all), so it makes no release: name one, such as unstable or ${stable}")
  endif()
endforeach()

# The release folder holds this release's files alone: it is emptied first,
# each .changes is copied there with what it lists (dcmd), and SHA256SUMS is
# written last. The source package is built first, and each machine's
# package from it.
set(source ${PROJECT_BINARY_DIR}/source)
set(stem hinded_${PROJECT_VERSION})
set(zip_name hinded-${PROJECT_VERSION}-win32.zip)
add_custom_target(source_package
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${HINDED_RELEASE_DIR}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${HINDED_RELEASE_DIR}
  COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${HINDED_EPOCH}
          ${CMAKE_COMMAND} -DSOURCES=${PROJECT_SOURCE_DIR} -DOUT=${source} -DVERSION=${PROJECT_VERSION}
          -DMAINTAINER=${HINDED_MAINTAINER} -DUNCOMMITTED=${HINDED_UNCOMMITTED} -P ${CMAKE_CURRENT_SOURCE_DIR}/source_package.cmake
  COMMAND dcmd cp ${source}/${stem}_source.changes ${HINDED_RELEASE_DIR}
  VERBATIM)
add_custom_target(packages
  COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C sh -c "cd \"$0\" && sha256sum -- * >SHA256SUMS" ${HINDED_RELEASE_DIR}
  VERBATIM)
include(${PROJECT_SOURCE_DIR}/cmake/qemu.cmake)
foreach(machine IN LISTS architectures)
  execute_process(COMMAND dpkg-architecture -a ${machine} -qDEB_HOST_GNU_TYPE
    OUTPUT_VARIABLE triplet_${machine} OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE unknown ERROR_QUIET)
  if(unknown)
    message(FATAL_ERROR "${machine}, in the Architecture of ${debian}/control, is not a machine that Debian knows")
  endif()
  set(build_${machine} ${PROJECT_BINARY_DIR}/debs/${machine})
  # What the build ran and read, for its tests to hold against its records.
  set(trace_${machine})
  if(BUILD_TESTING)
    set(trace_${machine} ${build_${machine}}/dpkg-buildpackage.trace)
  endif()
  add_custom_target(deb_${machine}
    COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${HINDED_EPOCH}
            ${CMAKE_COMMAND} -DDSC=${source}/${stem}.dsc -DOUT=${build_${machine}} -DMACHINE=${machine}
            -DCOMMIT=${source}/commit -DTRACE=${trace_${machine}} -P ${CMAKE_CURRENT_SOURCE_DIR}/binary_package.cmake
    COMMAND dcmd cp ${build_${machine}}/${stem}_${machine}.changes ${HINDED_RELEASE_DIR}
    VERBATIM)
  add_dependencies(deb_${machine} source_package)
  add_dependencies(packages deb_${machine})
endforeach()

set(HINDED_REBUILD_OF "" CACHE FILEPATH
  "A release's .buildinfo: configuring warns of each package whose version here differs from it")
if(HINDED_REBUILD_OF)
  # What makes the release's bytes: the packages that a build without its
  # tests needs, with all they depend on, as apt finds them installed.
  find_program(HINDED_PERL perl REQUIRED)
  execute_process(COMMAND ${HINDED_PERL} -MDpkg::Control::Info -MDpkg::Deps -e [[
      my $depends = Dpkg::Control::Info->new($ARGV[0])->get_source->{'Build-Depends'};
      deps_iterate(deps_parse($depends, build_dep => 1, reduce_restrictions => 1, build_profiles => ['nocheck']),
                   sub { print $_[0]->{package}, defined $_[0]->{archqual} ? ":$_[0]->{archqual}" : '', "\n"; 1 });]]
          ${debian}/control
    OUTPUT_VARIABLE direct COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "[^\n]+" direct "build-essential\n${direct}")
  execute_process(COMMAND apt-cache depends --recurse --installed --no-recommends --no-suggests --no-conflicts
                          --no-breaks --no-replaces --no-enhances ${direct}
    OUTPUT_VARIABLE closure ERROR_QUIET)
  string(REGEX MATCHALL "(^|\n)[^ <\n][^\n]*" closure "${closure}")
  string(REPLACE "\n" "" closure "${closure}")
  include(rebuild_of.cmake)
  hinded_check_rebuild(${HINDED_REBUILD_OF} "${direct};${closure}")
endif()

if(NOT BUILD_TESTING)
  return()
endif()
include(${tests}/skip_reasons.cmake)
set(folder ${HINDED_RELEASE_DIR})

# Each machine's package as a user gets it, on its own machine or under
# qemu-user; its records as Debian's tools read them; and Debian's flags in
# every compile and link of its build, as its compiler answers for them, with
# builds that undo one, which that check must catch.
find_program(HINDED_WINE wine)
foreach(machine IN LISTS architectures)
  set(triplet ${triplet_${machine}})
  set(emulator)
  if(NOT machine STREQUAL architecture)
    hinded_qemu(qemu ${triplet})
    find_program(HINDED_QEMU_${machine} ${qemu})
    if(NOT HINDED_QEMU_${machine})
      message(FATAL_ERROR "${qemu} is missing, which runs the tests of the ${machine} package: install Debian's qemu-user")
    endif()
    set(emulator ${HINDED_QEMU_${machine}} -L /usr/${triplet})
  endif()
  set(deb ${folder}/${stem}_${machine}.deb)
  set(tree ${build_${machine}}/source)
  add_test(NAME deb_package_${machine}
    COMMAND bash ${tests}/deb_package.sh ${deb} ${PROJECT_VERSION} ${PROJECT_SOURCE_DIR}/LICENSE ${folder}/${stem}.dsc
            ${tree}/obj-${triplet} ${emulator})
  if(machine STREQUAL architecture)
    set(compiler_package g++)
    set(zip ${folder}/${zip_name} mingw-w64-i686-dev ${tree}/obj-windows)
  else()
    string(REPLACE "_" "-" compiler_package g++-${triplet})
    set(zip)
  endif()
  add_test(NAME records_${machine}
    COMMAND bash ${tests}/records.sh ${deb} ${compiler_package} ${PROJECT_SOURCE_DIR} ${zip})
  add_test(NAME build_flags_${machine} COMMAND python3 ${tests}/build_flags.py ${tree}/obj-${triplet} ${machine} ${tree})
  # The check asks dpkg-buildflags in the dpkg settings' folder of the build
  # (binary_package.cmake's, empty), not in the suite's.
  set_tests_properties(build_flags_${machine} PROPERTIES ENVIRONMENT XDG_CONFIG_HOME=${build_${machine}}/no-settings)
  add_test(NAME build_flags_faults_${machine} COMMAND python3 ${tests}/build_flags_faults.py ${machine} ${PROJECT_SOURCE_DIR})
  # The records against what the build ran and read, as strace saw it and dpkg names its packages.
  add_test(NAME build_trace_${machine}
    COMMAND bash ${tests}/build_trace.sh ${folder}/${stem}_${machine}.buildinfo ${trace_${machine}} ${build_${machine}}
            ${folder}/${stem}.dsc)
endforeach()
# The check of the records against the trace, on traces and dpkg databases
# that differ from this machine's each in one fault.
if(arm64 IN_LIST architectures)
  add_test(NAME build_trace_faults
    COMMAND bash ${tests}/build_trace_faults.sh ${tests}/build_trace.sh ${folder}/${stem}_amd64.buildinfo
            ${folder}/${stem}_arm64.buildinfo ${folder}/${stem}.dsc)
endif()

# The records check, on copies of the amd64 records that differ in one fault.
if(amd64 IN_LIST architectures)
  add_test(NAME records_faults
    COMMAND bash ${tests}/records_faults.sh ${tests}/records.sh ${folder}/${stem}_amd64.deb g++ ${PROJECT_SOURCE_DIR}
            ${folder}/${zip_name} mingw-w64-i686-dev ${build_amd64}/source/obj-windows)
endif()
# The package check, on copies of the amd64 package that differ in one fault,
# among them the i386 program, which runs here, the arm64 one and armhf's package.
if(amd64 IN_LIST architectures AND i386 IN_LIST architectures AND arm64 IN_LIST architectures
   AND armhf IN_LIST architectures)
  add_test(NAME deb_package_faults
    COMMAND bash ${tests}/deb_package_faults.sh ${tests}/deb_package.sh ${folder}/${stem}_amd64.deb
            ${build_amd64}/source/obj-${triplet_amd64} ${PROJECT_VERSION} ${PROJECT_SOURCE_DIR}/LICENSE
            ${folder}/${stem}.dsc ${folder}/${stem}_i386.deb ${folder}/${stem}_arm64.deb ${folder}/${stem}_armhf.deb
            ${build_i386}/source/obj-${triplet_i386} ${build_armhf}/source/obj-${triplet_armhf})
endif()

# The source package: lintian finds nothing in it, and unpacked and built
# elsewhere, by Debian's tools alone, it gives the amd64 package and the zip.
add_test(NAME source_lintian COMMAND lintian --fail-on error,warning ${folder}/${stem}_source.changes)
# Its .tar.xz holds the named commit's files, at the release's time as the
# packages' files are, and its copyright names the licence that licensecheck
# finds. The test takes that time from the shipped changelog itself, unless
# the packager or the caller set one: the release's own working out of its
# time is what it checks.
set(packager_time)
if(HINDED_EPOCH_GIVEN)
  set(packager_time ${HINDED_EPOCH})
endif()
add_test(NAME source_package COMMAND bash ${tests}/source_package.sh ${folder} ${stem} ${PROJECT_SOURCE_DIR} ${packager_time})
add_test(NAME rebuild_from_source COMMAND bash ${tests}/rebuild_from_source.sh ${folder} ${stem} ${architecture})
set_tests_properties(rebuild_from_source PROPERTIES TIMEOUT 1800)
# Those two checks on a small package's release, as made and with one fault each.
add_test(NAME source_package_faults
  COMMAND bash ${tests}/source_package_faults.sh ${CMAKE_CURRENT_SOURCE_DIR}/source_package.cmake ${PROJECT_SOURCE_DIR}
          ${CMAKE_COMMAND})

# The zip as a user gets it, under Wine in a prefix of this tree's own, and
# its notices against the link map of the build that made it.
set(windows ${build_${architecture}}/source/obj-windows)
set(wine_env WINEPREFIX=${PROJECT_BINARY_DIR}/wine WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=)
find_program(HINDED_WINESERVER wineserver REQUIRED)
add_test(NAME zip_package
  COMMAND ${CMAKE_COMMAND} -E env ${wine_env}
          bash ${tests}/zip_package.sh ${folder}/${zip_name} ${PROJECT_VERSION}
               ${HINDED_PEFILE_PYTHON} ${HINDED_WINE} ${HINDED_WINESERVER} ${PROJECT_SOURCE_DIR}/LICENSE)
add_test(NAME notices COMMAND bash ${tests}/notices.sh ${windows}/packaging/hinded.map ${folder}/${zip_name} ${windows})
add_test(NAME notices_texts COMMAND ${HINDED_PEFILE_PYTHON} ${tests}/notices_texts.py ${folder}/${zip_name})

# The trees that make no release: changes not committed, git unreadable, sources
# committed after the changelog entry.
add_test(NAME release_refusals
  COMMAND bash ${tests}/release_refusals.sh ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/source_package.cmake
          ${PROJECT_VERSION} ${CMAKE_COMMAND})
add_test(NAME checksums COMMAND bash ${tests}/checksums.sh ${folder} ${PROJECT_VERSION} ${architectures})
add_test(NAME rebuild_of
  COMMAND bash ${tests}/rebuild_of.sh ${folder}/${stem}_${architecture}.buildinfo
          ${CMAKE_COMMAND} -S ${PROJECT_SOURCE_DIR} -DHINDED_PACKAGE=ON -DHINDED_STATIC=OFF
          -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE} -DBUILD_TESTING=OFF -DHINDED_MAINTAINER=${HINDED_MAINTAINER})
# The suite itself: every machine's package tests, the zip's, the records' and the installs.
add_test(NAME release_suite COMMAND bash ${tests}/release_suite.sh ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR} ${CMAKE_CTEST_COMMAND})
# A release made with other settings than the defaults, without its tests.
add_test(NAME packager_settings
  COMMAND bash ${tests}/packager_settings.sh ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/packager_settings ${CMAKE_COMMAND})
set_tests_properties(packager_settings PROPERTIES TIMEOUT 1800)
add_test(NAME readme_machines
  COMMAND bash ${tests}/readme_machines.sh ${PROJECT_SOURCE_DIR}/README.md ${folder} ${PROJECT_VERSION} ${architectures})

# The x86 packages installed as a user installs them, into clean Debian roots,
# which this machine runs without an emulator.
# A package needs the libraries of the release it was built on, or later ones:
# the roots are this machine's release and those after it, oldest first (all
# of them on a machine of another release, which shows where the list is behind).
set(distributions bookworm trixie)
file(STRINGS /etc/os-release codename REGEX "^VERSION_CODENAME=")
string(REGEX REPLACE "^VERSION_CODENAME=\"?([^\"]*)\"?$" "\\1" codename "${codename}")
list(FIND distributions "${codename}" first)
if(first GREATER 0)
  list(SUBLIST distributions ${first} -1 distributions)
endif()
foreach(machine IN ITEMS amd64 i386)
  if(machine IN_LIST architectures)
    foreach(distribution IN LISTS distributions)
      add_test(NAME install_${machine}_${distribution}
        COMMAND bash ${tests}/install.sh ${folder}/${stem}_${machine}.deb
                ${distribution} ${machine} ${HINDED_ROOTS} ${HINDED_MIRROR})
      set_tests_properties(install_${machine}_${distribution} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 1800)
    endforeach()
  endif()
endforeach()
