#!/usr/bin/env bash
# A remote game between two windows, each on an X server of its own, through
# the page's signalling server (with_signal.sh) in a network namespace of its
# own (in_netns.sh): the host plays grey, the guest red, Fool's Mate by real
# clicks on each mover's window, both windows showing what chess-replay
# shows of the same clicks after every move, and at the end what it shows of
# the host's stream (its journal); the link is on the host's clipboard. The
# guest and then the host are killed with SIGKILL mid-game and started
# again: both catch up and play on, the guest from the host's checkpoint of
# the last move.
# A third device that opens the link is told the game is full. The game in
# progress at the host's device alone is kept apart, as it was.
# Usage (under with_display.sh, twice): remote_window_test.sh CHESS REPLAY WINDOW_CHECK DATA_DIR
set -euo pipefail
chess=$1 replay=$2 check=$3 data=$4
work=$(mktemp -d)
trap 'clean_up "${host:-}" "${guest:-}" "${third:-}"' EXIT
source "$(dirname "$0")/window_lib.sh"
guest_display=$DISPLAY host_display=${HOST_DISPLAY:?run under two with_display.sh}
printf '{"signal": {"host": "127.0.0.1", "port": %s}}\n' "$CHESS_SIGNAL_PORT" > "$work/remote.json"

# What the board shows after each move, from headless runs of the same clicks.
moves=("6 5 5 5" "1 4 3 4" "6 6 4 6" "0 3 4 7")  # f3 e5 g4 Qh4#
script=""
printf 'shot start\n' > "$work/start"
"$replay" --data "$data" --shot-dir "$work" "$work/start" > /dev/null
for i in 0 1 2 3; do
  read -r a b c d <<< "${moves[$i]}"
  script+="left $a $b"$'\n'"right $c $d"$'\n'
  printf '%sshot move%s\n' "$script" "$i" > "$work/move$i"
  "$replay" --data "$data" --shot-dir "$work" "$work/move$i" > /dev/null
done
squares=()
for row in 0 1 2 3 4 5 6 7; do for col in 0 1 2 3 4 5 6 7; do squares+=("$row,$col"); done; done

# Each device its own state directory, display and process.
start_host() {
  DISPLAY=$host_display XDG_STATE_HOME=$work/host XDG_CONFIG_HOME=$work/host \
    "$chess" --mute --remote --side 1 --remote-config "$work/remote.json" > "$work/host.out" 2> "$work/host.err" &
  host=$!
}
start_guest() {
  DISPLAY=$guest_display XDG_STATE_HOME=$work/guest XDG_CONFIG_HOME=$work/guest \
    "$chess" --mute --join "$link" --remote-config "$work/remote.json" > "$work/guest.out" 2> "$work/guest.err" &
  guest=$!
}
# Makes the device current: its display, its window.
on() {  # host|guest
  if [ "$1" = host ]; then export DISPLAY=$host_display; pid=$host; else export DISPLAY=$guest_display; pid=$guest; fi
  find_window() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | tail -1 || true; }
  wait_for_window
  measure_picture
}
# Both windows show the board as it stands after `shot`. Only the side to
# move moves the game's pointer, on both screens: it moves it off the board
# first, so that its arrow covers no square.
both_show() {  # screenshot, the device to move
  on "$2"; xdotool mousemove --window "$window" 8 8; sleep 0.1; xdotool mousemove --window "$window" 2 2
  on host; shows "$1" "${squares[@]}" || { echo "the host's window differs"; return 1; }
  on guest; shows "$1" "${squares[@]}" || { echo "the guest's window differs"; return 1; }
}
# The window's title says whether the other device is there.
titled() {  # device, pattern
  on "$1"
  for _ in $(seq 300); do
    xdotool getwindowname "$window" 2>/dev/null | grep -q -- "$2" && return 0
    sleep 0.1
  done
  echo "the $1's window is titled '$(xdotool getwindowname "$window")', not '$2'"
  return 1
}
play() {  # device, move index, the device to move next
  read -r a b c d <<< "${moves[$2]}"
  on "$1"; click 1 "$a" "$b"; click 3 "$c" "$d"
  both_show "$work/move$2.png" "$3"
}

# A game in progress at the host's device alone, which the remote game leaves
# as it was.
DISPLAY=$host_display XDG_STATE_HOME=$work/host XDG_CONFIG_HOME=$work/host \
  "$chess" --mute > "$work/alone.out" 2>&1 &
host=$!
on host
shows "$work/start.png" 6,4 4,4
click 1 6 4; click 3 4 4
kill -9 "$host"; wait "$host" 2>/dev/null || true
local_journal=$(ls "$work"/host/chess/journal-*)
grep -q 'buttons 2' "$local_journal" || { echo "the game alone was not kept"; exit 1; }

start_host
for _ in $(seq 100); do
  link=$(grep -o 'http[^ ]*#join=[0-9a-f]*' "$work/host.out" || true)
  [ -n "$link" ] && break
  sleep 0.1
done
[ -n "$link" ] || { echo "the host printed no link"; cat "$work/host.out" "$work/host.err"; exit 1; }
titled host "waiting for the other player to join"
# The link is on the host's clipboard too, to paste where the other player reads it.
clipboard=$(DISPLAY=$host_display timeout 10 xclip -selection clipboard -out 2>&1 || true)
[ "$clipboard" = "$link" ] || { echo "the host's clipboard holds '$clipboard', not the link $link"; exit 1; }
start_guest
both_show "$work/start.png" host
play host 0 guest
play guest 1 host

echo "the guest killed and started again"
kill -9 "$guest"; wait "$guest" 2>/dev/null || true
start_guest
titled host "you play Player 1"
both_show "$work/move1.png" host
# Started again, it began at the host's checkpoint of the last move, not at the game's start.
grep -q 'begins at the host.s checkpoint after line [1-9]' "$work/guest.err" ||
  { echo "the guest started again did not begin at the host's checkpoint"; cat "$work/guest.err"; exit 1; }
play host 2 guest

echo "the host killed and started again"
kill -9 "$host"; wait "$host" 2>/dev/null || true
titled guest "waiting for the other player"
start_host
titled guest "you play Player 2"
both_show "$work/move2.png" guest
play guest 3 host

# The host's journal is the stream: chess-replay's screen of it is what both show.
journal=$(ls "$work"/host/chess/remote-*/journal-* | head -1)
{ cat "$journal"; echo "shot stream"; } > "$work/stream"
"$replay" --data "$data" --shot-dir "$work" "$work/stream" > /dev/null
both_show "$work/stream.png" host

echo "a third device"
DISPLAY=$guest_display XDG_STATE_HOME=$work/third XDG_CONFIG_HOME=$work/third \
  "$chess" --mute --join "$link" --remote-config "$work/remote.json" > "$work/third.out" 2> "$work/third.err" &
third=$!
for _ in $(seq 200); do grep -q 'This game is full' "$work/third.err" && break; sleep 0.1; done
grep -q 'This game is full' "$work/third.err" || { echo "the third device was not told"; cat "$work/third.err"; exit 1; }
grep -q 'buttons 2' "$local_journal" || { echo "the game alone at the host's device was lost"; exit 1; }
echo "both windows played Fool's Mate, through two kills; the third device was told the game is full"
