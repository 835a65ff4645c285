#!/usr/bin/env bash
# The ThreadSanitizer stage: the test programs of .ci/tsan-programs.txt built
# with FW_TSAN (optimised a little, as the sanitizer advises) and every case
# run under it, headless and under Xvfb as ./test.sh runs them; the first
# report fails the run. clang builds it, as it builds the other sanitizer
# tree: it compiles these sources faster than g++ and shares the tests'
# precompiled header.
#   .ci/tsan.sh build   configure and build the tree (build-tsan/)
#   .ci/tsan.sh test    run the cases
#   .ci/tsan.sh         both
# One process per suite, as in the other trees (tests/run-alone.txt: the
# suites whose cases still run alone).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${TSAN_JOBS:-$(nproc)}"
mapfile -t lines < <(grep -v -e '^[[:space:]]*#' -e '^[[:space:]]*$' .ci/tsan-programs.txt)
# The emulator itself: the app tests start it as a process of its own.
targets=(emulator)
labels=""
skipped=""
for line in "${lines[@]}"; do
  if [[ "$line" == -* ]]; then
    skipped+="${skipped:+:}${line#-}"
    continue
  fi
  if [[ "$line" == +* ]]; then
    targets+=("${line#+}")
    continue
  fi
  [[ -d "tests/$line" ]] || continue  # a package not landed yet
  targets+=("test_$line")
  labels+="${labels:+|}$line"
done

build() {
  local extra
  read -r -a extra <<<"${FW_CMAKE_ARGS:-}"
  cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g" \
    "-DCMAKE_C_FLAGS_DEBUG=-O1 -g" -DFW_TSAN=ON -DFW_BENCH=OFF "${extra[@]}" >/dev/null
  cmake --build build-tsan -j "$jobs" --target "${targets[@]}"
}

run_tests() {
  export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
  export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:${TSAN_OPTIONS:-}"
  # Cases left out run in no suite's process (cmake/TestSuites.cmake).
  export FW_TEST_LEAVE_OUT="$skipped"
  local test_jobs
  test_jobs="${TSAN_JOBS:-$(bash scripts/test-jobs.sh)}"
  cd build-tsan
  xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure -j "$test_jobs" -L "^(${labels})\$"
}

case "${1:-all}" in
  build) build ;;
  test) run_tests ;;
  all) build && run_tests ;;
  *) echo "usage: $0 [build|test]" >&2; exit 2 ;;
esac
