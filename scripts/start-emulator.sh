#!/usr/bin/env bash
# Starts a built emulator with the bundled demo configuration.
#   scripts/start-emulator.sh BUILD_DIR [MODEL] [arguments...]
# The executable's own file name selects the emulated model, so the binary is
# started through a link named after the model (BUILD_DIR/bin/<MODEL>). MODEL
# is any name that starts with a prefix of the model table, ignoring case
# ("Velto-5x-ZQM", "KappilORSKET Stretch"); without one the full-featured
# Quillonex7 (sonar, chart, GPS and imaging) is started.
#
# NMEA 2000: unless EMU_N2K_TCP names a bus program already, the unit joins
# the bus of tools/N2kHub on 127.0.0.1:8084, started here first when nothing
# listens there (the unit connects once, at start-up) and stopped when the
# emulator ends. Its candump log is BUILD_DIR/n2k-hub.log.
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
listening() { (exec 3<>/dev/tcp/127.0.0.1/8084) 2>/dev/null; }

hub_pid=""
if [[ -z "${EMU_N2K_TCP:-}" ]]; then
  export EMU_N2K_TCP="127.0.0.1:8084"
  if ! listening && [[ -x "$bin/N2kHub" ]]; then
    hub_log="$root/$build/n2k-hub.log"
    "$bin/N2kHub" --port 8084 --log "$hub_log" </dev/null >/dev/null 2>>"$root/$build/n2k-hub.err" &
    hub_pid=$!
    trap 'kill "$hub_pid" 2>/dev/null' EXIT
    for _ in $(seq 50); do listening && break; sleep 0.1; done
    echo "NMEA 2000 bus program on 127.0.0.1:8084; its log: $hub_log" >&2
  fi
fi

# The unit's font faces are links to Debian's font files in the demo folder;
# without them every text falls back to the stroke font. A tree that was
# never set up by run.sh has none yet.
bash "$root/scripts/install-fonts.sh" >/dev/null 2>&1 ||
  echo "start-emulator: some font faces are missing (scripts/install-fonts.sh); text falls back as far as it must" >&2

cd "$root/data/demo"
if [[ -z "$hub_pid" ]]; then
  exec "$link" "$@"
fi
status=0
"$link" "$@" || status=$?
exit "$status"
