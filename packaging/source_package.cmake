# cmake -DSOURCES=DIR -DOUT=DIR -DVERSION=X.Y.Z -DMAINTAINER=... [-DUNCOMMITTED=ON]
#       -P source_package.cmake
# The release's source package, made by dpkg-buildpackage -S in OUT from the
# files that git tracks in SOURCES, as they stand: hinded_VERSION.dsc,
# hinded_VERSION.tar.xz and their records. git decides what the release is
# and which commit it is, and no Debian tool asks git, so this script does:
# it writes the commit, for the records of every package, into OUT/commit.
# A tree with changes not committed makes no release unless UNCOMMITTED is
# set, and then it is recorded as COMMIT+changes; a tree that git cannot read
# makes none. MAINTAINER, where it is not debian/control's, is put into the
# source package's control file and changelog, as a packager would write it.
execute_process(COMMAND git rev-parse HEAD WORKING_DIRECTORY ${SOURCES}
  OUTPUT_VARIABLE commit ERROR_VARIABLE said RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE)
if(failed)
  message(FATAL_ERROR "The release names the commit that it is made from, and git cannot read ${SOURCES}:\n${said}")
endif()
# A shallow clone has no history before its first commit, which git shows
# as adding every file: the commit that wrote the changelog entry, and what
# came after it, cannot be told.
execute_process(COMMAND git rev-parse --is-shallow-repository WORKING_DIRECTORY ${SOURCES}
  OUTPUT_VARIABLE shallow OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
if(shallow STREQUAL "true")
  message(FATAL_ERROR "${SOURCES} is a shallow clone, and a release is the commit that wrote its changelog entry, "
    "which a shallow history cannot tell: fetch the history (git fetch --unshallow)")
endif()
execute_process(COMMAND git status --porcelain --untracked-files=no WORKING_DIRECTORY ${SOURCES}
  OUTPUT_VARIABLE changed COMMAND_ERROR_IS_FATAL ANY)
if(changed AND NOT UNCOMMITTED)
  message(FATAL_ERROR "${SOURCES} has changes not committed, and a release says which commit it is:\n${changed}"
    "Commit them, or make the release with them with -DHINDED_UNCOMMITTED=ON, and the records say ${commit}+changes")
endif()

# A version is one set of bytes: the source package that the top changelog
# entry's commit makes. Where a shipped file was committed after it, the
# release needs an entry of its own; changes not committed are the above's.
execute_process(COMMAND git status --porcelain -- debian/changelog WORKING_DIRECTORY ${SOURCES}
  OUTPUT_VARIABLE entry_changed COMMAND_ERROR_IS_FATAL ANY)
if(NOT entry_changed)
  execute_process(COMMAND git log -1 --format=%H -- debian/changelog WORKING_DIRECTORY ${SOURCES}
    OUTPUT_VARIABLE entry_commit OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND git diff --stat ${entry_commit} HEAD -- WORKING_DIRECTORY ${SOURCES}
    OUTPUT_VARIABLE since COMMAND_ERROR_IS_FATAL ANY)
  if(since)
    message(FATAL_ERROR "The sources are not those of the commit that wrote the changelog entry of ${VERSION}, "
      "${entry_commit}, and a version is one set of bytes: write a new entry in debian/changelog "
      "(dch -v NEW-VERSION) and commit it last. Changed since:\n${since}")
  endif()
endif()
if(changed)
  string(APPEND commit "+changes")
endif()

# The tracked files, named as git has them: git's list ends each name with a
# NUL, which CMake cannot hold, so tr makes it a newline and a newline within
# a name \001. A name with a newline, or with ";", which splits CMake's
# lists, cannot be carried here, and a submodule is not files of this tree:
# each is refused before anything is made.
string(ASCII 1 newline_in_name)
execute_process(COMMAND git ls-files --stage -z WORKING_DIRECTORY ${SOURCES}
  COMMAND tr "\\n\\0" "\\001\\n" OUTPUT_VARIABLE tracked COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCH "[^\n]*;[^\n]*" named "${tracked}")
if(named)
  string(REGEX REPLACE "^[^\t]*\t" "" named "${named}")
  message(FATAL_ERROR "The tracked file '${named}' has ';' in its name, which the release's CMake cannot carry: rename it")
endif()
string(REGEX MATCHALL "[^\n]+" tracked "${tracked}")
foreach(entry IN LISTS tracked)
  string(REGEX REPLACE "^[^\t]*\t" "" named "${entry}")
  string(REPLACE "${newline_in_name}" "\\n" shown "${named}")
  if(named MATCHES "${newline_in_name}")
    message(FATAL_ERROR "The tracked file '${shown}' has a newline in its name, which the release's CMake cannot carry: rename it")
  elseif(entry MATCHES "^160000 ")
    message(FATAL_ERROR "'${named}' is a submodule, whose files are another repository's, not this one's: "
      "the release is made of this repository's files alone")
  endif()
endforeach()
execute_process(COMMAND git ls-files --deleted -z WORKING_DIRECTORY ${SOURCES}
  COMMAND tr "\\n\\0" "\\001\\n" OUTPUT_VARIABLE deleted COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "[^\n]+" deleted "${deleted}")

# The tracked files as they stand, with the modes that git records and the
# release's time, so that the archive is the same whoever makes it.
set(stage ${OUT}/hinded-${VERSION})
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${stage})
set(paths)
foreach(entry IN LISTS tracked)
  if(NOT entry MATCHES "^([0-7]+) [0-9a-f]+ [0-9]+\t(.+)$")
    continue()
  endif()
  set(mode ${CMAKE_MATCH_1})
  set(path ${CMAKE_MATCH_2})
  # A tracked file deleted and not committed is a change: the release with
  # changes is the tree as it stands, without it.
  list(FIND deleted "${path}" gone)
  if(gone GREATER -1)
    continue()
  endif()
  cmake_path(GET path PARENT_PATH directory)
  file(MAKE_DIRECTORY ${stage}/${directory})
  file(COPY_FILE ${SOURCES}/${path} ${stage}/${path})
  if(mode STREQUAL "100755")
    file(CHMOD ${stage}/${path} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  else()
    file(CHMOD ${stage}/${path} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  endif()
  list(APPEND paths ${path})
endforeach()
file(GLOB_RECURSE directories LIST_DIRECTORIES true ${stage}/*)
foreach(directory IN ITEMS ${stage} ${directories})
  if(IS_DIRECTORY ${directory})
    file(CHMOD ${directory} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()
endforeach()

execute_process(COMMAND dpkg-parsechangelog -l ${stage}/debian/changelog -S Maintainer
  OUTPUT_VARIABLE maintainer OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
if(NOT MAINTAINER STREQUAL maintainer)
  foreach(file control changelog)
    file(READ ${stage}/debian/${file} text)
    string(REPLACE "Maintainer: ${maintainer}\n" "Maintainer: ${MAINTAINER}\n" text "${text}")
    string(REPLACE " -- ${maintainer}  " " -- ${MAINTAINER}  " text "${text}")
    file(WRITE ${stage}/debian/${file} "${text}")
  endforeach()
endif()
execute_process(COMMAND touch -h -d @$ENV{SOURCE_DATE_EPOCH} ${stage} ${directories} ${paths}
  WORKING_DIRECTORY ${stage} COMMAND_ERROR_IS_FATAL ANY)

file(WRITE ${OUT}/commit ${commit})
# dpkg-buildpackage takes options from the packager's own
# $XDG_CONFIG_HOME/dpkg/buildpackage.conf (or ~/.config's), which would make
# another archive or .dsc of the same commit; dpkg has no option to read
# none, so it is pointed at an empty folder. The xz that it runs takes
# options from XZ_DEFAULTS and XZ_OPT, which would write other streams (a
# check of another kind), so neither reaches it.
file(MAKE_DIRECTORY ${OUT}/no-settings)
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=XZ_DEFAULTS --unset=XZ_OPT XDG_CONFIG_HOME=${OUT}/no-settings
                        dpkg-buildpackage -S --no-sign --changes-option=-DX-Hinded-Commit=${commit}
  WORKING_DIRECTORY ${stage} COMMAND_ERROR_IS_FATAL ANY)
