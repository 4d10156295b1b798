# Installing and packaging: the documents and the shell completion that go
# next to the programs, and the Debian package that CPack makes from these
# same install rules (`make package`).

# Directories made by the install rules are 0755 whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(FILES README.md packaging/copyright packaging/changelog
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES completion/siftsort-tool.bash
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
  RENAME siftsort-tool)

set(SIFTSORT_MAINTAINER "Sift & Sort Team <siftsort@example.org>"
  CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME siftsort)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
set(CPACK_PACKAGE_CONTACT "${SIFTSORT_MAINTAINER}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SIFTSORT_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "keyboard-driven decision aid for the terminal")
# The extended description; CPack indents it and marks the empty line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Sift & Sort helps you choose between alternatives. You name what matters
(up to ten criteria, each with a signed priority from -9 to +9), list the
alternatives (up to twenty objects) and rate every object on every
criterion from \"Very low\" to \"Very high\". The objects are kept in
ranking order by the sum of their ratings times the priorities.

siftsort is a full-screen program for an 80 x 25 terminal, in colour or
monochrome. siftsort-tool prints the whole ranking of a saved data file,
explains each score, tests how robust the ranking is, and converts data
sets to and from CSV.")

# Strips the programs and compresses the manuals and the changelog in the
# package, as Debian wants them; `make install` leaves them as they are.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/package-staged.cmake)
set(CPACK_SIFTSORT_CHANGELOG ${CMAKE_SOURCE_DIR}/packaging/changelog)
set(CPACK_SIFTSORT_DOC_DIR ${CMAKE_INSTALL_DOCDIR})
set(CPACK_SIFTSORT_MAN_DIR ${CMAKE_INSTALL_MANDIR}/man1)
set(CPACK_SIFTSORT_BIN_DIR ${CMAKE_INSTALL_BINDIR})
set(CPACK_SIFTSORT_STRIP ${CMAKE_STRIP})

include(CPack)
