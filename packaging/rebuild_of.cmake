# hinded_check_rebuild(RECORD MAKERS): compares the Installed-Build-Depends of
# RECORD, a release's .buildinfo, with the packages installed here. First it
# warns of each differing package of MAKERS, those whose programs and files
# make the release's bytes, with both versions, and of each package that is
# not installed here: the build that made the record had it, and may have run
# its programs (the records name those). The other differences it sums up in
# one line.
#
# A name is read as dpkg-genbuildinfo writes it. A package that it reaches by
# a name without a machine (in Build-Depends, or in the Depends of a package
# it reached so) is the first installed one of that name in dpkg's database,
# which lists a name's packages by their machines' names: on amd64 its own
# where that is installed, else another machine's; and it writes that name
# without a machine. So i386's libwine, under wine32:i386, and alone where
# amd64's is not installed, is written as libwine:i386 and as libwine. Read
# here by the same rule, a machine's own record is its own.

function(hinded_check_rebuild record makers)
  if(NOT EXISTS ${record})
    message(FATAL_ERROR "HINDED_REBUILD_OF: there is no ${record}")
  endif()
  # The record as dpkg's parser reads it: each package as
  # NAME<tab>MACHINE<tab>VERSION, with no machine where it names none.
  execute_process(COMMAND ${HINDED_PERL} -MDpkg::Control -MDpkg::Deps -e [[
      my $record = Dpkg::Control->new(type => Dpkg::Control::CTRL_FILE_BUILDINFO);
      $record->load($ARGV[0]) or exit 1;
      deps_iterate(deps_parse($record->{'Installed-Build-Depends'} // ''), sub {
          print join("\t", $_[0]->{package}, $_[0]->{archqual} // '', $_[0]->{version}), "\n";
      });]] ${record}
    OUTPUT_VARIABLE recorded RESULT_VARIABLE failed)
  string(REGEX MATCHALL "[^\n]+" recorded "${recorded}")
  if(failed OR NOT recorded)
    message(FATAL_ERROR "HINDED_REBUILD_OF: dpkg reads no Installed-Build-Depends in ${record}")
  endif()

  # Installed here: each package's version by its name and its machine, and
  # each name's machines in the order in which dpkg lists them. Installed is
  # what dpkg-genbuildinfo counts, "ok installed" whatever is wanted of it: a
  # package on hold is as installed as any.
  execute_process(COMMAND dpkg-query -W "-f=\${db:Status-Abbrev}\t\${Package}\t\${Architecture}\t\${Version}\n"
    OUTPUT_VARIABLE installed COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "[^\n]+" installed "${installed}")
  foreach(entry IN LISTS installed)
    if(entry MATCHES "^.i \t([^\t]+)\t([^\t]+)\t(.*)$")
      set(here_${CMAKE_MATCH_1}/${CMAKE_MATCH_2} "${CMAKE_MATCH_3}")
      list(APPEND machines_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
    endif()
  endforeach()

  set(rest)
  set(differ OFF)
  foreach(entry IN LISTS recorded)
    string(REPLACE "\t" ";" entry "${entry}")
    list(GET entry 0 name)
    list(GET entry 1 machine)
    list(GET entry 2 version)
    if(machine)
      set(shown ${name}:${machine})
    else()
      set(shown ${name})
      if(DEFINED machines_${name})
        list(GET machines_${name} 0 machine)
      endif()
    endif()
    set(here "${here_${name}/${machine}}")
    if(NOT DEFINED here_${name}/${machine})
      message(WARNING "Rebuilding ${record}: ${shown} is not installed here, the record has ${version}")
      set(differ ON)
    elseif("${here}" STREQUAL "${version}")
      continue()
    elseif(name IN_LIST makers OR ${name}:${machine} IN_LIST makers)
      message(WARNING "Rebuilding ${record}: ${shown}, which makes the release's bytes, is ${here} here, "
        "the record has ${version}")
      set(differ ON)
    else()
      list(APPEND rest ${shown})
    endif()
  endforeach()
  if(rest)
    list(LENGTH rest count)
    list(JOIN rest ", " rest)
    message(STATUS "Rebuilding ${record}: ${count} package(s) whose programs make none of the bytes differ "
      "from the record: ${rest}")
  endif()
  if(differ)
    message(WARNING "Rebuilding ${record}: the packages may not be the same bytes")
  else()
    message(STATUS "Rebuilding ${record}: every package that makes the release's bytes is at its recorded version")
  endif()
endfunction()
