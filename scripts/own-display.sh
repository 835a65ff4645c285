#!/usr/bin/env bash
# Runs a command on an X display of its own: a fresh Xvfb server, whose number
# the server picks itself (-displayfd), so that any number of these run side
# by side without racing for a number; the server ends with the command.
# Without Xvfb the command runs on the display it was given.
#   scripts/own-display.sh COMMAND [ARGUMENTS...]
set -uo pipefail
if ! command -v Xvfb >/dev/null 2>&1; then
  exec "$@"
fi
folder="$(mktemp -d)"
mkfifo "$folder/number"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$folder/number" >"$folder/xvfb.log" 2>&1 &
server=$!
number=""
read -r -t 30 number <"$folder/number"
if [[ -z "$number" ]]; then
  echo "own-display: Xvfb did not start:" >&2
  cat "$folder/xvfb.log" >&2
  kill "$server" 2>/dev/null
  rm -rf "$folder"
  exit 1
fi
DISPLAY=":$number" "$@"
status=$?
# A server that takes the signal while it is still busy may miss it and
# wait for clients for ever: it is asked once, then ended.
kill "$server" 2>/dev/null
for _ in $(seq 50); do
  kill -0 "$server" 2>/dev/null || break
  sleep 0.1
done
kill -KILL "$server" 2>/dev/null
wait "$server" 2>/dev/null
rm -rf "$folder"
exit "$status"
