# hinded_notices(FILE): writes FILE, NOTICES.txt of the zip, with CR LF line
# ends. hinded.exe is linked statically, so parts of the toolchain's libraries
# are in it, and their licences ask that their notices go with it. The texts are
# taken from the Debian copyright files of the packages that hold the libraries
# this compiler links, so that they follow the toolchain that made the binary;
# a file or a section that is not there fails the build, and is named.

include(${CMAKE_CURRENT_LIST_DIR}/dpkg.cmake)

# The Debian copyright file of the package that holds the library ARCHIVE that
# this compiler links.
function(copyright_of var archive)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${archive}
    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  installed_packages(owners ${path})
  list(GET owners 0 owner)
  string(REGEX REPLACE ":.*" "" owner ${owner}) # a package's documents are under its bare name
  set(file /usr/share/doc/${owner}/copyright)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "NOTICES.txt: ${file} is missing, the notices of ${archive}")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  set(${var} ${file} PARENT_SCOPE)
endfunction()

# The field's value in a paragraph of a machine-readable copyright file: its
# first line, then its continuation lines without their leading blank, and
# " ." as an empty line.
function(dep5_field var paragraph field)
  set(value "")
  set(inside OFF)
  string(REPLACE "\n" ";" lines "${paragraph}")
  foreach(line IN LISTS lines)
    if(line MATCHES "^${field}: *(.*)$")
      set(value "${CMAKE_MATCH_1}\n")
      set(inside ON)
    elseif(inside AND line MATCHES "^[ \t]")
      string(SUBSTRING "${line}" 1 -1 line)
      if(line STREQUAL ".")
        set(line "")
      endif()
      string(APPEND value "${line}\n")
    else()
      set(inside OFF)
    endif()
  endforeach()
  set(${var} "${value}" PARENT_SCOPE)
endfunction()

# A field's value as its first line (a licence's name) and the lines after it.
function(split_first_line first_var rest_var value)
  string(FIND "${value}" "\n" end)
  string(SUBSTRING "${value}" 0 ${end} first)
  math(EXPR end "${end} + 1")
  string(SUBSTRING "${value}" ${end} -1 rest)
  set(${first_var} "${first}" PARENT_SCOPE)
  set(${rest_var} "${rest}" PARENT_SCOPE)
endfunction()

# The copyright lines and the licence text of the paragraph whose Files field
# begins with FILES, in a machine-readable copyright file; a licence that the
# paragraph only names is taken from the file's stand-alone paragraph of it.
function(dep5_section var file files)
  file(READ ${file} text)
  string(REPLACE ";" "\\;" text "${text}")
  string(REGEX REPLACE "\n[ \t]*\n" "\n;" paragraphs "${text}")
  set(found "")
  foreach(paragraph IN LISTS paragraphs)
    if(paragraph MATCHES "^Files: ([^\n]*)" AND CMAKE_MATCH_1 STREQUAL files)
      set(found "${paragraph}")
    endif()
  endforeach()
  if(NOT found)
    message(FATAL_ERROR "NOTICES.txt: ${file} has no paragraph for Files: ${files}")
  endif()
  dep5_field(copyright "${found}" Copyright)
  dep5_field(license "${found}" License)
  split_first_line(name body "${license}")
  if(NOT body)
    foreach(paragraph IN LISTS paragraphs)
      if(paragraph MATCHES "^License: ([^\n]*)" AND CMAKE_MATCH_1 STREQUAL name)
        dep5_field(license "${paragraph}" License)
        split_first_line(name body "${license}")
      endif()
    endforeach()
  endif()
  if(NOT body)
    message(FATAL_ERROR "NOTICES.txt: ${file} has no text of the licence ${name}, for Files: ${files}")
  endif()
  set(${var} "Copyright: ${copyright}Licence: ${name}\n\n${body}" PARENT_SCOPE)
endfunction()

# The part of a plain-text file from the line that is FIRST to the line that
# is LAST, both included.
function(text_section var file first last)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "NOTICES.txt: ${file} is missing")
  endif()
  file(READ ${file} text)
  string(FIND "${text}" "${first}" begin)
  string(FIND "${text}" "${last}" end)
  if(begin LESS 0 OR end LESS begin)
    message(FATAL_ERROR "NOTICES.txt: ${file} has no section from '${first}' to '${last}'")
  endif()
  string(LENGTH "${last}" length)
  math(EXPR length "${end} + ${length} - ${begin}")
  string(SUBSTRING "${text}" ${begin} ${length} section)
  set(${var} "${section}\n" PARENT_SCOPE)
endfunction()

function(hinded_notices output)
  set(rule "================================================================================\n")
  copyright_of(mingw libmingwex.a)
  copyright_of(gcc libstdc++.a)
  dep5_section(runtime ${mingw} "*")
  dep5_section(gdtoa ${mingw} "mingw-w64-crt/gdtoa/*")
  dep5_section(winpthreads ${mingw} "mingw-w64-libraries/winpthreads/*")
  dep5_section(pthread_h ${mingw} "mingw-w64-libraries/winpthreads/include/pthread.h")
  text_section(gcc_copyright ${gcc} "GCC is Copyright" "Free Software Foundation, Inc.\n")
  text_section(gcc_runtime ${gcc} "The following runtime libraries are licensed" " - libgfortran")
  text_section(exception ${gcc} "GCC RUNTIME LIBRARY EXCEPTION" "requirements of the license of GCC.")
  set(gpl /usr/share/common-licenses/GPL-3)
  if(NOT EXISTS ${gpl})
    message(FATAL_ERROR "NOTICES.txt: ${gpl} is missing, the text of the GPL 3 that GCC's runtime is under")
  endif()
  file(READ ${gpl} gpl_text)

  set(text "hinded.exe is linked statically: beside hinded's own code, which LICENSE.txt
covers, it contains parts of the libraries below, each under its own licence,
whose notices follow. The archives named are the libraries as the linker took
them.

${rule}
1. The MinGW-w64 runtime: the program's start-up, its C library on top of
   msvcrt.dll, and the calls into Windows.
   Archives: libmingw32.a, libmingwex.a, libmsvcrt.a, libkernel32.a
   (from ${mingw})

${runtime}
${rule}
2. gdtoa, the MinGW-w64 runtime's conversion of numbers to and from text.
   Archive: libmingwex.a (from ${mingw})

${gdtoa}
${rule}
3. winpthreads, the MinGW-w64 runtime's threads, which the C++ runtime uses.
   Archive: libpthread.a (from ${mingw})

${winpthreads}
Its header pthread.h:

${pthread_h}
${rule}
4. GCC's runtime: the C++ standard library (streams, number formatting), and
   the compiler's support code and exception handling.
   Archives: libstdc++.a, libgcc.a, libgcc_eh.a (from ${gcc})

${gcc_copyright}
${gcc_runtime}

${exception}
${rule}
The GNU General Public License, version 3, that the GCC Runtime Library
Exception above adds its permission to (from ${gpl}):

${gpl_text}")
  string(REGEX REPLACE "\r?\n" "\r\n" text "${text}")
  file(WRITE ${output} "${text}")
endfunction()
