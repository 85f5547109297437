# hinded_sub_build(NAME TOOLCHAIN [TARGET target] [TEST test] [-DVAR=VALUE...]):
# the same sources built for another machine, in NAME/ beside this build, as
# the ExternalProject target NAME, with the toolchain file cmake/TOOLCHAIN.cmake,
# this build's type and warning setting, and the given cache settings besides.
# It builds TARGET (default: all); TEST names a test of this build that runs the
# sub-build's own tests, which fails if it has none.
include(ExternalProject)
function(hinded_sub_build name toolchain)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "TARGET;TEST" "")
  set(build)
  if(arg_TARGET)
    set(build BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target ${arg_TARGET})
  endif()
  ExternalProject_Add(${name}
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${PROJECT_BINARY_DIR}/${name}
    CMAKE_ARGS
      --toolchain ${PROJECT_SOURCE_DIR}/cmake/${toolchain}.cmake
      -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
      -DCMAKE_COMPILE_WARNING_AS_ERROR=${CMAKE_COMPILE_WARNING_AS_ERROR}
      ${arg_UNPARSED_ARGUMENTS}
    ${build}
    BUILD_ALWAYS ON
    INSTALL_COMMAND "")
  if(arg_TEST)
    add_test(NAME ${arg_TEST}
      COMMAND bash ${PROJECT_SOURCE_DIR}/tests/nested_suite.sh ${CMAKE_CTEST_COMMAND} ${PROJECT_BINARY_DIR}/${name})
    set_tests_properties(${arg_TEST} PROPERTIES SKIP_RETURN_CODE 77)
  endif()
endfunction()
