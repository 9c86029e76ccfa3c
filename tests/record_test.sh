#!/usr/bin/env bash
# chess --record under Xvfb: three moves made with real clicks in the window,
# the program killed, and the recording replayed headless must end in the
# board the window showed, square for square.
# Usage: record_test.sh CHESS REPLAY WINDOW_CHECK DATA_DIR
set -euo pipefail
chess=$1 replay=$2 check=$3 data=$4
work=$(mktemp -d)
trap 'clean_up "${game:-}"' EXIT
export XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state XDG_DATA_HOME=$work/share
source "$(dirname "$0")/window_lib.sh"

# 1. e4 d5 2. exd5, as the headless game plays it.
printf 'shot start\n' > "$work/start"
printf 'left 6 4\nright 4 4\nleft 1 3\nright 3 3\nleft 4 4\nright 3 3\nshot expected\n' > "$work/moves"
"$replay" --data "$data" --shot-dir "$work" "$work/start" > /dev/null
"$replay" --data "$data" --shot-dir "$work" "$work/moves" > "$work/expected.json"

cd "$data"
"$chess" --record "$work/session.txt" > "$work/chess.out" 2>&1 &
game=$!
wait_for_window

xdotool mousemove --window "$window" 5 5
shows "$work/start.png" 0,0 6,4 4,4 7,7

measure_picture
play_three_moves
shows "$work/expected.png" 6,4 4,4 1,3 3,3

# Cut short: the recording must still be a whole script.
kill -9 "$game"
wait "$game" 2>/dev/null || true
game=""
grep -q '^at [0-9.]* buttons 2$' "$work/session.txt" || { echo "no right press recorded"; cat "$work/session.txt"; exit 1; }

{ cat "$work/session.txt"; echo "shot replayed"; } > "$work/replay.txt"
"$replay" --data "$data" --shot-dir "$work" "$work/replay.txt" > "$work/replayed.json"
board() { sed -n '/"board"/,/\]$/p' "$1"; }
if [ "$(board "$work/replayed.json")" != "$(board "$work/expected.json")" ]; then
  echo "the replayed recording ends in another board:"; board "$work/replayed.json"; cat "$work/session.txt"; exit 1
fi
squares=()
for r in 0 1 2 3 4 5 6 7; do for c in 0 1 2 3 4 5 6 7; do squares+=("$r,$c"); done; done
"$check" "$work/window.xwd" "$work/replayed.png" "${squares[@]}"
