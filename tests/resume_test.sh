#!/usr/bin/env bash
# A game left in progress comes back: three moves made with real clicks in
# the window, the program ended, and the next start must show, after the
# title, the same 64 squares with the same player to move. One case a run:
#   kill      the program killed with SIGKILL (a second one started meanwhile
#             plays without the journal)
#   close     the window's close button (under a window manager)
#   full      the journal runs out of disk after 1. e4 (prlimit --fsize, set
#             a few bytes past the journal's length then, so that the next
#             line is cut whatever the lines before it hold): the game says
#             so once and plays on; the next start brings back what was kept
#   given-up  Esc and N: the game is in the archive, where pgn-extract and
#             chess-replay --pgn read it, and the next start is a new game
#   checkpoint  SIGTERM; the newest checkpoint damaged and a journal line
#             before both checkpoints damaged too: the damaged checkpoint is
#             said once and passed over, and the game comes back from the one
#             before it, the damaged line never read
# Usage: resume_test.sh CASE CHESS REPLAY WINDOW_CHECK DATA_DIR
set -euo pipefail
case=$1 chess=$2 replay=$3 check=$4 data=$5
work=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] && cp -r "$work" "$KEEP"; clean_up "${game:-}" "${manager:-}"' EXIT
export XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state XDG_DATA_HOME=$work/share
source "$(dirname "$0")/window_lib.sh"
if [ "$case" = close ]; then
  start_manager
fi

# 1. e4 d5 2. exd5 as the headless game plays it: the squares, and player 2
# to move (the status panel is among the pixels compared).
printf 'shot start\n' > "$work/start"
printf 'left 6 4\nright 4 4\nleft 1 3\nright 3 3\nleft 4 4\nright 3 3\nshot expected\n' > "$work/moves"
"$replay" --data "$data" --shot-dir "$work" "$work/start" > /dev/null
"$replay" --data "$data" --shot-dir "$work" "$work/moves" > "$work/expected.json"
grep -q '"currentPlayer": "2"' "$work/expected.json" || { cat "$work/expected.json"; exit 1; }
cd /
board() { sed -n '/"board"/,/\]$/p' "$1"; }

start_game() {  # options...
  "$chess" "$@" >> "$work/chess.out" 2>&1 &
  game=$!
  wait_for_window
}

