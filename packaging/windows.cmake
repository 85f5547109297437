# The Windows zip, hinded-VERSION-win32.zip: the stripped, static hinded.exe,
# with README.txt for its user, LICENSE.txt and NOTICES.txt, in CR LF for
# Notepad, in one folder. zip.cmake writes the archive.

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
set(CPACK_PACKAGE_FILE_NAME ${zip_name})
set(CPACK_PACKAGING_INSTALL_PREFIX /${zip_name})
set(CPACK_HINDED_SOURCE_DATE_EPOCH ${HINDED_EPOCH})
include(CPack)
add_custom_target(packages COMMAND ${CMAKE_COMMAND} -E env ${cpack_environment} ${cpack} DEPENDS hinded WORKING_DIRECTORY ${PROJECT_BINARY_DIR} VERBATIM)

if(BUILD_TESTING)
  include(${tests}/skip_reasons.cmake)
  find_program(HINDED_WINESERVER wineserver REQUIRED)
  set(zip ${HINDED_RELEASE_DIR}/${zip_name}.zip)
  add_test(NAME zip_package
    COMMAND ${CMAKE_COMMAND} -E env ${HINDED_WINE_ENV}
            bash ${tests}/zip_package.sh ${zip} ${PROJECT_VERSION}
                 ${HINDED_PEFILE_PYTHON} ${HINDED_WINE} ${HINDED_WINESERVER} ${PROJECT_SOURCE_DIR}/LICENSE)
  add_test(NAME notices COMMAND bash ${tests}/notices.sh ${link_map} ${zip} ${PROJECT_BINARY_DIR})
  add_test(NAME notices_texts COMMAND ${HINDED_PEFILE_PYTHON} ${tests}/notices_texts.py ${zip})
endif()
