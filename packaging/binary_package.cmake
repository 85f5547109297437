# cmake -DDSC=FILE -DOUT=DIR -DMACHINE=ARCH -DCOMMIT=FILE -P binary_package.cmake
# The Debian package for MACHINE, built as Debian builds it from the release's
# source package: unpacked by dpkg-source -x into OUT, then built there by
# dpkg-buildpackage -b, with -a for another machine than this one. The
# records name the commit that COMMIT holds, which source_package.cmake wrote.
# sbuild would unpack and build it too, but in a chroot of its own making; the
# release is built with what this machine has, which its records name, and
# its tests read the build tree, so the two steps are run here.
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
execute_process(COMMAND dpkg-source -x ${DSC} ${OUT}/source COMMAND_ERROR_IS_FATAL ANY)
file(READ ${COMMIT} commit)
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE native OUTPUT_STRIP_TRAILING_WHITESPACE)
set(host)
if(NOT MACHINE STREQUAL native)
  set(host -a ${MACHINE})
endif()
execute_process(COMMAND dpkg-buildpackage -b ${host} --no-sign --changes-option=-DX-Hinded-Commit=${commit}
  WORKING_DIRECTORY ${OUT}/source COMMAND_ERROR_IS_FATAL ANY)
