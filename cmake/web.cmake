# The browser build, included by the top CMakeLists.txt under emcmake:
# the program as one page (web/), and with BUILD_TESTING the unit tests
# for Node on the in-memory file system.
set(FILES_SOURCE platform/files.cpp)
set(FILE_CALLS_SOURCE platform/file_calls.cpp)

include(${CMAKE_CURRENT_LIST_DIR}/header_only.cmake)

# Node 20 has a fetch of its own, which the generated loader mistakes for
# a browser's.
find_program(NODE_PROGRAM node REQUIRED)
set(WEB_NODE ${NODE_PROGRAM} --no-experimental-fetch)

if(BUILD_TESTING)
  # The tests end flows by throwing (the memory backend's exits).
  add_compile_options(-sDISABLE_EXCEPTION_CATCHING=0)
  add_link_options(-sDISABLE_EXCEPTION_CATCHING=0 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${WEB_NODE})
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  include(${CMAKE_CURRENT_LIST_DIR}/googletest_source.cmake)
endif()

# The tool's commands for the page (tool/cli/page_calls.cpp): a module of
# its own, loaded in Web Workers after the first frame, with a file system
# in memory for the files it reads.
function(web_tool_module target source)
  add_executable(${target} ${source})
  # The walk's vectors as WebAssembly's 128-bit SIMD, which every browser
  # that runs the page has.
  target_compile_options(siftsort_tool_lib PRIVATE -msimd128 -Oz)
  # The counts for speed, the rest of the tool for size.
  set_source_files_properties(${CMAKE_SOURCE_DIR}/tool/analysis/stability.cpp TARGET_DIRECTORY siftsort_tool_lib
    PROPERTIES COMPILE_OPTIONS -O3)
  target_compile_options(${target} PRIVATE -msimd128 -Oz)
  target_link_options(${target} PRIVATE -Oz)
  target_link_libraries(${target} PRIVATE siftsort_tool_lib platform_file_calls CLI11::CLI11)
  set(calls rank why sensitivity stability space_share space_report report export import group group_report output output_size
    errors detail)
  list(TRANSFORM calls PREPEND _page_tool_)
  list(JOIN calls "," exported)
  target_link_options(${target} PRIVATE
    -sMODULARIZE=1 -sEXPORT_NAME=SiftSortTool -sENVIRONMENT=worker -sFORCE_FILESYSTEM=1 -sALLOW_MEMORY_GROWTH=1
    -sTOTAL_STACK=1048576 -sINITIAL_MEMORY=4194304 -sEXPORTED_RUNTIME_METHODS=FS,UTF8ToString,ccall,HEAPU8 -sINCOMING_MODULE_JS_API=instantiateWasm,print,printErr
    -sEXPORTED_FUNCTIONS=${exported})
endfunction()

# The page: siftsort.js and siftsort.wasm from the link, then one
# self-contained siftsort.html (the .wasm and the font inlined) and a
# folder for a static host.
function(web_page_targets)
  if(BUILD_TESTING)
    # The runtime takes -fno-exceptions anywhere for no exceptions at all.
    foreach(target platform_text platform_files platform_common platform_terminal)
      get_target_property(options ${target} COMPILE_OPTIONS)
      list(REMOVE_ITEM options -fno-exceptions)
      set_target_properties(${target} PROPERTIES COMPILE_OPTIONS "${options}")
    endforeach()
  else()
    target_compile_options(siftsort_core PRIVATE -fno-exceptions)
    set_target_properties(platform_memory PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
  add_subdirectory(${CMAKE_SOURCE_DIR}/tool ${CMAKE_BINARY_DIR}/tool)
  target_link_options(siftsort PRIVATE
    -sASYNCIFY -sASYNCIFY_IMPORTS=page_wait_for_key -sMODULARIZE=1 -sEXPORT_NAME=SiftSort -sENVIRONMENT=web
    -sFORCE_FILESYSTEM=1 -sEXPORTED_RUNTIME_METHODS=FS,ENV,HEAPU8,UTF8ToString -sINCOMING_MODULE_JS_API=arguments,preRun,print,printErr,wasmBinary,ENV,noInitialRun,locateFile,instantiateWasm
    -sEXPORTED_FUNCTIONS=_main,_web_page_rescue,_web_page_cp437,_web_page_stand_in,_web_page_tables_at_rest,_web_page_name_at_rest)
  set(FONT /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf)
  set(PAGE_SOURCES ${CMAKE_SOURCE_DIR}/web/page.html ${CMAKE_SOURCE_DIR}/web/page.css
    ${CMAKE_SOURCE_DIR}/web/page.js ${CMAKE_SOURCE_DIR}/web/access.js ${CMAKE_SOURCE_DIR}/web/page_store.js
    ${CMAKE_SOURCE_DIR}/web/service_worker.js ${CMAKE_SOURCE_DIR}/web/panel.js ${CMAKE_SOURCE_DIR}/web/tool_worker.js
    ${CMAKE_SOURCE_DIR}/web/build_page.py
    ${CMAKE_SOURCE_DIR}/packaging/copyright ${CMAKE_SOURCE_DIR}/platform/cp437.cpp)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/siftsort.html ${CMAKE_BINARY_DIR}/site/index.html
      ${CMAKE_BINARY_DIR}/siftsort-tool.js
    COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/web/build_page.py --font ${FONT}
      --js $<TARGET_FILE:siftsort> --tool-js $<TARGET_FILE:siftsort_tool_page> --version ${PROJECT_VERSION} --out ${CMAKE_BINARY_DIR}
    DEPENDS siftsort siftsort_tool_page ${PAGE_SOURCES} ${FONT}
    COMMENT "Assembling the page")
  add_custom_target(web_page ALL DEPENDS ${CMAKE_BINARY_DIR}/siftsort.html)
endfunction()
