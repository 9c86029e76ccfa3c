#!/usr/bin/env bash
# The real window under Xvfb: player 1 moves the pawn from row 6, column 4 to
# row 4, column 4 with real mouse clicks, and the window must show both
# squares as the game's own screen has them.
# Usage: window_test.sh CHESS REPLAY WINDOW_CHECK DATA_DIR
set -euo pipefail
chess=$1 replay=$2 check=$3 data=$4
work=$(mktemp -d)
trap 'kill "${game:-}" 2>/dev/null || true; rm -rf "$work"' EXIT

# What the squares must show, from headless runs of the same moves.
printf 'shot start\n' > "$work/start"
printf 'left 6 4\nright 4 4\nshot expected\n' > "$work/moved"
"$replay" --data "$data" --shot-dir "$work" "$work/start" > /dev/null
"$replay" --data "$data" --shot-dir "$work" "$work/moved" > /dev/null

cd "$data"
"$chess" > "$work/chess.out" 2>&1 &
game=$!
# The newest window of the game (the window may be made anew when its
# renderer is set up).
find_window() { xdotool search --name '^Chess$' 2>/dev/null | tail -1 || true; }
window=""
for _ in $(seq 100); do
  window=$(find_window)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "no window"; cat "$work/chess.out"; exit 1; }

# Waits until the window shows the squares as the screenshot has them.
shows() {  # screenshot, squares...
  local shot=$1; shift
  for _ in $(seq 100); do
    if xwd -id "$window" -silent > "$work/window.xwd" 2>/dev/null; then
      "$check" "$work/window.xwd" "$shot" "$@" > /dev/null 2>&1 && return 0
    else
      window=$(find_window)
    fi
    sleep 0.1
  done
  "$check" "$work/window.xwd" "$shot" "$@"
}

xdotool mousemove --window "$window" 5 5  # the pointer off the squares
shows "$work/start.png" 0,0 6,4 4,4 7,7  # after the title pause and the board's slide

eval "$(xdotool getwindowgeometry --shell "$window")"
# Window coordinates of screen pixel (x, y) in the 4:3 picture.
pw=$WIDTH ph=$((WIDTH * 3 / 4))
if [ "$ph" -gt "$HEIGHT" ]; then ph=$HEIGHT pw=$((HEIGHT * 4 / 3)); fi
left=$(((WIDTH - pw) / 2)) top=$(((HEIGHT - ph) / 2))
at() { echo $((left + ($1 * pw + pw / 2) / 320)) $((top + ($2 * ph + ph / 2) / 200)); }
click() {  # button, screen x, screen y
  xdotool mousemove --window "$window" $(at $(($2 - 3)) "$3"); sleep 0.1
  xdotool mousemove --window "$window" $(at "$2" "$3"); sleep 0.1
  xdotool mousedown "$1"; sleep 0.1; xdotool mouseup "$1"; sleep 0.2
}
click 1 $((131 + 20 * 4 + 10)) $((20 + 20 * 6 + 10))
click 3 $((131 + 20 * 4 + 10)) $((20 + 20 * 4 + 10))
xdotool mousemove --window "$window" 5 5
shows "$work/expected.png" 6,4 4,4
