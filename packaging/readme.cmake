# hinded_windows_readme(FILE): writes FILE, README.txt of the zip, with CR LF line
# ends: README.txt.in with the README's own introduction and its "How it
# behaves", so that what the program does is written once, for every reader.
# The Markdown is made plain text for Notepad.

# The README's text from the line FIRST to the line before LAST, as plain text.
function(readme_part var first last)
  file(READ ${PROJECT_SOURCE_DIR}/README.md text)
  string(FIND "${text}" "${first}" begin)
  string(FIND "${text}" "${last}" end)
  if(begin LESS 0 OR end LESS begin)
    message(FATAL_ERROR "README.md has no part from '${first}' to '${last}', which README.txt takes")
  endif()
  string(LENGTH "${first}" length)
  math(EXPR begin "${begin} + ${length}")
  math(EXPR length "${end} - ${begin}")
  string(SUBSTRING "${text}" ${begin} ${length} part)
  # A fenced block is indented by four blanks instead, as plain text sets off an example.
  set(plain "")
  while(TRUE)
    string(FIND "${part}" "```" open)
    if(open LESS 0)
      break()
    endif()
    string(SUBSTRING "${part}" 0 ${open} before)
    string(SUBSTRING "${part}" ${open} -1 part)
    string(FIND "${part}" "\n" start)
    math(EXPR start "${start} + 1")
    string(SUBSTRING "${part}" ${start} -1 part)
    string(FIND "${part}" "```" close)
    string(SUBSTRING "${part}" 0 ${close} block)
    math(EXPR close "${close} + 4") # past the fence and its line end
    string(SUBSTRING "${part}" ${close} -1 part)
    string(REGEX REPLACE "\n$" "" block "${block}")
    string(REPLACE "\n" "\n    " block "${block}")
    string(APPEND plain "${before}    ${block}\n")
  endwhile()
  set(part "${plain}${part}")
  string(REGEX REPLACE "\\[([^]]*)\\]\\([^)]*\\)" "\\1" part "${part}") # links: their text
  string(REGEX REPLACE "\\*\\*([^*]+)\\*\\*" "\\1" part "${part}")    # bold
  string(REGEX REPLACE "\\*([^* ][^*]*)\\*" "\\1" part "${part}")     # italics
  string(REPLACE "`" "" part "${part}")
  string(STRIP "${part}" part)
  set(${var} "${part}" PARENT_SCOPE)
endfunction()

function(hinded_windows_readme output)
  readme_part(HINDED_README_INTRO "# hinded\n" "\n## Install")
  readme_part(HINDED_README_BEHAVIOUR "## How it behaves\n" "\n## Licence")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/README.md ${CMAKE_CURRENT_SOURCE_DIR}/README.txt.in)
  file(READ ${CMAKE_CURRENT_SOURCE_DIR}/README.txt.in text)
  string(CONFIGURE "${text}" text @ONLY)
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${output} "${text}")
endfunction()
