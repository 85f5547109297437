# The Windows zip, hinded-VERSION-win32.zip: the stripped, static hinded.exe,
# with README.txt for its user, LICENSE.txt and NOTICES.txt, in CR LF for
# Notepad, in one folder, made in the build tree by the target packages.
# zip.cmake writes the archive; debian/rules builds it on amd64.

configure_file(README.txt.in README.txt @ONLY NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
# The notices of the libraries that the static link puts into hinded.exe; the
# link map shows which they are.
include(notices.cmake)
hinded_notices(${CMAKE_CURRENT_BINARY_DIR}/NOTICES.txt)
set(link_map ${CMAKE_CURRENT_BINARY_DIR}/hinded.map)
target_link_options(hinded PRIVATE LINKER:-Map=${link_map})
install(TARGETS hinded RUNTIME DESTINATION .)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.txt ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt
  ${CMAKE_CURRENT_BINARY_DIR}/NOTICES.txt DESTINATION .)
# The linker's PE time stamp; strip writes SOURCE_DATE_EPOCH in its place.
target_link_options(hinded PRIVATE LINKER:--no-insert-timestamp)
set(CPACK_STRIP_FILES ON)

# CPack's own ZIP generator stores the builder's uid, gid and local times;
# zip.cmake makes the archive with Info-ZIP instead.
set(CPACK_GENERATOR External)
set(CPACK_EXTERNAL_ENABLE_STAGING ON)
set(CPACK_EXTERNAL_PACKAGE_SCRIPT ${CMAKE_CURRENT_SOURCE_DIR}/zip.cmake)
set(CPACK_PACKAGE_NAME hinded)
set(CPACK_PACKAGE_VENDOR ${HINDED_AUTHORS})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${PROJECT_DESCRIPTION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR})
set(CPACK_PACKAGE_FILE_NAME hinded-${PROJECT_VERSION}-win32)
set(CPACK_PACKAGING_INSTALL_PREFIX /${CPACK_PACKAGE_FILE_NAME})
set(CPACK_HINDED_SOURCE_DATE_EPOCH ${HINDED_EPOCH})
include(CPack)
# cpack runs with the time stamp in its environment, where strip takes it
# from, and under a fixed umask, which gives the staged files their modes.
find_program(HINDED_SH sh REQUIRED)
add_custom_target(packages
  COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${HINDED_EPOCH}
          ${HINDED_SH} -c "umask 022 && exec \"$0\" \"$@\"" ${CMAKE_CPACK_COMMAND} --config ${PROJECT_BINARY_DIR}/CPackConfig.cmake
  DEPENDS hinded WORKING_DIRECTORY ${PROJECT_BINARY_DIR} VERBATIM)
