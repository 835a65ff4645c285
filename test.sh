#!/usr/bin/env bash
# Builds the sanitizer tree and runs every test (headless; X11 tests under Xvfb).
#   ./test.sh [ctest arguments...]
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/ensure-deps.sh
jobs="$(nproc)"
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DFW_SANITIZE=ON >/dev/null
cmake --build build-test -j "$jobs"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
cd build-test
xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure -j "$jobs" "$@"
