# CLI11 and nlohmann-json are header-only. For a cross build (mingw-w64,
# emscripten) their Debian headers are used from a folder holding only
# them, so that the cross compiler never sees the rest of the build
# machine's /usr/include.
set(THIRD_PARTY_INCLUDE ${CMAKE_BINARY_DIR}/third_party/include)
file(MAKE_DIRECTORY ${THIRD_PARTY_INCLUDE})
foreach(header_dir CLI nlohmann)
  if(NOT EXISTS ${THIRD_PARTY_INCLUDE}/${header_dir})
    if(NOT EXISTS /usr/include/${header_dir})
      message(FATAL_ERROR "/usr/include/${header_dir} is missing: install libcli11-dev and nlohmann-json3-dev")
    endif()
    file(CREATE_LINK /usr/include/${header_dir} ${THIRD_PARTY_INCLUDE}/${header_dir} SYMBOLIC)
  endif()
endforeach()
add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 SYSTEM INTERFACE ${THIRD_PARTY_INCLUDE})
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${THIRD_PARTY_INCLUDE})
