#!/usr/bin/env bash
# Runs a command under an X server of its own: Xvfb picks a free display and
# tells its number (-displayfd), so tests started at the same time never pick
# the same one. Usage: with_display.sh COMMAND [ARGUMENT...]
set -uo pipefail
scratch=$(mktemp -d)
xvfb=""
finish() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$scratch"
}
trap finish EXIT
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3> "$scratch/display" \
  > "$scratch/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 600); do
  if grep -q '^[0-9][0-9]*$' "$scratch/display" 2>/dev/null && [ "$(wc -l < "$scratch/display")" -ge 1 ]; then
    break
  fi
  if ! kill -0 "$xvfb" 2>/dev/null; then
    echo "Xvfb did not start:"; cat "$scratch/xvfb.log"; exit 1
  fi
  sleep 0.1
done
number=$(head -1 "$scratch/display")
if [ -z "$number" ]; then
  echo "Xvfb gave no display in a minute"; cat "$scratch/xvfb.log"; exit 1
fi
export DISPLAY=":$number"
unset WAYLAND_DISPLAY
"$@"
