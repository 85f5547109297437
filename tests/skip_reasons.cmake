# Which tests showed a pass kept from an earlier run, and why tests were
# skipped, in the test command's own output, where ctest itself says only
# "Passed" or "Skipped". Included by a directory that adds tests: at its end,
# each of its tests is told in HINDED_KEPT_PASS where to write which pass it
# showed (tests/every_float.sh does), and in HINDED_SKIP_REASON where to write
# why it skipped (tests/skip.sh does); CTestCustom.cmake has ctest empty those
# folders before the tests and print them after them. Run with -P, this file
# prints them: cmake -DFOLDER=.../Testing -P skip_reasons.cmake.

if(CMAKE_SCRIPT_MODE_FILE)
  function(print heading folder)
    file(GLOB tests RELATIVE ${folder} ${folder}/*)
    if(tests)
      list(SORT tests)
      set(text "${heading}")
      foreach(test IN LISTS tests)
        file(READ ${folder}/${test} what)
        string(STRIP "${what}" what)
        string(APPEND text "\n  ${test}: ${what}")
      endforeach()
      execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${text}")
    endif()
  endfunction()
  # The reasons last: nested_suite.sh reads them to the end of the output.
  print("Passes kept from an earlier run:" ${FOLDER}/kept)
  print("Why tests were skipped:" ${FOLDER}/skipped)
  return()
endif()

function(hinded_skip_reasons)
  set(folder ${CMAKE_BINARY_DIR}/Testing)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test IN LISTS tests)
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT_MODIFICATION
      "HINDED_KEPT_PASS=set:${folder}/kept/${test}" "HINDED_SKIP_REASON=set:${folder}/skipped/${test}")
  endforeach()
  # ctest splits these commands at spaces, and passes quotes on as they are.
  file(WRITE ${CMAKE_BINARY_DIR}/CTestCustom.cmake
    "set(CTEST_CUSTOM_PRE_TEST [[${CMAKE_COMMAND} -E rm -rf ${folder}/kept ${folder}/skipped]])\n"
    "set(CTEST_CUSTOM_POST_TEST [[${CMAKE_COMMAND} -DFOLDER=${folder} -P ${CMAKE_CURRENT_FUNCTION_LIST_FILE}]])\n")
endfunction()
get_property(deferred DIRECTORY PROPERTY HINDED_SKIP_REASONS)
if(NOT deferred)
  set_property(DIRECTORY PROPERTY HINDED_SKIP_REASONS ON)
  cmake_language(DEFER CALL hinded_skip_reasons)
endif()
