# The whole release, made by the native build in an emptied release folder: the
# zip and the Debian packages of the release's other machines as sub-builds
# beside this build, each with its own tests of its package, under Wine or
# qemu-user; this machine's package; and SHA256SUMS of every file. Then the
# tests of the release as a whole.

# The release is made on amd64, as its records say: packaging/control names
# the cross compilers for the other machines, and amd64's own is g++.
if(NOT architecture STREQUAL "amd64")
  message(FATAL_ERROR "The release is made on amd64, with cross compilers for its other machines; "
    "this machine is ${architecture}")
endif()
if(NOT architecture IN_LIST architectures)
  message(FATAL_ERROR "This machine, ${architecture}, is not among the release's machines, ${architectures} "
    "(the Architecture of ${control})")
endif()

# The top changelog entry dates the release and its .changes: an entry dated
# after the commit that wrote it would date the release before its own sources,
# and files in the future of the record that lists them. Uncommitted, or
# outside git, it must not be in the future.
foreach(field Timestamp Date)
  execute_process(COMMAND ${HINDED_DPKG_PARSECHANGELOG} -l ${changelog} -S ${field}
    OUTPUT_VARIABLE ${field} OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
endforeach()
# string(TIMESTAMP) gives SOURCE_DATE_EPOCH where it is set.
set(epoch $ENV{SOURCE_DATE_EPOCH})
unset(ENV{SOURCE_DATE_EPOCH})
string(TIMESTAMP committed "%s" UTC)
set(ENV{SOURCE_DATE_EPOCH} ${epoch})
set(against "now")
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} status --porcelain -- ${CMAKE_CURRENT_SOURCE_DIR}/changelog.in
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE uncommitted RESULT_VARIABLE no_git ERROR_QUIET)
  execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct -- ${CMAKE_CURRENT_SOURCE_DIR}/changelog.in
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT no_git AND NOT uncommitted AND commit_time)
    set(committed ${commit_time})
    set(against "its commit")
  endif()
endif()
if(Timestamp GREATER committed)
  message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}/changelog.in: the entry of ${changelog_version} is dated "
    "${Date}, after ${against}, so it makes no release: date it before you commit it (date -R -u)")
endif()

set(sub_build_settings
  -DBUILD_TESTING=${BUILD_TESTING}
  -DHINDED_PACKAGE=ON
  -DHINDED_SOURCE_DATE_EPOCH=${HINDED_EPOCH}
  -DHINDED_RELEASE_DIR=${HINDED_RELEASE_DIR}
  -DHINDED_MAINTAINER=${HINDED_MAINTAINER})
include(${PROJECT_SOURCE_DIR}/cmake/sub_build.cmake)
include(${PROJECT_SOURCE_DIR}/cmake/qemu.cmake)

# What each sub-build needs beyond its packages, named before anything is built.
function(require program why)
  find_program(HINDED_${program} ${program})
  if(NOT HINDED_${program})
    message(FATAL_ERROR "${program} is missing, ${why}")
  endif()
endfunction()
if(BUILD_TESTING)
  require(wine "which runs the zip's tests: install Debian's wine and wine32:i386 (see DEVELOPING.md)")
endif()

# The zip: hinded.exe is static and self-contained, built with the build type
# that the Windows build is tested with.
hinded_sub_build(windows i686-w64-mingw32 TARGET packages TEST windows_zip
  ${sub_build_settings} -DCMAKE_BUILD_TYPE=Release)
set(sub_builds windows)
set(release_files ${zip_name}.zip)
foreach(machine IN LISTS architectures)
  list(APPEND release_files hinded_${PROJECT_VERSION}_${machine}.deb
    hinded_${PROJECT_VERSION}_${machine}.buildinfo hinded_${PROJECT_VERSION}_${machine}.changes)
  if(machine STREQUAL architecture)
    continue()
  endif()
  execute_process(COMMAND dpkg-architecture -a ${machine} -qDEB_HOST_GNU_TYPE
    OUTPUT_VARIABLE machine_triplet OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE unknown ERROR_QUIET)
  if(unknown)
    message(FATAL_ERROR "${machine}, in the Architecture of ${control}, is not a machine that Debian knows")
  endif()
  string(REPLACE "_" "-" compiler_package g++-${machine_triplet})
  require(${machine_triplet}-g++ "the compiler for ${machine}: install Debian's ${compiler_package}")
  if(BUILD_TESTING)
    hinded_qemu(qemu ${machine_triplet})
    require(${qemu} "which runs the tests of the ${machine} package: install Debian's qemu-user")
  endif()
  hinded_sub_build(${machine} linux-gnu TARGET packages TEST ${machine}_deb
    -DHINDED_TRIPLET=${machine_triplet} -DHINDED_STATIC=OFF ${sub_build_settings}
    "-DHINDED_RELEASE_PACKAGES=${HINDED_RELEASE_PACKAGES}")
  list(APPEND sub_builds ${machine})
