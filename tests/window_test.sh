#!/usr/bin/env bash
# The real window under Xvfb: player 1 moves the pawn from row 6, column 4 to
# row 4, column 4 with real mouse clicks, and the window must show both
# squares as the game's own screen has them.
# Usage: window_test.sh CHESS REPLAY WINDOW_CHECK DATA_DIR
set -euo pipefail
chess=$1 replay=$2 check=$3 data=$4
work=$(mktemp -d)
trap 'clean_up "${game:-}"' EXIT
export XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state XDG_DATA_HOME=$work/share
source "$(dirname "$0")/window_lib.sh"

# What the squares must show, from headless runs of the same moves.
printf 'shot start\n' > "$work/start"
printf 'left 6 4\nright 4 4\nshot expected\n' > "$work/moved"
"$replay" --data "$data" --shot-dir "$work" "$work/start" > /dev/null
"$replay" --data "$data" --shot-dir "$work" "$work/moved" > /dev/null

cd "$data"
"$chess" > "$work/chess.out" 2>&1 &
game=$!
wait_for_window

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
