#!/usr/bin/env bash
# How the window behaves under Xvfb, one case a run:
#   title       the title is on screen for its whole pause (WM=wm as well)
#   fullscreen  Alt+Enter fills the display and comes back, the picture
#               filling the window each time (WM=wm: under a window manager)
#   minimum     the window is never smaller than 320x240 (WM=wm as well)
#   icon        the window carries the game's icon
#   remembered  size and full screen are kept in $XDG_CONFIG_HOME for the next
#               start; the terminal hears nothing from the sound libraries
#   signals     SIGINT in play and SIGTERM during a fatal message box end the program
#   pictures    a missing square picture ends the program before the title
#   nodisplay   no display: one line and exit status 1, at once
#   mute        Alt+M shows the sign of the sound off beside the board, and
#               takes it away again
# Usage: window_behaviour_test.sh CASE CHESS REPLAY WINDOW_CHECK DATA_DIR [wm]
set -euo pipefail
case=$1 chess=$2 replay=$3 check=$4 data=$5 wm=${6:-}
work=$(mktemp -d)
trap 'clean_up "${game:-}" "${manager:-}"' EXIT
export XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state XDG_DATA_HOME=$work/share
source "$(dirname "$0")/window_lib.sh"
if [ "$wm" = wm ]; then
  start_manager
fi
headless_start "$replay" "$data"
cd /  # the program finds its data wherever it is started

start_game() {  # options...
  "$chess" "$@" > "$work/chess.out" 2>&1 &
  game=$!
  wait_for_window
}

# Ends the game with Esc and N, as a player leaves it; its exit status must be 0.
leave_game() {
  # Keys typed before the board is there, or before the pointer has moved,
  # are used up unread; keys go to the window under the pointer, as typed.
  shows "$work/start.png" 0,0
  xdotool mousemove --window "$window" 10 10; sleep 0.2
  xdotool mousemove --window "$window" 20 20; sleep 0.2
  press Escape; sleep 0.5
  xdotool mousemove --window "$window" 10 10; sleep 0.2
  press n
  for _ in $(seq 50); do kill -0 "$game" 2>/dev/null || break; sleep 0.1; done
  wait "$game" || { echo "the game ended with status $?"; cat "$work/chess.out"; return 1; }
  game=""
}

press() { xdotool mousemove --window "$window" 5 5 key "$1"; }

now_ms() { echo $(($(date +%s%N) / 1000000)); }

case $case in
mute)
  start_game
  shows "$work/start.png" 0,0 7,7
  xdotool mousemove --window "$window" 10 10; sleep 0.2
  # A red stroke of the cross, and a grey pixel of the loudspeaker; the board
  # as it was.
  sign() { xwd -id "$window" -silent > "$work/window.xwd"; "$check" "$work/window.xwd" "$work/start.png" at:313,169 at:303,169 | grep -v "pixels differ" | tr '\n' ' '; }
  press alt+m
  for _ in $(seq 50); do [ "$(sign)" = "313,169 e03c3c 303,169 b4b4b4 " ] && break; sleep 0.1; done
  [ "$(sign)" = "313,169 e03c3c 303,169 b4b4b4 " ] || { echo "no sign of the sound off: $(sign)"; exit 1; }
  shows "$work/start.png" 0,0 7,7 7,0 0,7
  press alt+m
  for _ in $(seq 50); do [ "$(sign)" = "313,169 000000 303,169 000000 " ] && break; sleep 0.1; done
  [ "$(sign)" = "313,169 000000 303,169 000000 " ] || { echo "the sign stays with the sound on: $(sign)"; exit 1; }
  leave_game
  ;;
