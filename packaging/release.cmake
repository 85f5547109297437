# Run by cpack after each package: copies it into the release folder and writes
# SHA256SUMS anew for this version's packages there, in the form that
# `sha256sum -c` reads.
file(MAKE_DIRECTORY ${CPACK_HINDED_RELEASE_DIR})
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(package MATCHES "\\.(deb|zip)$")
    file(COPY ${package} DESTINATION ${CPACK_HINDED_RELEASE_DIR})
  endif()
endforeach()

file(GLOB packages RELATIVE ${CPACK_HINDED_RELEASE_DIR}
  ${CPACK_HINDED_RELEASE_DIR}/hinded_${CPACK_PACKAGE_VERSION}_*.deb
  ${CPACK_HINDED_RELEASE_DIR}/hinded-${CPACK_PACKAGE_VERSION}-*.zip)
list(SORT packages)
set(sums "")
foreach(package IN LISTS packages)
  file(SHA256 ${CPACK_HINDED_RELEASE_DIR}/${package} sum)
  string(APPEND sums "${sum}  ${package}\n")
endforeach()
file(WRITE ${CPACK_HINDED_RELEASE_DIR}/SHA256SUMS "${sums}")
