# hinded_notices(FILE): writes FILE, NOTICES.txt of the zip, with CR LF line
# ends. hinded.exe is linked statically, so parts of the toolchain's libraries
# are in it, and their licences ask that their notices go with it. Each is given
# whole, as the Debian package that holds the library has it, under a heading
# that names the archives it covers and the file it is; a file that is not
# there fails the build, and is named.

function(hinded_notices output)
  set(rule "================================================================================")
  set(mingw /usr/share/doc/mingw-w64-i686-dev/copyright)
  # libstdc++.a's package, and libgcc.a's, which has the same file.
  set(gcc /usr/share/doc/g++-mingw-w64-i686-posix/copyright /usr/share/doc/gcc-mingw-w64-i686-posix/copyright)
  set(gpl /usr/share/common-licenses/GPL-3)
  # Ryu is under either licence at its user's choice; Debian has the Apache
  # License's text.
  set(apache /usr/share/common-licenses/Apache-2.0)
  set(text "hinded.exe is linked statically: beside hinded's own code, which LICENSE.txt
covers, it contains parts of the libraries below, each under its own licence.
Each part names the archives that the linker took it from, and then gives
the text of its notices and licences whole, from the file named.
")
  foreach(part IN ITEMS 1 2 3 4)
    if(part EQUAL 1)
      set(files ${mingw})
      set(heading "1. The MinGW-w64 runtime: the program's start-up, its C library on top of
   msvcrt.dll, the calls into Windows, gdtoa, its conversion of numbers to and
   from text, and winpthreads, the threads that the C++ runtime uses. Of the
   paragraphs below, the runtime is under \"Files: *\", gdtoa under
   \"Files: mingw-w64-crt/gdtoa/*\", winpthreads under
   \"Files: mingw-w64-libraries/winpthreads/*\".
   Archives: libmingw32.a, libmingwex.a, libmsvcrt.a, libkernel32.a, libpthread.a")
    elseif(part EQUAL 2)
      set(files ${gcc})
      set(heading "2. GCC's runtime: the C++ standard library (streams, number formatting),
   and the compiler's support code and exception handling, under the GCC
   Runtime Library Exception that this text gives.
   Archives: libstdc++.a, libgcc.a, libgcc_eh.a")
    elseif(part EQUAL 3)
      set(files ${gpl})
      set(heading "3. The GNU General Public License, version 3, that the GCC Runtime Library
   Exception in part 2 adds its permission to.")
    else()
      set(files ${apache})
      set(heading "4. Ryu, Copyright 2018 Ulf Adams: the conversion of floating-point numbers
   to their shortest text, which the C++ standard library of part 2 contains
   (its floating_to_chars). Ryu is under the Apache License, version 2.0, or
   the Boost Software License, version 1.0, at its user's choice; hinded.exe
   uses it under the Apache License, version 2.0, whose text follows.
   Archives: libstdc++.a")
    endif()
    # Quoted throughout, so that no ";" of a text is taken for a list's.
    set(body "")
    foreach(file IN LISTS files)
      if(NOT EXISTS ${file})
        message(FATAL_ERROR "NOTICES.txt: ${file} is missing, the text of part ${part}")
      endif()
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
      file(READ ${file} this)
      if(body AND NOT this STREQUAL body)
        message(FATAL_ERROR "NOTICES.txt: ${file} is no longer the text of the others of part ${part}: give it a part of its own")
      endif()
      set(body "${this}")
      string(APPEND heading "\n   Text: ${file}")
    endforeach()
    string(APPEND text "\n${rule}\n${heading}\n${rule}\n${body}")
  endforeach()
  string(REGEX REPLACE "\r?\n" "\r\n" text "${text}")
  file(WRITE ${output} "${text}")
endfunction()