# Waits up to ten seconds for a PGN file in the archive holding the moves.
archived_game() {  # moves as pgn-extract writes them, "1. e4 d5 2. exd5 *"
  local file
  for _ in $(seq 100); do
    for file in "$work"/share/chess/games/*.pgn; do
      [ -f "$file" ] || continue
      PATH=$PATH:/usr/games pgn-extract -s -Wsan "$file" 2>/dev/null | grep -qF "$1" && return 0
    done
    sleep 0.1
  done
  echo "no game '$1' in the archive:"; ls -la "$work"/share/chess/games "$work"/state/chess || true
  cat "$work/chess.out"
  return 1
}

if [ "$case" = damaged ]; then
  # 1. e4 e5 and the new-game key, then the three moves, by an older program
  # that kept every game in one journal.
  mkdir -p "$work/state/chess"
  {
    printf '%s\n' '# chess --record, 2026.12.31 10:00:00' 'at 0.000 # start 2026.12.31 10:00:00' \
      'at 0.000 pointer 320 100' 'at 0.000 buttons 0' 'at 0.000 # clock 36000000' \
      'at 2.000 left 6 4' 'at 3.000 right 4 4' 'at 4.000 left 1 4' 'at 5.000 right 3 4' \
      'at 5.500 pointer 20 20' 'at 6.000 key n' 'at 9.0 bogus'
    printf '\001\002\003\004\005\006\007\010\377\376 garbage\n'
    printf '%s\n' 'at 7.000 poinuer 300 50'
    printf 'at 7.100 pointer 3\00000 50\n'
    head -c 5000 /dev/zero | tr '\0' x; echo
    printf '%s\n' 'at 8.000 left 6 4' 'at 9.000 right 4 4' 'at 10.000 left 1 3' \
      'at 11.000 right 3 3' 'at 12.000 left 4 4' 'at 13.000 right 3 3'
    head -c 4096 /dev/zero
  } > "$work/state/chess/journal"
else
  [ "$case" = no-room ] && mkdir -p "$work/share" && echo "not a directory" > "$work/share/chess"
  start_game
fi
# Once the window shows 1. e4 and the journal ends with the move's release,
# the journal may grow by 8 bytes more: the next line (at least "at 0.000 "
# and an event) is cut within itself, wherever the window, the date or the
# program's number put the lines before it.
journal_full_after_first_move() {
  local journal
  shows "$work/one.png" 6,4 0,0 7,7  # away from the pointer, on e4
  for _ in $(seq 100); do
    journal=$(ls "$work"/state/chess/journal-* 2>/dev/null | head -1)
    [ -n "$journal" ] && tail -2 "$journal" | tr '\n' ' ' | grep -q 'buttons 2 at [0-9.]* buttons 0 $' && break
    sleep 0.1
  done
  tail -2 "$journal" | tr '\n' ' ' | grep -q 'buttons 2 at [0-9.]* buttons 0 $' ||
    { echo "the journal does not end with the move:"; cat "$journal"; exit 1; }
  prlimit --pid "$game" --fsize=$(($(stat -c %s "$journal") + 8))
}
if [ "$case" = full ]; then
  printf 'left 6 4\nright 4 4\nshot one\n' > "$work/one"
  "$replay" --data "$data" --shot-dir "$work" "$work/one" > /dev/null
fi

every=()
for r in 0 1 2 3 4 5 6 7; do for c in 0 1 2 3 4 5 6 7; do every+=("$r,$c"); done; done
if [ "$case" != damaged ]; then
  xdotool mousemove --window "$window" 5 5
  shows "$work/start.png" 0,0 6,4 4,4 7,7
  measure_picture
  if [ "$case" = full ]; then
    click 1 6 4; click 3 4 4
    journal_full_after_first_move
    click 1 1 3; click 3 3 3
    click 1 4 4; click 3 3 3
    xdotool mousemove --window "$window" 5 5
  else
    play_three_moves
  fi
  shows "$work/expected.png" "${every[@]}"
fi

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

ended() {  # waits up to ten seconds for the game to end
  for _ in $(seq 100); do kill -0 "$game" 2>/dev/null || break; sleep 0.1; done
  ! kill -0 "$game" 2>/dev/null || { echo "the game did not end"; exit 1; }
  wait "$game" 2>/dev/null || true
  game=""
}

# Esc gives up, N answers "PLAY AGAIN": the program ends.
give_up_and_leave() {
  xdotool mousemove --window "$window" 10 10; sleep 0.2
  xdotool mousemove --window "$window" 5 5 key Escape; sleep 0.5
  xdotool mousemove --window "$window" 10 10; sleep 0.2
  xdotool mousemove --window "$window" 5 5 key n
  ended
}

case $case in
kill)
  kill -9 "$game"
  ended
  # What a start killed while it copied a journal leaves.
  head -c 100000 /dev/zero > "$work/state/chess/.journal-Ab12Cd"
  ;;
finished)
  xdotool mousemove --window "$window" 10 10; sleep 0.2
  xdotool mousemove --window "$window" 5 5 key n
  archived_game '1. e4 d5 2. exd5 *'
  kill -0 "$game" || { echo "the game ended"; exit 1; }
  kill -9 "$game"
  ended
  ;;
new)
  kill -9 "$game"
  ended
  start_game --new
  archived_game '1. e4 d5 2. exd5 *'
  comes_back_to "$work/start.png"
  kill -TERM "$game"
  ended
  # It is not brought back either.
  ;;
second)
  first=$window
  "$chess" >> "$work/second.out" 2>&1 &
  second=$!
  for _ in $(seq 100); do
    window=$(find_window)
    [ -n "$window" ] && [ "$window" != "$first" ] && break
    sleep 0.1
  done
  [ "$window" != "$first" ] || { echo "no second window"; cat "$work/second.out"; exit 1; }
  printf 'left 6 3\nright 4 3\nshot d4\n' > "$work/d4"
  "$replay" --data "$data" --shot-dir "$work" "$work/d4" > /dev/null
  xdotool mousemove --window "$window" 5 5
  shows "$work/start.png" 0,0 6,4 4,4 7,7
  measure_picture
  click 1 6 3; click 3 4 3
  xdotool mousemove --window "$window" 5 5
  shows "$work/d4.png" "${every[@]}"
  kill -9 "$game"
  ended
  kill -9 "$second"; wait "$second" 2>/dev/null || true
  # The next start: the second window's game, played last; the first's game
  # is kept in the archive as it stood.
  start_game
  comes_back_to "$work/d4.png"
  archived_game '1. e4 d5 2. exd5 *'
  kill -TERM "$game"
  ended
  grep -v 'no sound device' "$work/chess.out" "$work/second.out" | grep -v 'Mouse found' &&
    { echo "unexpected messages"; exit 1; }
  exit 0
  ;;
no-room)
  give_up_and_leave
  grep -q 'could not all be kept' "$work/chess.out" || { cat "$work/chess.out"; exit 1; }
  ls "$work"/state/chess/finished-* > /dev/null ||
    { echo "the game's journal is gone:"; ls -la "$work/state/chess"; exit 1; }
  # Room again: the next start keeps it, and begins a new game.
  rm "$work/share/chess"
  : > "$work/chess.out"
  start_game
  archived_game '1. e4 d5 2. exd5 *'
  comes_back_to "$work/start.png"
  for _ in $(seq 100); do ls "$work"/state/chess/finished-* > /dev/null 2>&1 || break; sleep 0.1; done
  ! ls "$work"/state/chess/finished-* 2>/dev/null || { echo "the archived journal stays"; exit 1; }
  kill -TERM "$game"
  ended
  exit 0
  ;;
damaged)
  ;;
close)
  wmctrl -c Chess
  ended
  ;;
checkpoint)
  kill -TERM "$game"
  ended
  journal=$(ls "$work"/state/chess/journal-*)
  kept=$work/state/chess/checkpoints/${journal##*/}
  [ -f "$kept" ] && [ -f "$kept.old" ] || { echo "no checkpoints:"; ls -laR "$work/state"; exit 1; }
  printf 'X' | dd of="$kept" bs=1 seek=5000 conv=notrunc status=none
  # The first click's press: a replay of the whole journal would leave it out.
  sed -i '0,/buttons 1$/s//buttonz 1/' "$journal"
  : > "$work/chess.out"
  ;;
