# hinded_check_rebuild(RECORD): compares the Installed-Build-Depends of RECORD,
# a release's .buildinfo, with the packages installed here, and warns of each
# that differs, with both versions. The record names a package with its
# machine where Build-Depends did, or where it may be installed for several.

function(hinded_check_rebuild record)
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

  # Installed here: each package's version by its name and its machine, and the
  # versions of all its machines by its name alone.
  execute_process(COMMAND dpkg-query -W "-f=\${db:Status-Abbrev}\${Package}:\${Architecture}=\${Version}\n"
    OUTPUT_VARIABLE installed COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "ii [^\n]+" installed "${installed}")
  foreach(entry IN LISTS installed)
    string(REGEX MATCH "^ii ([^:]+):([^=]+)=(.*)$" entry "${entry}")
    set(here_${CMAKE_MATCH_1}:${CMAKE_MATCH_2} "${CMAKE_MATCH_3}")
    list(APPEND here_${CMAKE_MATCH_1} "${CMAKE_MATCH_3}")
  endforeach()

  # A name without a machine is the package of whichever machine dpkg took.
  set(differences 0)
  foreach(entry IN LISTS recorded)
    string(REGEX MATCH "^([^=]+)=(.*)$" entry "${entry}")
    set(name ${CMAKE_MATCH_1})
    set(version ${CMAKE_MATCH_2})
    set(versions "${here_${name}}")
    if(NOT version IN_LIST versions)
      if(NOT versions)
        set(versions "not installed")
      endif()
      list(REMOVE_DUPLICATES versions)
      list(JOIN versions " and " versions)
      message(WARNING "Rebuilding ${record}: ${name} is ${versions} here, the record has ${version}")
      math(EXPR differences "${differences} + 1")
    endif()
  endforeach()
  if(differences)
    message(WARNING "Rebuilding ${record}: ${differences} package(s) differ from the record; the packages may not be the same bytes")
  else()
    message(STATUS "Rebuilding ${record}: every recorded package is installed at its recorded version")
  endif()
endfunction()
