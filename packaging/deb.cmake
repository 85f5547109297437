# The Debian package for the machine that the compiler builds for, as Debian's
# policy has it, and its records: linked dynamically, compiled and linked with
# the flags that Debian builds its packages with and nothing else, stripped as
# dh_strip strips, with its dependencies found by dpkg-shlibdeps, its man page
# and changelog compressed without a time stamp, and the copyright file in its
# place; then hinded_VERSION_ARCH.buildinfo and .changes, written by
# dpkg-genbuildinfo and dpkg-genchanges from the control file, the changelog and
# the list of the build's files.

if(HINDED_STATIC)
  message(FATAL_ERROR "The Debian package links hinded dynamically: configure with -DHINDED_STATIC=OFF")
endif()
# As dh builds: the build type None adds no flags of CMake's own to Debian's.
if(CMAKE_BUILD_TYPE AND NOT CMAKE_BUILD_TYPE STREQUAL "None")
  message(FATAL_ERROR "The Debian package is compiled with Debian's flags alone: configure with -DCMAKE_BUILD_TYPE=None")
endif()

# A release ships the notes of its own version.
configure_file(changelog.in changelog @ONLY)
set(changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog)
find_program(HINDED_DPKG_PARSECHANGELOG dpkg-parsechangelog REQUIRED)
execute_process(COMMAND ${HINDED_DPKG_PARSECHANGELOG} -l ${changelog} -S Version
  OUTPUT_VARIABLE changelog_version OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
if(NOT changelog_version STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}/changelog.in: the top entry is ${changelog_version}, "
    "the project is at ${PROJECT_VERSION}: write its entry")
endif()

execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpmachine
  OUTPUT_VARIABLE triplet OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND dpkg-architecture -t ${triplet} -qDEB_HOST_ARCH
  OUTPUT_VARIABLE architecture OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)
set(deb_name hinded_${PROJECT_VERSION}_${architecture}.deb)
list(APPEND cpack_environment DEB_HOST_ARCH=${architecture})

# What the package is, as the control file says, read with dpkg's parser: its
# Section and Priority, which the binary package takes from the source where it
# does not say, and its Description, whose first line is the project's.
find_program(HINDED_PERL perl REQUIRED)
execute_process(COMMAND ${HINDED_PERL} -MDpkg::Control::Info -e [[
    my $info = Dpkg::Control::Info->new($ARGV[0]);
    my $package = $info->get_pkg_by_name('hinded');
    print $package->{$_} // $info->get_source->{$_} // '', "\n" for qw(Section Priority);
    print $package->{Description};]] ${control}
  OUTPUT_VARIABLE fields COMMAND_ERROR_IS_FATAL ANY)
if(NOT fields MATCHES "^([^\n]+)\n([^\n]+)\n([^\n]+)\n(.+)$")
  message(FATAL_ERROR "${control}: the package hinded needs a Section, a Priority and a Description of more than one line")
endif()
set(section ${CMAKE_MATCH_1})
set(priority ${CMAKE_MATCH_2})
set(synopsis ${CMAKE_MATCH_3})
set(description ${CMAKE_MATCH_4})
if(NOT synopsis STREQUAL PROJECT_DESCRIPTION)
  message(FATAL_ERROR "${control}: the Description's first line is not the project's DESCRIPTION, "
    "which the version resource shows: '${synopsis}'")
endif()

# dpkg-buildflags answers for the architecture it is told, and maps the
# directory it runs in (the sources) to "." in what the compiler records.
find_program(HINDED_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_HOST_ARCH=${architecture} DEB_BUILD_MAINT_OPTIONS=hardening=+all
            CC=${CMAKE_CXX_COMPILER} ${HINDED_DPKG_BUILDFLAGS} --get ${kind}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(${kind} UNIX_COMMAND "${flags}")
endforeach()
string(JOIN " " all_flags ${CPPFLAGS} ${CXXFLAGS} ${LDFLAGS})
message(STATUS "Debian's build flags for ${architecture}: ${all_flags}")
target_compile_options(hinded_options INTERFACE ${CPPFLAGS} ${CXXFLAGS})
target_link_options(hinded_options INTERFACE ${LDFLAGS})

find_program(HINDED_GZIP gzip REQUIRED)
foreach(page IN ITEMS ${PROJECT_BINARY_DIR}/hinded.1 ${changelog})
  get_filename_component(name ${page} NAME)
  add_custom_command(OUTPUT ${name}.gz
    COMMAND ${HINDED_GZIP} -9 -n -c ${page} > ${name}.gz
    DEPENDS ${page}
    VERBATIM)
  list(APPEND compressed ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz)
endforeach()
add_custom_target(compressed_docs ALL DEPENDS ${compressed})

install(TARGETS hinded RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# dh_strip's way with a program: the symbols, and the compilers' notes.
install(CODE "execute_process(COMMAND ${CMAKE_STRIP} --remove-section=.comment --remove-section=.note
  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/hinded\" COMMAND_ERROR_IS_FATAL ANY)")
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/hinded.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME hinded)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${architecture})
set(CPACK_DEBIAN_FILE_NAME ${deb_name})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${HINDED_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION ${section})
set(CPACK_DEBIAN_PACKAGE_PRIORITY ${priority})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${synopsis})
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION ${description})
if(architecture STREQUAL "i386")
  string(APPEND CPACK_DEBIAN_PACKAGE_DESCRIPTION "\n.\nIt needs a processor with SSE2: a Pentium 4, an Athlon 64 or later.")
