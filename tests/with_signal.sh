#!/usr/bin/env bash
# Runs a command beside a signalling server of its own (web/signal.js on a
# free port, named to the command in CHESS_SIGNAL_PORT), stopped after it.
#   with_signal.sh NODE_MODULES COMMAND [ARG...]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
export NODE_PATH=${1:?usage: with_signal.sh NODE_MODULES COMMAND [ARG...]}
shift
out=$(mktemp -d)
trap 'kill "$signal" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$out"' EXIT
node "$top/web/signal.js" 0 127.0.0.1 > "$out/signal" 2>&1 &
signal=$!
for _ in $(seq 300); do
  port=$(sed -n -E 's|.*ws://127\.0\.0\.1:([0-9]+)/.*|\1|p' "$out/signal")
  [ -n "$port" ] && break
  kill -0 "$signal" 2>/dev/null || { cat "$out/signal" >&2; exit 1; }
  sleep 0.1
done
[ -n "$port" ] || { echo "with_signal.sh: the signalling server did not start" >&2; exit 1; }
export CHESS_SIGNAL_PORT=$port
status=0
"$@" || status=$?
exit "$status"
