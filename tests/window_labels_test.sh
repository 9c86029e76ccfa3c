#!/usr/bin/env bash
# chess --coordinates under Xvfb, in a window of exactly 4:3: the labels are
# drawn in the margin the picture leaves beside it, and every square of the
# board is still as the game's own screen has it; drawn by the processor,
# then through OpenGL at the next start, which remembers them.
# Usage: window_labels_test.sh CHESS REPLAY WINDOW_CHECK DATA_DIR
set -euo pipefail
chess=$1 replay=$2 check=$3 data=$4
work=$(mktemp -d)
trap 'clean_up "${game:-}"' EXIT
export XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state XDG_DATA_HOME=$work/share
source "$(dirname "$0")/window_lib.sh"
headless_start "$replay" "$data"
# window-check as the margin's labels ask: shows() runs $check.
printf '#!/bin/sh\nexec "%s" --labels "$@"\n' "$check" > "$work/check-labels"
chmod +x "$work/check-labels"
check=$work/check-labels

squares=()
for row in 0 1 2 3 4 5 6 7; do
  for col in 0 1 2 3 4 5 6 7; do squares+=("$row,$col"); done
done
for run in "--coordinates --renderer software" "--renderer gpu"; do
  cd "$data"
  # shellcheck disable=SC2086  # the run's options, split
  "$chess" --scale 3 $run > "$work/chess.out" 2>&1 &
  game=$!
  wait_for_window
  xdotool mousemove --window "$window" 5 5  # the pointer off the squares
  shows "$work/start.png" "${squares[@]}" labels
  echo "$run: the board and its labels are drawn"
  kill "$game"; wait "$game" 2>/dev/null || true
  game=""
done
