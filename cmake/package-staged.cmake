# CPack runs this on the staged tree, before it builds the .deb: the
# programs are stripped as dh_strip does it (symbols, and the compiler's
# notes too), the manuals and the changelog are compressed with gzip -9n
# (no name and no time stamp inside, so the same sources give the same
# package), and the changelog's latest entry must name the version being
# packaged.

file(STRINGS ${CPACK_SIFTSORT_CHANGELOG} top LIMIT_COUNT 1)
string(REGEX MATCH "^[a-z0-9.+-]+ \\(([^)]+)\\)" match "${top}")
if(NOT CMAKE_MATCH_1 STREQUAL CPACK_PACKAGE_VERSION)
  message(FATAL_ERROR "packaging/changelog begins with version '${CMAKE_MATCH_1}', but the project is "
                      "version ${CPACK_PACKAGE_VERSION}: add an entry for ${CPACK_PACKAGE_VERSION} at its top")
endif()

# A native package (its version has no Debian revision) keeps its
# changelog as changelog.gz.
set(root ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
file(GLOB pages ${root}/${CPACK_SIFTSORT_MAN_DIR}/*.1)
foreach(file ${pages} ${root}/${CPACK_SIFTSORT_DOC_DIR}/changelog)
  execute_process(COMMAND gzip -9nf ${file} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip -9n ${file} failed")
  endif()
endforeach()

file(GLOB programs ${root}/${CPACK_SIFTSORT_BIN_DIR}/*)
foreach(program ${programs})
  execute_process(COMMAND ${CPACK_SIFTSORT_STRIP} --remove-section=.comment --remove-section=.note
                          --strip-unneeded ${program} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "strip ${program} failed")
  endif()
endforeach()
