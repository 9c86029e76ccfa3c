#!/usr/bin/env bash
# A game left in progress comes back: three moves made with real clicks in
# the window, the program ended, and the next start must show, after the
# title, the same 64 squares with the same player to move. One case a run:
#   kill      the program killed with SIGKILL
#   close     the window's close button (under a window manager)
#   given-up  Esc and N: the next start is a new game
# Usage: resume_test.sh CASE CHESS REPLAY WINDOW_CHECK DATA_DIR
set -euo pipefail
case=$1 chess=$2 replay=$3 check=$4 data=$5
work=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] && cp -r "$work" "$KEEP"; clean_up "${game:-}" "${manager:-}"' EXIT
export XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state XDG_DATA_HOME=$work/share
source "$(dirname "$0")/window_lib.sh"
if [ "$case" = close ]; then
  openbox > /dev/null 2>&1 &
  manager=$!
  sleep 1
fi

# 1. e4 d5 2. exd5 as the headless game plays it: the squares, and player 2
# to move (the status panel is among the pixels compared).
printf 'shot start\n' > "$work/start"
printf 'left 6 4\nright 4 4\nleft 1 3\nright 3 3\nleft 4 4\nright 3 3\nshot expected\n' > "$work/moves"
"$replay" --data "$data" --shot-dir "$work" "$work/start" > /dev/null
"$replay" --data "$data" --shot-dir "$work" "$work/moves" > "$work/expected.json"
grep -q '"currentPlayer": "2"' "$work/expected.json" || { cat "$work/expected.json"; exit 1; }
cd /

start_game() {  # options...
  "$chess" "$@" >> "$work/chess.out" 2>&1 &
  game=$!
  wait_for_window
}

start_game
xdotool mousemove --window "$window" 5 5
shows "$work/start.png" 0,0 6,4 4,4 7,7
eval "$(xdotool getwindowgeometry --shell "$window")"
pw=$WIDTH ph=$((WIDTH * 3 / 4))
if [ "$ph" -gt "$HEIGHT" ]; then ph=$HEIGHT pw=$((HEIGHT * 4 / 3)); fi
left=$(((WIDTH - pw) / 2)) top=$(((HEIGHT - ph) / 2))
at() { echo $((left + ($1 * pw + pw / 2) / 320)) $((top + ($2 * ph + ph / 2) / 200)); }
click() {  # button, row, column
  local x=$((131 + 20 * $3 + 10)) y=$((20 + 20 * $2 + 10))
  xdotool mousemove --window "$window" $(at $((x - 3)) "$y"); sleep 0.1
  xdotool mousemove --window "$window" $(at "$x" "$y"); sleep 0.1
  xdotool mousedown "$1"; sleep 0.1; xdotool mouseup "$1"; sleep 0.2
}
click 1 6 4; click 3 4 4
click 1 1 3; click 3 3 3
click 1 4 4; click 3 3 3
xdotool mousemove --window "$window" 5 5
every=()
for r in 0 1 2 3 4 5 6 7; do for c in 0 1 2 3 4 5 6 7; do every+=("$r,$c"); done; done
shows "$work/expected.png" "${every[@]}"

ended() {  # waits up to ten seconds for the game to end
  for _ in $(seq 100); do kill -0 "$game" 2>/dev/null || break; sleep 0.1; done
  ! kill -0 "$game" 2>/dev/null || { echo "the game did not end"; exit 1; }
  wait "$game" 2>/dev/null || true
  game=""
}

case $case in
kill)
  kill -9 "$game"
  ended
  ;;
close)
  wmctrl -c Chess
  ended
  ;;
given-up)
  xdotool mousemove --window "$window" 10 10; sleep 0.2
  xdotool mousemove --window "$window" 5 5 key Escape; sleep 0.5
  xdotool mousemove --window "$window" 10 10; sleep 0.2
  xdotool mousemove --window "$window" 5 5 key n
  ended
  ;;
esac

# Waits until the window shows the squares, the pointer moved off the board
# now and then: while the game is brought back the window takes no input, so
# the pointer the window draws is where the player left it only once it is live.
comes_back_to() {  # screenshot
  for _ in $(seq 30); do
    xdotool mousemove --window "$window" 10 10; sleep 0.1
    xdotool mousemove --window "$window" 5 5; sleep 0.2
    xwd -id "$window" -silent > "$work/window.xwd" 2>/dev/null &&
      "$check" "$work/window.xwd" "$1" "${every[@]}" > /dev/null 2>&1 && return 0
  done
  "$check" "$work/window.xwd" "$1" "${every[@]}"
}

# The next start: the title, then the game as it stood (or a new one).
start_game
if [ "$case" = given-up ]; then
  comes_back_to "$work/start.png"
else
  comes_back_to "$work/expected.png"
  # It goes on from there: player 2 answers 2... Nf6, as in a game never left.
  printf 'left 6 4\nright 4 4\nleft 1 3\nright 3 3\nleft 4 4\nright 3 3\nleft 0 6\nright 2 5\nshot next\n' > "$work/next"
  "$replay" --data "$data" --shot-dir "$work" "$work/next" > /dev/null
  eval "$(xdotool getwindowgeometry --shell "$window")"
  click 1 0 6; click 3 2 5
  xdotool mousemove --window "$window" 5 5
  shows "$work/next.png" "${every[@]}"
fi
grep -v 'no sound device' "$work/chess.out" | grep -v '^Mouse found' && { echo "unexpected messages"; exit 1; }
exit 0
