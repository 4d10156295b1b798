# googletest from the sources Debian installs, built by the toolchain of a
# cross build (Windows, the browser), which cannot use the host's library.
set(GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "googletest sources")
if(NOT EXISTS ${GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "${GOOGLETEST_SOURCE} is missing: install googletest")
endif()
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
target_compile_options(gtest PRIVATE -w)
target_compile_options(gtest_main PRIVATE -w)
