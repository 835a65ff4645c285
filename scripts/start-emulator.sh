#!/usr/bin/env bash
# Starts a built emulator with the bundled demo configuration.
#   scripts/start-emulator.sh BUILD_DIR [MODEL] [arguments...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$1"; shift
cd "$root/data/demo"
exec "$root/$build/bin/emulator" "$@"
