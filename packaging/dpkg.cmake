# What dpkg knows of the files that the release is made with.

# installed_packages(VAR FILE...): the installed packages that hold the files,
# as dpkg names them ("g++-12", "libc6:arm64"), each once, sorted: for a
# symbolic link, the link's and its target's. A file is asked for by its own
# path, then, where dpkg knows it under another one (/bin for /usr/bin), by its
# last two path components; a file that no package holds fails the configure,
# and is named. dpkg reads its whole file list for each query, so each round
# asks for every file at once.
function(dpkg_search packages_var missing_var)
  execute_process(COMMAND dpkg-query -S ${ARGN} OUTPUT_VARIABLE found ERROR_VARIABLE errors)
  string(REGEX MATCHALL "(^|\n)[^ \n]+: /" owners "${found}")
  string(REGEX REPLACE "(^|\n)([^ \n]+): /" "\\2" owners "${owners}")
  string(REPLACE ", " ";" owners "${owners}")
  string(REGEX MATCHALL "no path found matching pattern [^\n]+" missing "${errors}")
  string(REPLACE "no path found matching pattern " "" missing "${missing}")
  set(${packages_var} ${owners} PARENT_SCOPE)
  set(${missing_var} ${missing} PARENT_SCOPE)
endfunction()

# The pattern that finds PATH where dpkg knows it under another directory.
function(fallback_pattern var path)
  get_filename_component(name ${path} NAME)
  get_filename_component(dir ${path} DIRECTORY)
  get_filename_component(dir ${dir} NAME)
  set(${var} */${dir}/${name} PARENT_SCOPE)
endfunction()

function(installed_packages var)
  # Each file as it is named, with its ".." taken out, and as what it links to.
  set(queries)
  foreach(file IN LISTS ARGN)
    get_filename_component(path ${file} ABSOLUTE)
    file(REAL_PATH ${file} real)
    list(APPEND queries ${path} ${real})
  endforeach()
  list(REMOVE_DUPLICATES queries)
  dpkg_search(packages missing ${queries})

  # Only a file that dpkg knows under neither name is looked for elsewhere.
  set(unfound)
  set(patterns)
  foreach(file IN LISTS ARGN)
    get_filename_component(path ${file} ABSOLUTE)
    file(REAL_PATH ${file} real)
    if(path IN_LIST missing AND real IN_LIST missing)
      list(APPEND unfound ${file})
      fallback_pattern(by_path ${path})
      fallback_pattern(by_real ${real})
      list(APPEND patterns ${by_path} ${by_real})
    endif()
  endforeach()
  if(patterns)
    list(REMOVE_DUPLICATES patterns)
    dpkg_search(more still_missing ${patterns})
    list(APPEND packages ${more})
  endif()
  foreach(file IN LISTS unfound)
    get_filename_component(path ${file} ABSOLUTE)
    file(REAL_PATH ${file} real)
    fallback_pattern(by_path ${path})
    fallback_pattern(by_real ${real})
    if(by_path IN_LIST still_missing AND by_real IN_LIST still_missing)
      message(FATAL_ERROR "No Debian package holds ${file}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES packages)
  list(SORT packages)
  set(${var} ${packages} PARENT_SCOPE)
endfunction()
