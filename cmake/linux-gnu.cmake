# GNU/Linux on another machine, with Debian's cross compiler for the target
# whose GNU triplet HINDED_TRIPLET names (aarch64-linux-gnu, arm-linux-gnueabihf,
# i686-linux-gnu, s390x-linux-gnu, ...); the tests run under qemu-user.
if(NOT HINDED_TRIPLET)
  message(FATAL_ERROR "Set HINDED_TRIPLET to the target's GNU triplet, such as -DHINDED_TRIPLET=aarch64-linux-gnu")
endif()
# The checks that CMake compiles read this file again, and need the triplet too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES HINDED_TRIPLET)

string(REGEX REPLACE "-.*" "" processor ${HINDED_TRIPLET})
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${processor})
set(CMAKE_CXX_COMPILER ${HINDED_TRIPLET}-g++)

# The target's own libraries and headers, where Debian's *-cross packages put them.
set(CMAKE_FIND_ROOT_PATH /usr/${HINDED_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The tests run the programs under qemu-user; -L gives a dynamic program the
# target's loader and libraries.
include(${CMAKE_CURRENT_LIST_DIR}/qemu.cmake)
hinded_qemu(qemu ${HINDED_TRIPLET})
find_program(HINDED_QEMU ${qemu})
if(HINDED_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${HINDED_QEMU} -L /usr/${HINDED_TRIPLET})
elseif(BUILD_TESTING)
  message(FATAL_ERROR "${qemu} is missing, which runs the tests of what is built here: "
    "install Debian's qemu-user (sudo apt-get install qemu-user), or configure with -DBUILD_TESTING=OFF")
endif()
