# cmake -DDSC=FILE -DOUT=DIR -DMACHINE=ARCH -DCOMMIT=FILE [-DTRACE=FILE] -P binary_package.cmake
# The Debian package for MACHINE, built as Debian builds it from the release's
# source package: unpacked by dpkg-source -x into OUT, then built there by
# dpkg-buildpackage -b, with -a for another machine than this one. The
# records name the commit that COMMIT holds, which source_package.cmake wrote.
# sbuild would unpack and build it too, but in a chroot of its own making; the
# release is built with what this machine has, which its records name, and
# its tests read the build tree, so the two steps are run here.
# With TRACE, dpkg-buildpackage runs under strace, which writes to TRACE each
# program that the build ran and each file that it opened or created, with
# the path that the kernel opened, each file that it renamed into place and
# each change of a process's folder, by which a relative name is found, and
# each process that it started and its end, so that a trace with a process
# left out is seen: what the records must name, and what of the build tree
# the build made itself (build_trace.sh). strace changes no byte of the
# build; TRACE is no file of the release.
# The build's temporary files go to OUT/tmp, made empty here, not to the
# machine's /tmp, where a file left by another could be read as the build's
# own; no byte of the packages depends on where they are.
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT}/tmp)
# The packager's own dpkg settings ($XDG_CONFIG_HOME/dpkg/buildpackage.conf
# and buildflags.conf, or ~/.config's) would change the packages' bytes;
# dpkg has no option to read none, so it is pointed at an empty folder.
file(MAKE_DIRECTORY ${OUT}/no-settings)
execute_process(COMMAND dpkg-source -x ${DSC} ${OUT}/source COMMAND_ERROR_IS_FATAL ANY)
file(READ ${COMMIT} commit)
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE native OUTPUT_STRIP_TRAILING_WHITESPACE)
set(host)
if(NOT MACHINE STREQUAL native)
  set(host -a ${MACHINE})
endif()
set(tracer)
if(TRACE)
  set(tracer strace -f --seccomp-bpf -q -z -y -e signal=none
             -e trace=execve,execveat,open,openat,openat2,creat,rename,renameat,renameat2,chdir,fchdir,clone,clone3,fork,vfork
             -o ${TRACE})
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env TMPDIR=${OUT}/tmp XDG_CONFIG_HOME=${OUT}/no-settings ${tracer} dpkg-buildpackage -b ${host} --no-sign --changes-option=-DX-Hinded-Commit=${commit}
  WORKING_DIRECTORY ${OUT}/source COMMAND_ERROR_IS_FATAL ANY)
