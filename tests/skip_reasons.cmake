# Why tests were skipped, in the test command's own output. Included by a
# directory that adds tests: at its end, each of its tests is told in
# HINDED_SKIP_REASON where to write why it skipped (tests/skip.sh does), and
# CTestCustom.cmake has ctest empty that folder before the tests and print it
# after them. Run with -P, this file prints it: cmake -DFOLDER=... -P skip_reasons.cmake.

if(CMAKE_SCRIPT_MODE_FILE)
  file(GLOB reasons RELATIVE ${FOLDER} ${FOLDER}/*)
  if(reasons)
    list(SORT reasons)
    set(text "Why tests were skipped:")
    foreach(test IN LISTS reasons)
      file(READ ${FOLDER}/${test} why)
      string(STRIP "${why}" why)
      string(APPEND text "\n  ${test}: ${why}")
    endforeach()
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${text}")
  endif()
  return()
endif()

function(hinded_skip_reasons)
  set(folder ${CMAKE_BINARY_DIR}/Testing/skipped)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test IN LISTS tests)
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT_MODIFICATION "HINDED_SKIP_REASON=set:${folder}/${test}")
  endforeach()
  # ctest splits these commands at spaces, and passes quotes on as they are.
  file(WRITE ${CMAKE_BINARY_DIR}/CTestCustom.cmake
    "set(CTEST_CUSTOM_PRE_TEST [[${CMAKE_COMMAND} -E rm -rf ${folder}]])\n"
    "set(CTEST_CUSTOM_POST_TEST [[${CMAKE_COMMAND} -DFOLDER=${folder} -P ${CMAKE_CURRENT_FUNCTION_LIST_FILE}]])\n")
endfunction()
get_property(deferred DIRECTORY PROPERTY HINDED_SKIP_REASONS)
if(NOT deferred)
  set_property(DIRECTORY PROPERTY HINDED_SKIP_REASONS ON)
  cmake_language(DEFER CALL hinded_skip_reasons)
endif()