title)
  # Every few dozen milliseconds: does the window show the title, or the
  # board? The title was on screen from after the look before it was first
  # seen to before the first look that saw it no more, so that span is at
  # least as long as it was shown: a pause begun before the window was on
  # the screen leaves it short.
  # The span begins at the last look that found no window on the screen, as
  # the title cannot be seen before it: a window quick to show may show the
  # title before a slower look at the screen finds it.
  "$chess" --scale 2 > "$work/chess.out" 2>&1 &
  game=$!
  window=""
  for _ in $(seq 2000); do
    before=$(now_ms)
    window=$(find_window)
    [ -n "$window" ] && break
    sleep 0.005
  done
  [ -n "$window" ] || { echo "no window"; cat "$work/chess.out"; exit 1; }
  first="" after=""
  # Looks for up to 30 s, however slowly a loaded machine takes them.
  give_up=$((before + 30000))
  while [ "$(now_ms)" -lt "$give_up" ]; do
    # A look takes the picture somewhere between its start and its end (long
    # on a loaded machine): a look that missed the title bounds it by its
    # start, one that saw it gone by its end.
    t0=$(now_ms)
    xwd -id "$window" -silent > "$work/w.xwd" 2>/dev/null || continue
    t=$(now_ms)
    if "$check" "$work/w.xwd" "$work/title.png" 0,0 3,3 7,7 > /dev/null 2>&1; then
      first=${first:-$t}
    elif [ -z "$first" ]; then
      before=$t0
    else
      after=$t; break
    fi
  done
  [ -n "$first" ] || { echo "the title was never seen"; exit 1; }
  [ -n "$after" ] || { echo "the title was never left"; exit 1; }
  span=$((after - before))
  echo "title shown for at most $span ms, first seen $((first - before)) ms into it; its pause is 989 ms"
  [ "$span" -ge 950 ] || { echo "the title was on screen for less than $span ms"; exit 1; }
  ;;
fullscreen)
  start_game --scale 2
  shows "$work/start.png" 0,0 7,7
  press alt+Return
  has_size 1280x1024
  shows "$work/start.png" 0,0 3,4 7,7
  press alt+Return
  has_size 640x480
  shows "$work/start.png" 0,0 3,4 7,7
  press alt+Return
  has_size 1280x1024
  shows "$work/start.png" 0,0 7,7
  ;;
minimum)
  start_game
  shows "$work/start.png" 0,0
  xdotool windowsize "$window" 200 100
  sleep 0.5
  has_size 320x240
  xdotool windowsize "$window" 640 480  # and it is still the game's window
  has_size 640x480
  shows "$work/start.png" 0,0 7,7
  ;;
icon)
  # _NET_WM_ICON: width, height, then the pixels as ARGB numbers.
  start_game
  icon=$(xprop -id "$window" -notype -f _NET_WM_ICON 32c ' = $0+' _NET_WM_ICON)
  [[ $icon == "_NET_WM_ICON = 64, 64, "* ]] || { echo "no 64x64 icon: ${icon:0:80}"; exit 1; }
  opaque=$(tr ',' '\n' <<< "${icon#*= 64, 64, }" | awk '$1 >= 4278190080' | wc -l)  # alpha 255
  [ "$opaque" -gt 1000 ] || { echo "the icon has $opaque opaque pixels of 4096"; exit 1; }
  ;;
remembered)
  start_game
  shows "$work/start.png" 0,0
  xdotool windowsize "$window" 800 600
  has_size 800x600
  leave_game
  # What the terminal saw: the mouse line and at most one line on the sound,
  # none of the sound libraries' own.
  others=$(grep -v -x -e 'Mouse found and initialized' \
                -e 'chess: no sound device (.*); the game plays without sound' "$work/chess.out" || true)
  [ -z "$others" ] || { echo "other output:"; echo "$others"; exit 1; }
  grep -qx 'width=800' "$work/config/chess/settings"
  grep -qx 'height=600' "$work/config/chess/settings"
  start_game
  has_size 800x600
  press alt+Return
  has_size 1280x1024
  leave_game
  start_game  # in full screen, as it was left
  has_size 1280x1024
  shows "$work/start.png" 0,0 7,7
  press alt+Return
  has_size 800x600  # the window it came from
  leave_game
  start_game --scale 2  # the option wins over what was left
  has_size 640x480
  press alt+Return
  has_size 1280x1024
  leave_game
  start_game --scale 2 --mute  # over a full screen left too; muted, no word of the sound
  has_size 640x480
  leave_game
  ! grep -q 'no sound device' "$work/chess.out" || { echo "--mute said:"; cat "$work/chess.out"; exit 1; }
  ;;
