#!/usr/bin/env bash
# Builds the optimised emulator and starts it with the bundled demo configuration.
#   ./run.sh [MODEL] [emulator arguments...]
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/ensure-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFW_TESTS=OFF -DFW_BENCH=OFF -DFW_WERROR=OFF >/dev/null
cmake --build build --target emulator N2kHub
exec bash scripts/start-emulator.sh build "$@"
