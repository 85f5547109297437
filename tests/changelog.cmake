# cmake -DCHANGELOG=FILE -DVERSION=X.Y.Z -P changelog.cmake: the changelog's top
# entry is the version that the project is at, so that a new version does not
# ship with the last one's notes.
# The first line as the changelog has it: file(STRINGS) would escape the ";"
# after the suite.
file(READ ${CHANGELOG} top)
string(REGEX REPLACE "\n.*" "" top "${top}")
if(NOT top MATCHES "^hinded \\(([^)]+)\\) ")
  message(FATAL_ERROR "${CHANGELOG}: the first line is no changelog entry: ${top}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
  message(FATAL_ERROR "${CHANGELOG}: the top entry is ${CMAKE_MATCH_1}, the project is at ${VERSION}: write its entry")
endif()
message(STATUS "${CHANGELOG}: the top entry is ${VERSION}")
