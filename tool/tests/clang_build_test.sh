#!/bin/sh
# Builds the count with Clang, warnings as errors, and runs
# clang_build.cpp's checks: the walk's builds for AVX2 and AVX-512 must
# stay within what both compilers take. Skipped (77) without clang++.
# Usage: clang_build_test.sh SOURCE_ROOT WORK_DIR
root=$1
work=$2
if ! command -v clang++ >/dev/null 2>&1; then
    echo "clang_build_test.sh: no clang++ here; the Clang build of the count is untested"
    exit 77
fi
mkdir -p "$work"
set -e
clang++ -std=c++20 -O2 -Wall -Wextra -Wpedantic -Werror -pthread -I "$root" -o "$work/clang_count" \
    "$root/tool/tests/clang_build.cpp" "$root/tool/analysis/stability.cpp" "$root/tool/analysis/stability_space.cpp" \
    "$root/tool/analysis/stability_blocks.cpp" \
    "$root/tool/analysis/first_place.cpp" "$root/tool/analysis/first_place_tables.cpp" \
    "$root/tool/analysis/first_place_try.cpp" "$root/model/tables.cpp" "$root/model/scoring.cpp"
"$work/clang_count"
