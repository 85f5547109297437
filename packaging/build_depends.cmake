# hinded_check_build_depends(CONTROL): stops the configure where this machine
# lacks a package that CONTROL's Build-Depends names, as dpkg-checkbuilddeps
# finds them, with the commands that install them. Without the tests, the
# packages marked <!nocheck> are not needed.

function(hinded_check_build_depends control)
  find_program(HINDED_DPKG_CHECKBUILDDEPS dpkg-checkbuilddeps)
  if(NOT HINDED_DPKG_CHECKBUILDDEPS)
    message(FATAL_ERROR "The release needs Debian's dpkg-dev: sudo apt-get install dpkg-dev")
  endif()
  set(profiles)
  if(NOT BUILD_TESTING)
    set(profiles -Pnocheck)
  endif()
  execute_process(COMMAND ${HINDED_DPKG_CHECKBUILDDEPS} ${profiles} ${control}
    RESULT_VARIABLE failed ERROR_VARIABLE said OUTPUT_QUIET)
  if(NOT failed)
    return()
  endif()
  if(NOT said MATCHES "Unmet build dependencies: ([^\n]*)")
    message(FATAL_ERROR "dpkg-checkbuilddeps could not check ${control}:\n${said}")
  endif()
  # "pkg (>= 1.0) | other pkg:arm64" -> pkg other pkg:arm64: what to install.
  string(REGEX REPLACE " *\\([^)]*\\)" "" packages "${CMAKE_MATCH_1}")
  string(REPLACE "|" " " packages "${packages}")
  separate_arguments(packages UNIX_COMMAND "${packages}")
  list(JOIN packages " " install)

  # Another machine's packages install once dpkg knows that machine.
  execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE native OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND dpkg --print-foreign-architectures OUTPUT_VARIABLE known OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REPLACE "\n" ";" known "${known}")
  set(steps)
  set(added)
  foreach(package IN LISTS packages)
    if(package MATCHES ":(.+)$" AND NOT CMAKE_MATCH_1 STREQUAL native AND NOT CMAKE_MATCH_1 IN_LIST known
       AND NOT CMAKE_MATCH_1 IN_LIST added)
      list(APPEND added ${CMAKE_MATCH_1})
      string(APPEND steps "  sudo dpkg --add-architecture ${CMAKE_MATCH_1}\n")
    endif()
  endforeach()
  message(FATAL_ERROR "This machine lacks what the release is made with (${control}):\n"
    "  ${install}\nTo install them:\n${steps}  sudo apt-get update\n  sudo apt-get install ${install}")
endfunction()
