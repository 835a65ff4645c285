#!/usr/bin/env bash
# Builds make_fonts.cpp against the system FreeType and writes the chart
# core's font tables with the record of what made them. Run by hand.
set -euo pipefail
root="$(cd "$(dirname "$0")/../../.." && pwd)"
work="$(mktemp -d "$root/.make_fonts.XXXXXX")"
trap 'rm -rf "$work"' EXIT
g++ -std=c++20 -O1 -o "$work/make_fonts" "$root/tools/orvane/fonts/make_fonts.cpp" $(pkg-config --cflags --libs freetype2)
"$work/make_fonts" "$root/src/chartlib/core/generated/NavFontData.cpp" \
  "$root/src/chartlib/core/generated/NavFontData.fonts" "$@"