endforeach()

# The release folder holds this release's files alone: it is emptied before the
# first package is made, and SHA256SUMS is written last.
add_custom_target(release_folder
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${HINDED_RELEASE_DIR}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${HINDED_RELEASE_DIR}
  VERBATIM)
foreach(sub_build IN LISTS sub_builds)
  add_dependencies(${sub_build} release_folder)
endforeach()
add_dependencies(packages ${sub_builds})
add_custom_command(TARGET packages POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DFOLDER=${HINDED_RELEASE_DIR} "-DFILES=${release_files}" -P ${CMAKE_CURRENT_SOURCE_DIR}/sums.cmake
  VERBATIM)

set(HINDED_REBUILD_OF "" CACHE FILEPATH
  "A release's .buildinfo: configuring warns of each package whose version here differs from it")
if(HINDED_REBUILD_OF)
  # What makes the release's bytes: the packages of the programs and files that
  # the build runs and reads, and the machines' runtimes, whose symbols give the
  # packages' Depends.
  execute_process(COMMAND ${HINDED_PERL} -MDpkg::Control::Info -MDpkg::Deps -e [[
      my $depends = Dpkg::Control::Info->new($ARGV[0])->get_source->{'Build-Depends'};
      deps_iterate(deps_parse($depends, build_dep => 1, reduce_restrictions => 1, build_profiles => ['nocheck']),
                   sub { print "$_[0]->{package}:$_[0]->{archqual}\n" if defined $_[0]->{archqual}; 1 });]] ${control}
    OUTPUT_VARIABLE runtimes COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "[^\n]+" runtimes "${runtimes}")
  include(rebuild_of.cmake)
  hinded_check_rebuild(${HINDED_REBUILD_OF} "${release_packages};${runtimes}")
endif()

if(NOT BUILD_TESTING)
  return()
endif()
add_test(NAME checksums COMMAND bash ${tests}/checksums.sh ${HINDED_RELEASE_DIR} ${PROJECT_VERSION} ${architectures})
add_test(NAME rebuild_of
  COMMAND bash ${tests}/rebuild_of.sh ${HINDED_RELEASE_DIR}/hinded_${PROJECT_VERSION}_${architecture}.buildinfo
          ${CMAKE_COMMAND} -S ${PROJECT_SOURCE_DIR} -DHINDED_PACKAGE=ON -DHINDED_STATIC=OFF
          -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE} -DBUILD_TESTING=OFF -DHINDED_MAINTAINER=${HINDED_MAINTAINER})
# The suite itself: every machine's package test, the zip's, the records' and the installs.
add_test(NAME release_suite COMMAND bash ${tests}/release_suite.sh ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR} ${CMAKE_CTEST_COMMAND})
# A release made with other settings than the defaults, without its tests.
add_test(NAME packager_settings
  COMMAND bash ${tests}/packager_settings.sh ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/packager_settings ${CMAKE_COMMAND})
set_tests_properties(packager_settings PROPERTIES TIMEOUT 1800)
add_test(NAME readme_machines
  COMMAND bash ${tests}/readme_machines.sh ${PROJECT_SOURCE_DIR}/README.md ${HINDED_RELEASE_DIR} ${PROJECT_VERSION} ${architectures})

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
  if(machine IN_LIST architectures AND architecture MATCHES "^(amd64|i386)$")
    foreach(distribution IN LISTS distributions)
      add_test(NAME install_${machine}_${distribution}
        COMMAND bash ${tests}/install.sh ${HINDED_RELEASE_DIR}/hinded_${PROJECT_VERSION}_${machine}.deb
                ${distribution} ${machine} ${HINDED_ROOTS} ${HINDED_MIRROR})
      set_tests_properties(install_${machine}_${distribution} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 1800)
    endforeach()
  endif()
endforeach()
