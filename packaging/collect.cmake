# Run by cpack after each package: copies it into the release folder.
file(MAKE_DIRECTORY ${CPACK_HINDED_RELEASE_DIR})
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(package MATCHES "\\.(deb|zip)$")
    file(COPY ${package} DESTINATION ${CPACK_HINDED_RELEASE_DIR})
  endif()
endforeach()
