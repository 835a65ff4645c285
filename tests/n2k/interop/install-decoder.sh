#!/usr/bin/env bash
# Installs the pinned NMEA 2000 decoder the interoperability test reads the
# bus program's log with (npm @canboat/canboatjs, whose analyzerjs reads
# candump lines) into a folder of the build tree, outside git.
#   tests/n2k/interop/install-decoder.sh FOLDER
# Without node and npm, or without the registry, it says so and leaves the
# test to skip.
set -u
folder="${1:?usage: install-decoder.sh FOLDER}"
version="3.20.0"
installed="$folder/node_modules/@canboat/canboatjs/package.json"
if [[ -f "$installed" ]] && grep -q "\"version\": \"$version\"" "$installed"; then
  echo "decoder @canboat/canboatjs $version already in $folder"
  exit 0
fi
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  echo "node or npm is missing: the decoder test will be skipped"
  exit 0
fi
mkdir -p "$folder"
# No install scripts: the decoder needs none of the native parts.
if ! timeout 600 npm install --prefix "$folder" --no-audit --no-fund --ignore-scripts --no-save \
    "@canboat/canboatjs@$version"; then
  echo "the decoder could not be installed: the decoder test will be skipped"
fi
exit 0