signals)
  # SIGINT in play: the program ends at once and writes its settings.
  start_game
  shows "$work/start.png" 0,0
  kill -INT "$game"
  for _ in $(seq 20); do kill -0 "$game" 2>/dev/null || break; sleep 0.1; done
  ! kill -0 "$game" 2>/dev/null || { echo "SIGINT did not end the game"; exit 1; }
  game=""
  [ -f "$work/config/chess/settings" ] || { echo "no settings written at SIGINT"; exit 1; }
  # A fatal message box: a data directory without the first title picture.
  mkdir "$work/data"
  cp "$data"/* "$work/data/"
  rm "$work/data/chess.gif"
  "$chess" --data "$work/data" > "$work/chess.out" 2>&1 &
  game=$!
  for _ in $(seq 100); do
    [ "$(xwininfo -root -children | grep -c '"Chess for Two"')" -ge 2 ] && break  # the box is up
    sleep 0.1
  done
  [ "$(xwininfo -root -children | grep -c '"Chess for Two"')" -ge 2 ] || { echo "no message box"; exit 1; }
  grep -qx 'chess: File not found: chess.gif' "$work/chess.out" ||
    { echo "wrong message:"; cat "$work/chess.out"; exit 1; }
  sleep 0.5
  kill -0 "$game" || { echo "the game did not wait at its message box"; exit 1; }
  kill -TERM "$game"
  for _ in $(seq 20); do kill -0 "$game" 2>/dev/null || break; sleep 0.1; done
  ! kill -0 "$game" 2>/dev/null || { echo "SIGTERM did not end the message box"; exit 1; }
  game=""
  # Nothing outlives it: not the process that showed the box, nor the box.
  for _ in $(seq 50); do
    [ "$(xwininfo -root -children | grep -c '"Chess for Two"')" -eq 0 ] && break
    sleep 0.1
  done
  [ "$(xwininfo -root -children | grep -c '"Chess for Two"')" -eq 0 ] ||
    { echo "a window outlived the game:"; xwininfo -root -children | grep '"Chess for Two"'; exit 1; }
  ;;
pictures)
  # king11.PIC is drawn only when a king reaches such a square; it is missed
  # at the start, before the title is shown.
  mkdir "$work/data"
  cp "$data"/* "$work/data/"
  rm "$work/data/king11.PIC"
  "$chess" --data "$work/data" > "$work/chess.out" 2>&1 &
  game=$!
  for _ in $(seq 100); do
    grep -q 'king11' "$work/chess.out" && break
    sleep 0.1
  done
  grep -qx 'chess: File not found: king11.PIC' "$work/chess.out" ||
    { echo "wrong message:"; cat "$work/chess.out"; exit 1; }
  ! grep -q 'Mouse found' "$work/chess.out" || { echo "the title came first"; exit 1; }
  kill -TERM "$game"
  wait "$game" 2>/dev/null || true
  game=""
  ;;
nodisplay)
  started=$(now_ms)
  status=0
  echo "an old recording" > "$work/old.txt"
  env -u DISPLAY -u WAYLAND_DISPLAY "$chess" --record "$work/old.txt" > "$work/out" 2> "$work/err" ||
    status=$?
  took=$(($(now_ms) - started))
  cat "$work/err"
  [ "$status" -eq 1 ] || { echo "exit status $status, not 1"; exit 1; }
  [ "$(wc -l < "$work/err")" -eq 1 ] || { echo "not one line"; exit 1; }
  grep -q '^chess: no display' "$work/err"
  [ "$(cat "$work/old.txt")" = "an old recording" ] || { echo "--record touched its file"; exit 1; }
  [ "$took" -lt 1000 ] || { echo "took $took ms"; exit 1; }
  ;;
*)
  echo "unknown case $case"; exit 2 ;;
esac
