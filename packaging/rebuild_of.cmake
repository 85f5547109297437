# hinded_check_rebuild(RECORD MAKERS): compares the Installed-Build-Depends of
# RECORD, a release's .buildinfo, with the packages installed here. First it
# warns of each differing package of MAKERS, those whose programs and files
# make the release's bytes, with both versions, and of each package that is
# not installed here: the build that made the record had it, and may have run
# its programs (the records name those). The other differences it sums up in
# one line. As deb-buildinfo(5) has it, a name without a machine is the
# build machine's package (or one for all machines, or, as dpkg lets it stand
# for that, one of another machine that is Multi-Arch: foreign).

function(hinded_check_rebuild record makers)
  if(NOT EXISTS ${record})
    message(FATAL_ERROR "HINDED_REBUILD_OF: there is no ${record}")
  endif()
  # The record as dpkg's parser reads it: its build machine, then each package
  # as NAME<tab>MACHINE<tab>VERSION, with no machine where it names none.
  execute_process(COMMAND ${HINDED_PERL} -MDpkg::Control -MDpkg::Deps -e [[
      my $record = Dpkg::Control->new(type => Dpkg::Control::CTRL_FILE_BUILDINFO);
      $record->load($ARGV[0]) or exit 1;
      print $record->{'Build-Architecture'} // '', "\n";
      deps_iterate(deps_parse($record->{'Installed-Build-Depends'} // ''), sub {
          print join("\t", $_[0]->{package}, $_[0]->{archqual} // '', $_[0]->{version}), "\n";
      });]] ${record}
    OUTPUT_VARIABLE recorded RESULT_VARIABLE failed)
  string(REGEX MATCHALL "[^\n]+" recorded "${recorded}")
  list(POP_FRONT recorded build)
  if(failed OR NOT build OR NOT recorded)
    message(FATAL_ERROR "HINDED_REBUILD_OF: dpkg reads no build machine and no Installed-Build-Depends in ${record}")
  endif()

  # Installed here: each package's version by its name and its machine, and
  # which machines have it Multi-Arch: foreign.
  execute_process(COMMAND dpkg-query -W "-f=\${db:Status-Abbrev}\t\${Package}\t\${Architecture}\t\${Multi-Arch}\t\${Version}\n"
    OUTPUT_VARIABLE installed COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "ii [^\n]+" installed "${installed}")
  foreach(entry IN LISTS installed)
    string(REGEX MATCH "^ii \t([^\t]+)\t([^\t]+)\t([^\t]*)\t(.*)$" entry "${entry}")
    set(here_${CMAKE_MATCH_1}/${CMAKE_MATCH_2} "${CMAKE_MATCH_4}")
    if(CMAKE_MATCH_3 STREQUAL "foreign")
      list(APPEND foreign_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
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
      set(machines ${machine})
      set(shown ${name}:${machine})
    else()
      set(machines ${build} all ${foreign_${name}})
      set(shown ${name})
    endif()
    set(versions)
    foreach(machine IN LISTS machines)
      if(DEFINED here_${name}/${machine})
        list(APPEND versions "${here_${name}/${machine}}")
      endif()
    endforeach()
    if(version IN_LIST versions)
      continue()
    endif()
    list(GET machines 0 machine)
    if(NOT versions)
      message(WARNING "Rebuilding ${record}: ${shown} is not installed here, the record has ${version}")
      set(differ ON)
    elseif(name IN_LIST makers OR ${name}:${machine} IN_LIST makers)
      list(REMOVE_DUPLICATES versions)
      list(JOIN versions " and " versions)
      message(WARNING "Rebuilding ${record}: ${shown}, which makes the release's bytes, is ${versions} here, "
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
