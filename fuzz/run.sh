#!/usr/bin/env bash
# Builds every fuzz target with clang and runs each on its seed corpus.
#   fuzz/run.sh [seconds per target, default 10]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-10}"
cd "$root"
cmake -S . -B fuzz/build -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DFW_FUZZ=ON -DFW_TESTS=OFF -DFW_BENCH=OFF -DFW_WERROR=OFF >/dev/null
targets=$(cmake --build fuzz/build --target help | sed -n 's/^\(fuzz_[A-Za-z0-9_]*\):.*/\1/p')
cmake --build fuzz/build -j "$(nproc)" --target $targets
shopt -s nullglob
for bin in fuzz/build/bin/fuzz_*; do
  name="${bin##*/fuzz_}"
  corpus="fuzz/corpus/$name"
  mkdir -p "$corpus"
  work="$(mktemp -d)"
  echo "fuzz $name for ${seconds}s"
  "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 "$work" "$corpus" >"$work/log" 2>&1 || { tail -40 "$work/log"; exit 1; }
  rm -rf "$work"
done
