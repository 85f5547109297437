# cmake -DFOLDER=DIR -DFILES=NAME;... -P sums.cmake: writes DIR/SHA256SUMS for
# the release's files, in the form that `sha256sum -c` reads. A file that is not
# there fails the release, and is named.
list(SORT FILES)
set(sums "")
foreach(name IN LISTS FILES)
  if(NOT EXISTS ${FOLDER}/${name})
    message(FATAL_ERROR "The release lacks ${name}: it is not in ${FOLDER}")
  endif()
  file(SHA256 ${FOLDER}/${name} sum)
  string(APPEND sums "${sum}  ${name}\n")
endforeach()
file(WRITE ${FOLDER}/SHA256SUMS "${sums}")
