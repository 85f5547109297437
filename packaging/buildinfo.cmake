# The build record, in the spirit of deb-buildinfo(5): which source, at what
# time, on which machine, and the exact version of every Debian package whose
# files made bytes of the release. A rebuilder compares it with the tools that
# they have: the same tools give the same bytes.

include(${CMAKE_CURRENT_LIST_DIR}/dpkg.cmake)

# installed_versions(VAR PACKAGE...): "name (= version)" for each package.
function(installed_versions var)
  execute_process(COMMAND dpkg-query -W "-f=\${binary:Package} (= \${Version})\n" ${ARGN}
    OUTPUT_VARIABLE lines OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  string(REPLACE "\n" ";" lines "${lines}")
  list(SORT lines)
  set(${var} ${lines} PARENT_SCOPE)
endfunction()

# hinded_buildinfo(FILE ARCHITECTURES DEPENDS): writes the record. DEPENDS is
# a list of "name (= version)".
function(hinded_buildinfo output architectures depends)
  find_package(Git QUIET)
  set(commit unknown)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse HEAD
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    execute_process(COMMAND ${GIT_EXECUTABLE} diff --quiet HEAD --
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} RESULT_VARIABLE dirty ERROR_QUIET)
    if(dirty)
      string(APPEND commit " (with changes not committed)")
    endif()
  endif()
  execute_process(COMMAND dpkg --print-architecture
    OUTPUT_VARIABLE build_architecture OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  list(JOIN architectures " " architectures)
  list(JOIN depends ",\n " depends)
  file(WRITE ${output} "Format: 1.0
Source: hinded
Version: ${PROJECT_VERSION}
Git-Commit: ${commit}
Binary: hinded
Architecture: ${architectures}
Build-Architecture: ${build_architecture}
Build-Origin: Debian
Installed-Build-Depends:
 ${depends}
Environment:
 SOURCE_DATE_EPOCH=\"${HINDED_EPOCH}\"
")
endfunction()

# hinded_check_rebuild(RECORD DEPENDS): warns of each package whose version here
# is not the record's, with both versions, and of each that is not installed.
function(hinded_check_rebuild record depends)
  if(NOT EXISTS ${record})
    message(FATAL_ERROR "HINDED_REBUILD_OF: there is no ${record}")
  endif()
  file(STRINGS ${record} lines)
  set(recorded)
  set(inside OFF)
  foreach(line IN LISTS lines)
    if(line MATCHES "^Installed-Build-Depends:")
      set(inside ON)
    elseif(inside AND line MATCHES "^ ([^ ]+) \\(= ([^)]+)\\)")
      list(APPEND recorded "${CMAKE_MATCH_1}=${CMAKE_MATCH_2}")
    else()
      set(inside OFF)
    endif()
  endforeach()
  if(NOT recorded)
    message(FATAL_ERROR "HINDED_REBUILD_OF: ${record} names no Installed-Build-Depends")
  endif()
  foreach(entry IN LISTS depends)
    if(entry MATCHES "^([^ ]+) \\(= ([^)]+)\\)")
      set(version_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
    endif()
  endforeach()
  set(differences 0)
  foreach(entry IN LISTS recorded)
    string(REGEX REPLACE "=.*" "" name "${entry}")
    string(REGEX REPLACE "^[^=]*=" "" version "${entry}")
    if(NOT DEFINED version_${name})
      # Not among the tools this build found: perhaps not installed at all.
      execute_process(COMMAND dpkg-query -W "-f=\${Version}" ${name}
        OUTPUT_VARIABLE installed RESULT_VARIABLE failed ERROR_QUIET)
      if(failed OR NOT installed)
        set(installed "not installed")
      endif()
      set(version_${name} "${installed}")
    endif()
    if(NOT version_${name} STREQUAL version)
      message(WARNING "Rebuilding ${record}: ${name} is ${version_${name}} here, the record has ${version}")
      math(EXPR differences "${differences} + 1")
    endif()
  endforeach()
  if(differences)
    message(WARNING "Rebuilding ${record}: ${differences} package(s) differ from the record; the packages may not be the same bytes")
  else()
    message(STATUS "Rebuilding ${record}: every recorded package is installed at its recorded version")
  endif()
endfunction()
