#!/usr/bin/env bash
# Formats the C++ sources with the root .clang-format.
#   scripts/format.sh          formats every source in place
#   scripts/format.sh --check  changes nothing; fails naming the files that differ
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files -- 'src/*.h' 'src/*.cpp' 'tests/*.h' 'tests/*.cpp' 'bench/*.h' 'bench/*.cpp' \
                                     'fuzz/*.h' 'fuzz/*.cpp' 'tools/*.h' 'tools/*.cpp')
if [[ "${1:-}" == "--check" ]]; then
  mapfile -t bad < <(printf '%s\0' "${files[@]}" |
    xargs -0 -n 40 -P "$(nproc)" clang-format --dry-run 2>&1 | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: warning:.*/\1/p' | sort -u)
  if ((${#bad[@]})); then
    printf 'not formatted: %s\n' "${bad[@]}"
    echo "format check: ${#bad[@]} file(s) differ; run scripts/format.sh"
    exit 1
  fi
  echo "format check: ${#files[@]} files formatted"
else
  clang-format -i "${files[@]}"
fi
