# hinded_windows_build([-DVAR=VALUE...]): the same sources built for 32-bit
# Windows with MinGW-w64, in windows/ beside this build, as the ExternalProject
# target `windows`, with this build's type and warning setting and the given
# cache settings besides.
include(ExternalProject)
function(hinded_windows_build)
  ExternalProject_Add(windows
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${PROJECT_BINARY_DIR}/windows
    CMAKE_ARGS
      --toolchain ${PROJECT_SOURCE_DIR}/cmake/i686-w64-mingw32.cmake
      -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
      -DCMAKE_COMPILE_WARNING_AS_ERROR=${CMAKE_COMPILE_WARNING_AS_ERROR}
      ${ARGN}
    BUILD_ALWAYS ON
    INSTALL_COMMAND "")
endfunction()
