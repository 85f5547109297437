# Run by cpack after each package: copies it into the release folder.
file(MAKE_DIRECTORY ${CPACK_HINDED_RELEASE_DIR})
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(package MATCHES "\\.(deb|zip)$")
    file(COPY ${package} DESTINATION ${CPACK_HINDED_RELEASE_DIR})
  else()
    # The External generator that makes the zip also writes its description of
    # the package, a .json, and cpack reports it beside the zip.
    get_filename_component(name ${package} NAME)
    message(STATUS "${name}, which cpack reports below, is CPack's description of the package, not part of the release")
  endif()
endforeach()
