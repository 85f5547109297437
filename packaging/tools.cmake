# The Debian packages whose programs and files make the release's bytes: the
# compilers of every machine with the programs they run (the assembler, the
# linker, ...) and the runtime libraries they link, the binutils that strip and
# read the programs, and the tools that pack them. dpkg-genbuildinfo records
# what Build-Depends names and what that depends on; a program can come from
# elsewhere, a package that diverts it or an alternative that points at
# another compiler, and the records must name that package too.

# hinded_owners(OUT PATH...): the packages that own the files at PATH..., as
# dpkg -S answers. A link is followed, and the owner of each link on the way
# counts; where a package diverted a file, that package owns what stands there.
# A file that no package owns stops the configure: the release is made with
# Debian's tools alone.
function(hinded_owners out)
  set(asked)
  set(finals)
  foreach(path IN LISTS ARGN)
    while(TRUE)
      cmake_path(NORMAL_PATH path)
      list(APPEND asked ${path})
      # /bin is /usr/bin, and dpkg knows each file under the name its package gives it.
      if(path MATCHES "^/usr(/(s?bin|lib).*)$")
        list(APPEND asked ${CMAKE_MATCH_1})
      elseif(path MATCHES "^/(s?bin|lib)/")
        list(APPEND asked /usr${path})
      endif()
      if(NOT IS_SYMLINK ${path})
        break()
      endif()
      file(READ_SYMLINK ${path} target)
      if(NOT IS_ABSOLUTE ${target})
        cmake_path(GET path PARENT_PATH directory)
        set(target ${directory}/${target})
      endif()
      set(path ${target})
    endwhile()
    list(APPEND finals ${path})
  endforeach()
  list(REMOVE_DUPLICATES asked)
  execute_process(COMMAND dpkg-query -S ${asked} OUTPUT_VARIABLE said ERROR_QUIET)
  string(REGEX MATCHALL "[^\n]+" said "${said}")

  set(owners)
  set(owned)
  foreach(line IN LISTS said)
    if(line MATCHES "^diversion by ([^ ]+) from: (.+)$")
      set(diverted_${CMAKE_MATCH_2} ${CMAKE_MATCH_1})
    endif()
  endforeach()
  foreach(line IN LISTS said)
    if(line MATCHES "^diversion ")
      continue()
    endif()
    string(REGEX MATCH "^([^:]+(:[a-z0-9]+)?(, [^:]+(:[a-z0-9]+)?)*): (.+)$" line "${line}")
    set(path ${CMAKE_MATCH_5})
    string(REPLACE ", " ";" packages "${CMAKE_MATCH_1}")
    if(DEFINED diverted_${path})
      set(packages ${diverted_${path}})
    endif()
    list(APPEND owners ${packages})
    list(APPEND owned ${path} /usr${path})
  endforeach()
  foreach(path IN LISTS finals)
    string(REGEX REPLACE "^/usr(/(s?bin|lib))" "\\1" short "${path}")
    if(NOT path IN_LIST owned AND NOT short IN_LIST owned)
      message(FATAL_ERROR "${path} is no Debian package's file, and the release's records could not name "
        "what made it: install Debian's package of it, or put the other first on PATH away")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES owners)
  list(SORT owners)
  set(${out} ${owners} PARENT_SCOPE)
endfunction()

# hinded_toolchain_files(OUT COMPILER [PROGRAM...]): the paths of COMPILER, of
# the programs that it runs, of the runtime libraries that it links, and of the
# other PROGRAMs, found where the build finds them.
function(hinded_toolchain_files out compiler)
  set(files)
  foreach(program IN ITEMS ${compiler} ${ARGN})
    unset(path)
    find_program(path ${program} NO_CACHE)
    if(NOT path)
      message(FATAL_ERROR "${program} is missing, which the release is built with")
    endif()
    list(APPEND files ${path})
  endforeach()
  list(GET files 0 compiler)
  foreach(kind IN ITEMS prog-name=cc1plus prog-name=cc1 prog-name=collect2 prog-name=as prog-name=ld
                        file-name=libstdc++.a file-name=libstdc++.so.6 file-name=libgcc.a
                        file-name=libgcc_s.so.1 file-name=libc.so file-name=libc.so.6 file-name=libmsvcrt.a)
    execute_process(COMMAND ${compiler} -print-${kind} OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE
      COMMAND_ERROR_IS_FATAL ANY)
    if(kind MATCHES "^prog-name" AND NOT IS_ABSOLUTE "${path}")
      unset(program)
      find_program(program ${path} NO_CACHE REQUIRED)
      set(path ${program})
    endif()
    # The compiler answers with the bare name of a file that it has not.
    if(IS_ABSOLUTE "${path}" AND EXISTS "${path}")
      list(APPEND files ${path})
    endif()
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# hinded_release_packages(OUT): the packages whose programs and files make the
# release, on this machine, the native one: this build's compiler and binutils,
# the cross compilers of the other machines of the release, whose binutils
# dpkg-shlibdeps reads the packages with, the Windows compilers, which windres
# also preprocesses with, and the tools that make the packages and the zip.
function(hinded_release_packages out)
  hinded_toolchain_files(files ${CMAKE_CXX_COMPILER}
    ${CMAKE_STRIP} ${CMAKE_AR} ${CMAKE_RANLIB} objdump)
  foreach(machine IN LISTS architectures)
    if(machine STREQUAL architecture)
      continue()
    endif()
    execute_process(COMMAND dpkg-architecture -a ${machine} -qDEB_HOST_GNU_TYPE
      OUTPUT_VARIABLE triplet OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)
    hinded_toolchain_files(cross ${triplet}-g++ ${triplet}-strip ${triplet}-objdump ${triplet}-ar ${triplet}-ranlib)
    list(APPEND files ${cross})
  endforeach()
  # The Windows compilers, as its toolchain file names them.
  file(STRINGS ${PROJECT_SOURCE_DIR}/cmake/i686-w64-mingw32.cmake compilers REGEX "^set\\(CMAKE_(C|CXX|RC)_COMPILER ")
  foreach(line IN LISTS compilers)
    string(REGEX MATCH "^set\\(CMAKE_([A-Z]+)_COMPILER ([^ )]+)" line "${line}")
    set(windows_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
  endforeach()
  string(REGEX REPLACE "windres$" "" prefix ${windows_RC})
  hinded_toolchain_files(windows ${windows_CXX} ${windows_RC} ${prefix}strip ${prefix}ar ${prefix}ranlib)
  hinded_toolchain_files(preprocessor ${windows_C})
  list(APPEND files ${windows} ${preprocessor})
  # cpack's DEB generator asks file which of the package's files are programs.
  foreach(program IN ITEMS ${CMAKE_COMMAND} ${CMAKE_CPACK_COMMAND} ${CMAKE_MAKE_PROGRAM} sh file gzip zip touch git perl
                           dpkg-architecture dpkg-buildflags dpkg-parsechangelog dpkg-shlibdeps dpkg-distaddfile
                           dpkg-genbuildinfo dpkg-genchanges)
    unset(path)
    find_program(path ${program} NO_CACHE REQUIRED)
    list(APPEND files ${path})
  endforeach()
  hinded_owners(packages ${files})
  set(${out} ${packages} PARENT_SCOPE)
endfunction()