full)
  said=$(grep -c 'the game goes on without its journal' "$work/chess.out" || true)
  [ "$said" -eq 1 ] || { echo "said $said times:"; cat "$work/chess.out"; exit 1; }
  kill -9 "$game"
  ended
  # What was kept comes back, 1. e4: the journal ends in a cut line, left
  # out with one warning.
  start_game
  comes_back_to "$work/one.png"
  grep -q 'is cut short and left out' "$work/chess.out" || { cat "$work/chess.out"; exit 1; }
  exit 0
  ;;
given-up)
  give_up_and_leave
  archived=("$work"/share/chess/games/*.pgn)
  [ "${#archived[@]}" -eq 1 ] && [ -f "${archived[0]}" ] ||
    { echo "not one game in the archive:"; ls -R "$work/share" || true; cat "$work/chess.out"; exit 1; }
  PATH=$PATH:/usr/games pgn-extract -s -Wsan "${archived[0]}" > "$work/extracted.pgn" 2> "$work/extract.err" ||
    { echo "pgn-extract cannot read the archive:"; cat "${archived[0]}" "$work/extract.err"; exit 1; }
  grep -q '^1\. e4 d5 2\. exd5 \*' "$work/extracted.pgn" ||
    { echo "another game in the archive:"; cat "${archived[0]}"; exit 1; }
  grep -q "^\[Date \"$(date +%Y.%m.%d)\"\]" "${archived[0]}" || { cat "${archived[0]}"; exit 1; }
  "$replay" --data "$data" --shot-dir "$work" --pgn "${archived[0]}" > "$work/archived.json"
  [ "$(board "$work/archived.json")" = "$(board "$work/expected.json")" ] ||
    { echo "the archived game replays to another board"; exit 1; }
  ;;
esac

# The next start: the title, then the game as it stood (or a new one).
start_game
if [ "$case" = given-up ] || [ "$case" = finished ] || [ "$case" = new ]; then
  comes_back_to "$work/start.png"
else
  comes_back_to "$work/expected.png"
  # It goes on from there: player 2 answers 2... Nf6, as in a game never left.
  printf 'left 6 4\nright 4 4\nleft 1 3\nright 3 3\nleft 4 4\nright 3 3\nleft 0 6\nright 2 5\nshot next\n' > "$work/next"
  "$replay" --data "$data" --shot-dir "$work" "$work/next" > /dev/null
  measure_picture
  click 1 0 6; click 3 2 5
  xdotool mousemove --window "$window" 5 5
  shows "$work/next.png" "${every[@]}"
fi
if [ "$case" = damaged ]; then
  # The finished game is archived, each damaged line named.
  archived_game '1. e4 e5 *'
  for said in 'bogus' 'poinuer' 'longer than 4096' 'cut short' 'script line 13'; do
    grep -q "$said" "$work/chess.out" || { echo "'$said' not said:"; cat "$work/chess.out"; exit 1; }
  done
  grep -v 'chess: .*/state/chess/journal[^ ]*: ' "$work/chess.out" > "$work/other.out" || true
  cp "$work/other.out" "$work/chess.out"
fi
if [ "$case" = checkpoint ]; then
  said=$(grep -c "checkpoints/journal-[^ ]*: a checkpoint damaged; passed over" "$work/chess.out" || true)
  [ "$said" -eq 1 ] || { echo "said $said times:"; cat "$work/chess.out"; exit 1; }
  ! grep -q buttonz "$work/chess.out" || { echo "the journal was replayed whole:"; cat "$work/chess.out"; exit 1; }
  grep -v 'a checkpoint damaged; passed over' "$work/chess.out" > "$work/other.out" || true
  cp "$work/other.out" "$work/chess.out"
fi
if [ "$case" = kill ] && [ -e "$work/state/chess/.journal-Ab12Cd" ]; then
  echo "the half-written copy stays"; exit 1
fi
grep -v 'no sound device' "$work/chess.out" | grep -v '^Mouse found' && { echo "unexpected messages"; exit 1; }
exit 0
