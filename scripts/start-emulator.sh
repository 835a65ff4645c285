#!/usr/bin/env bash
# Starts a built emulator with the bundled demo configuration.
#   scripts/start-emulator.sh BUILD_DIR [MODEL] [arguments...]
# The executable's own file name selects the emulated model, so the binary is
# started through a link named after the model (BUILD_DIR/bin/<MODEL>). MODEL
# is any name that starts with a prefix of the model table, ignoring case
# ("Velto-5x-ZQM", "KappilORSKET Stretch"); without one the full-featured
# Quillonex7 (sonar, chart, GPS and imaging) is started.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$1"; shift
default_model="Quillonex7"
bin="$root/$build/bin"

is_model() {
  local name="${1,,}" prefix
  [[ -n "$1" && "$1" != -* && "$1" != */* && "$1" != .* ]] || return 1
  # The model table in the source is the one list of names.
  while IFS= read -r prefix; do
    [[ "$name" == "${prefix,,}"* ]] && return 0
  done < <(grep -o 'Row("[^"]*"' "$root/src/device/ModelTable.cpp" | sed 's/^Row("//; s/"$//')
  return 1
}

model="$default_model"
if [[ $# -gt 0 ]] && is_model "$1"; then
  model="$1"; shift
fi

link="$bin/$model"
if [[ ! -L "$link" || "$(readlink "$link")" != "emulator" ]]; then
  rm -f -- "$link"
  ln -s emulator "$link"
fi
cd "$root/data/demo"
exec "$link" "$@"
