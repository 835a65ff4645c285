#!/usr/bin/env bash
# Configures build-test/, the one sanitizer tree: clang with AddressSanitizer
# and UndefinedBehaviorSanitizer (halting on the first report), every object
# carrying libFuzzer's coverage, so that it builds both the tests (./test.sh)
# and the fuzz targets (fuzz/run.sh). No benchmarks: they are measured in the
# optimised tree. FW_CMAKE_ARGS adds settings of a developer's own
# (-DFW_UNITY=OFF: each source compiled alone); CI sets none.
set -euo pipefail
cd "$(dirname "$0")/.."
read -r -a extra <<<"${FW_CMAKE_ARGS:-}"
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DFW_SANITIZE=ON -DFW_FUZZ=ON -DFW_BENCH=OFF "${extra[@]}" >/dev/null
