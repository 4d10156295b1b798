# The data file fuzz target. SIFTSORT_FUZZ builds it for libFuzzer (clang,
# see scripts/fuzz.sh); every build also gets a replay program that runs
# the target on the seed corpus as an ordinary test.
file(GLOB FUZZ_SEEDS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/*)

add_executable(load_fuzz_replay fuzz/load_fuzz.cpp)
target_compile_definitions(load_fuzz_replay PRIVATE SIFTSORT_FUZZ_REPLAY)
target_link_libraries(load_fuzz_replay PRIVATE siftsort_core platform_memory platform_file_calls)
add_test(NAME load_fuzz_seeds COMMAND load_fuzz_replay ${FUZZ_SEEDS})
set_tests_properties(load_fuzz_seeds PROPERTIES TIMEOUT 60)

option(SIFTSORT_FUZZ "Build the libFuzzer target for data files (clang only)" OFF)
if(SIFTSORT_FUZZ)
  add_executable(load_fuzz fuzz/load_fuzz.cpp)
  target_link_libraries(load_fuzz PRIVATE siftsort_core platform_memory platform_file_calls)
  target_compile_options(load_fuzz PRIVATE -fsanitize=fuzzer)
  target_link_options(load_fuzz PRIVATE -fsanitize=fuzzer)
endif()
