#!/usr/bin/env bash
# Builds the optimised emulator and starts it with the bundled demo configuration.
#   ./run.sh [MODEL] [emulator arguments...]
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/ensure-deps.sh
# The plain Release configuration, compiled as CI's Release tree compiles it
# (the same flags and batches, so the compiler cache serves either); only the
# programs a start needs are built.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DFW_TESTS=OFF -DFW_BENCH=OFF >/dev/null
cmake --build build --target emulator N2kHub
exec bash scripts/start-emulator.sh build "$@"