endif()
include(CPack)

# The records. dpkg-distaddfile takes its lock on debian/control in the
# directory it runs in, so the control file, with its maintainer filled in,
# stands there, and with the packages that the release's programs come from
# beside what Build-Depends names (tools.cmake): the native build finds them,
# and tells its sub-builds. The native build's list also names the zip, which
# the Windows sub-build has put into the release folder by then.
set(HINDED_RELEASE_PACKAGES "" CACHE STRING
  "The packages whose programs make the release, as the release's native build found them")
if(NOT CMAKE_CROSSCOMPILING)
  include(${CMAKE_CURRENT_SOURCE_DIR}/tools.cmake)
  hinded_release_packages(release_packages)
  list(JOIN release_packages ", " HINDED_RELEASE_PACKAGES)
endif()
set(records ${CMAKE_CURRENT_BINARY_DIR})
configure_file(${control} ${records}/control @ONLY)
file(MAKE_DIRECTORY ${records}/debian)
execute_process(COMMAND ${HINDED_PERL} -MDpkg::Control::Info -e [[
    my $info = Dpkg::Control::Info->new($ARGV[0]);
    $info->get_source->{'Build-Depends-Arch'} = $ARGV[1] if length $ARGV[1];
    $info->output(\*STDOUT);]] ${records}/control "${HINDED_RELEASE_PACKAGES}"
  OUTPUT_FILE ${records}/debian/control COMMAND_ERROR_IS_FATAL ANY)
find_package(Git QUIET)
set(tools -cdebian/control -l${changelog} -fdebian/files -u${HINDED_RELEASE_DIR})
set(record hinded_${PROJECT_VERSION}_${architecture})
set(add_zip)
if(NOT CMAKE_CROSSCOMPILING)
  set(add_zip COMMAND dpkg-distaddfile -fdebian/files ${zip_name}.zip byhand -)
endif()
# Both records are of a build for the package's machine on this one, as
# dpkg-buildpackage -a would make them; make's own flags are not the build's
# settings. The commit is read as the .changes is written (changes.cmake).
add_custom_target(packages
  COMMAND ${CMAKE_COMMAND} -E rm -f debian/files
  COMMAND ${CMAKE_COMMAND} -E env ${cpack_environment} ${cpack}
  COMMAND dpkg-distaddfile -fdebian/files ${deb_name} ${section} ${priority}
  ${add_zip}
  COMMAND ${CMAKE_COMMAND} -E env --unset=MAKEFLAGS ${cpack_environment}
          dpkg-genbuildinfo --build=binary ${tools} -O${HINDED_RELEASE_DIR}/${record}.buildinfo
  COMMAND ${CMAKE_COMMAND} -E env ${cpack_environment}
          ${CMAKE_COMMAND} -DSOURCES=${PROJECT_SOURCE_DIR} -DGIT=${GIT_EXECUTABLE}
          "-DGENCHANGES=dpkg-genchanges;-b;${tools};-O${HINDED_RELEASE_DIR}/${record}.changes"
          -P ${CMAKE_CURRENT_SOURCE_DIR}/changes.cmake
  DEPENDS hinded compressed_docs
  WORKING_DIRECTORY ${records}
  VERBATIM)

# The package as a user gets it, on its own machine, under the emulator if there
# is one; and its records as Debian's tools read them, with the compiler that
# made it, and the zip's maker beside the zip.
if(BUILD_TESTING)
  include(${tests}/skip_reasons.cmake)
  add_test(NAME deb_package
    COMMAND bash ${tests}/deb_package.sh ${HINDED_RELEASE_DIR}/${deb_name} ${PROJECT_VERSION} ${PROJECT_SOURCE_DIR}/LICENSE
            ${CMAKE_CROSSCOMPILING_EMULATOR})
  if(CMAKE_CROSSCOMPILING)
    string(REPLACE "_" "-" compiler_package g++-${triplet})
    set(zip)
  else()
    set(compiler_package g++)
    set(zip ${HINDED_RELEASE_DIR}/${zip_name}.zip mingw-w64-i686-dev ${PROJECT_BINARY_DIR}/windows)
  endif()
  add_test(NAME records
    COMMAND bash ${tests}/records.sh ${HINDED_RELEASE_DIR}/${deb_name} ${compiler_package} ${PROJECT_SOURCE_DIR} ${zip})
  # The compile commands of the program and the link command, against what
  # dpkg-buildflags gives for the machine.
  set_target_properties(hinded ${parts} PROPERTIES EXPORT_COMPILE_COMMANDS ON)
  find_program(HINDED_PYTHON python3 REQUIRED)
  add_test(NAME build_flags COMMAND ${HINDED_PYTHON} ${tests}/build_flags.py ${PROJECT_BINARY_DIR} ${architecture} ${PROJECT_SOURCE_DIR})
endif()
