#!/usr/bin/env bash
# Builds the sanitizer tree and runs every test (headless; X11 tests under Xvfb).
#   ./test.sh [ctest arguments...]
# The same tree holds the fuzz targets (scripts/configure-test-tree.sh).
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/ensure-deps.sh
jobs="$(nproc)"
bash scripts/configure-test-tree.sh
cmake --build build-test -j "$jobs"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
# Stack frames are checked after return too: a pointer kept into a dead
# frame (a palette, a buffer) fails where it is read.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
test_jobs="$(bash scripts/test-jobs.sh)"
cd build-test
# More cases at a time than cores: most of a screenshot case's time is the
# unit's own waits (docs/ci.md).
xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure -j "$test_jobs" "$@"
