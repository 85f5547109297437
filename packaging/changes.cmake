# Run by the packages target, as the records are written: runs GENCHANGES, the
# dpkg-genchanges command, with the commit that SOURCES are at in the field
# X-Hinded-Commit, and "+changes" after it where the tree has changes not
# committed; "unknown" outside git. GIT is the git program, if there is one.
set(commit unknown)
if(GIT)
  execute_process(COMMAND ${GIT} rev-parse HEAD
    WORKING_DIRECTORY ${SOURCES}
    OUTPUT_VARIABLE head OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
  if(NOT failed)
    set(commit ${head})
    execute_process(COMMAND ${GIT} diff --quiet HEAD --
      WORKING_DIRECTORY ${SOURCES} RESULT_VARIABLE changed ERROR_QUIET)
    if(changed)
      string(APPEND commit "+changes")
    endif()
  endif()
endif()
execute_process(COMMAND ${GENCHANGES} -DX-Hinded-Commit=${commit} COMMAND_ERROR_IS_FATAL ANY)
