#!/usr/bin/env bash
# Builds the optimised emulator and starts it with the bundled demo configuration.
#   ./run.sh [MODEL] [emulator arguments...]
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/ensure-deps.sh
# Release's optimisation, the one the benchmarks measure (-O2 makes the
# screen's colour conversion and the keyed blits two or three times slower),
# with debug information kept for debuggers and crash reports.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release "-DCMAKE_C_FLAGS_RELEASE=-O3 -DNDEBUG -g" \
  "-DCMAKE_CXX_FLAGS_RELEASE=-O3 -DNDEBUG -g" -DFW_TESTS=OFF -DFW_BENCH=OFF -DFW_WERROR=OFF >/dev/null
cmake --build build --target emulator N2kHub
exec bash scripts/start-emulator.sh build "$@"
