# Run by cpack, as the External generator's script: makes the zip from the staged
# files with Info-ZIP, so that the same files always give the same bytes. Each
# entry keeps only its name, its mode and its time, which is SOURCE_DATE_EPOCH,
# written as DOS time in UTC; the entries stand in the order of their names.
set(stage ${CPACK_TEMPORARY_DIRECTORY})
set(zip ${CPACK_TOPLEVEL_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}.zip)

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${stage} ${stage}/*)
list(SORT files)
find_program(touch touch REQUIRED)
find_program(zip_program zip REQUIRED)
execute_process(COMMAND ${touch} -d @${CPACK_HINDED_SOURCE_DATE_EPOCH} ${files}
  WORKING_DIRECTORY ${stage} COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE ${zip})
execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${zip_program} -X -D -9 -q ${zip} ${files}
  WORKING_DIRECTORY ${stage} COMMAND_ERROR_IS_FATAL ANY)
set(CPACK_EXTERNAL_BUILT_PACKAGES ${zip})
