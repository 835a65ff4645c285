#!/usr/bin/env bash
# Builds every fuzz target in the sanitizer tree (build-test/, clang, see
# scripts/configure-test-tree.sh) and runs each on its seed corpus, as many
# at once as there are cores. Undefined behaviour halts a target like a crash.
#   fuzz/run.sh [seconds per target, default 10]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-10}"
jobs="$(nproc)"
cd "$root"
bash scripts/configure-test-tree.sh
# One program holds every target; bin/fuzz_<name> links to it.
cmake --build build-test -j "$jobs" --target fuzz_all
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:${UBSAN_OPTIONS:-}"

# One target: its corpus, a scratch folder for the inputs it adds, its log
# shown only when it fails; a failing input is kept in build-test/fuzz-findings/.
fuzz_one() {
  local bin="$1" seconds="$2" name corpus work
  name="${bin##*/fuzz_}"
  # Absolute paths: a target may change its working folder (TranslationFuzz
  # does), and the corpus is read after its first input has run.
  corpus="$PWD/fuzz/corpus/$name"
  mkdir -p "$corpus" build-test/fuzz-findings
  work="$(mktemp -d)"
  if "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$PWD/build-test/fuzz-findings/$name-" "$work" "$corpus" >"$work.log" 2>&1; then
    echo "fuzz $name for ${seconds}s: ok"
    rm -rf "$work" "$work.log"
    return 0
  fi
  echo "fuzz $name for ${seconds}s: FAILED"
  tail -60 "$work.log"
  rm -rf "$work" "$work.log"
  return 1
}
export -f fuzz_one
shopt -s nullglob
bins=()
for bin in build-test/bin/fuzz_*; do
  [[ "$bin" == */fuzz_all ]] || bins+=("$bin")
done
printf '%s\0' "${bins[@]}" | xargs -0 -r -n1 -P "$jobs" bash -c 'fuzz_one "$0" '"$seconds"
