# The Windows parts of the build, included by the top CMakeLists.txt when
# cross-compiling with cmake/mingw-w64.cmake.

# One static .exe per program: it needs no DLL but the system's own.
# A release build is stripped as well.
add_link_options(-static $<$<CONFIG:Release>:-s>)
set(FILES_SOURCE platform/files_windows.cpp)
set(FILE_CALLS_SOURCE platform/file_calls_windows.cpp)

# Both programs run with UTF-8 as their code page, so that a name on the
# command line that is not ASCII (café.ss) arrives as the UTF-8 the file
# layer takes, not in the system's ANSI code page.
# Resource 1 of type 24 is a program's own manifest.
enable_language(RC)
set(WINDOWS_MANIFEST ${CMAKE_BINARY_DIR}/utf8_manifest.rc)
file(WRITE ${WINDOWS_MANIFEST} "1 24 \"${CMAKE_CURRENT_LIST_DIR}/utf8.manifest\"\n")

include(${CMAKE_CURRENT_LIST_DIR}/header_only.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/googletest_source.cmake)

# The end-to-end tests run the .exe through this launcher.
set(SIFTSORT_LAUNCH "${CMAKE_SOURCE_DIR}/cmake/wine-run.sh ${CMAKE_BINARY_DIR}/wineprefix")
