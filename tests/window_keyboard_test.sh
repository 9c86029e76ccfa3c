#!/usr/bin/env bash
# A whole game in the window from the keyboard alone, read aloud: Fool's Mate
# typed as moves (f2f3, e7-e5, ...) and Enter, after a new game begun with
# N, with a square that is none, moves that cannot be begun (each error
# cleared with Esc, which gives nothing up) and a refused move on the way,
# given up with Esc and left with N. --speak hands
# the words to a speech-dispatcher of the test's own, whose output module
# (sd_generic) writes what it is given to a file, never to a voice. The window
# must show the board that chess-replay shows for the same clicks. Then
# --speak with no speech-dispatcher to answer: one line, and the game plays.
# Usage: window_keyboard_test.sh CHESS REPLAY WINDOW_CHECK DATA_DIR
set -euo pipefail
chess=$1 replay=$2 check=$3 data=$4
work=$(mktemp -d)
trap 'clean_up "${game:-}" "${speechd:-}" "${mute:-}"' EXIT
export XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state XDG_DATA_HOME=$work/share
source "$(dirname "$0")/window_lib.sh"
headless_start "$replay" "$data"
# The board after the moves, from chess-replay.
printf 'left 6 5\nright 5 5\nleft 1 4\nright 3 4\nleft 6 6\nright 4 6\nleft 0 3\nright 4 7\nshot mate\n' \
  > "$work/mate.script"
"$replay" --data "$data" --shot-dir "$work" "$work/mate.script" > /dev/null
printf 'left 6 4\nright 4 4\nshot e4\n' > "$work/e4.script"
"$replay" --data "$data" --shot-dir "$work" "$work/e4.script" > /dev/null
squares=$(for r in 0 1 2 3 4 5 6 7; do for c in 0 1 2 3 4 5 6 7; do printf '%s,%s ' $r $c; done; done)

# speech-dispatcher on a socket of the test's own, its words into $work/said.
mkdir -p "$work/speechd/modules"
cat > "$work/speechd/speechd.conf" <<CONF
CommunicationMethod "unix_socket"
AudioOutputMethod "alsa"
AudioALSADevice "null"
AddModule "capture" "sd_generic" "capture.conf"
DefaultModule capture
DefaultLanguage "en"
CONF
cat > "$work/speechd/modules/capture.conf" <<CONF
GenericExecuteSynth "printf '%s\\\\n' \\'\$DATA\\' >> $work/said"
AddVoice "en" "MALE1" "capture"
GenericLanguage "en" "english" "utf-8"
CONF
speech-dispatcher -s -c unix_socket -S "$work/speechd.sock" -C "$work/speechd" -t 0 \
  -L "$work" -P "$work/speechd.pid" > "$work/speechd.out" 2>&1 &
speechd=$!
for _ in $(seq 100); do [ -S "$work/speechd.sock" ] && break; sleep 0.1; done
[ -S "$work/speechd.sock" ] || { echo "speech-dispatcher did not start"; cat "$work/speechd.out"; exit 1; }
touch "$work/said"

cd /  # the program finds its data wherever it is started
SPEECHD_ADDRESS=unix_socket:$work/speechd.sock "$chess" --speak --new > "$work/chess.out" 2>&1 &
game=$!
wait_for_window
shows "$work/start.png" 0,0 7,7

# Waits until speech-dispatcher was given the line.
said() {
  for _ in $(seq 100); do grep -qxF "$1" "$work/said" && return 0; sleep 0.1; done
  echo "speech-dispatcher was never given \"$1\"; it was given:"; cat "$work/said"
  return 1
}
# ... or the text, which its output module may have been given a sentence at a time.
said_text() {
  for _ in $(seq 100); do grep -qF "$1" <<< "$(tr -d '\n' < "$work/said")" && return 0; sleep 0.1; done
  echo "speech-dispatcher was never given \"$1\"; it was given:"; cat "$work/said"
  return 1
}
# Keys go to the window under the pointer; what is typed comes one key at a time.
keys() { xdotool mousemove --window "$window" 5 5; xdotool type --delay 60 "$1"; }
move() {  # text, the line said for it
  keys "$1"
  xdotool key Return
  said "$2"
}

# Waits until the window's title matches the pattern.
titled() {
  local title=""
  for _ in $(seq 100); do
    title=$(xdotool getwindowname "$window")
    # shellcheck disable=SC2053
    [[ $title == $1 ]] && return 0
    sleep 0.1
  done
  echo "the title shows \"$title\", not \"$1\""
  return 1
}

said "Player 1 to move."
keys "e9"
titled "Chess for Two - move: e9"
xdotool key BackSpace BackSpace
titled "Chess for Two"
move "e9e4" '"e9" is not a square: a square is a letter a to h and a digit 1 to 8, such as e2.'
titled 'Chess for Two - "e9" is not a square*'
# Esc clears the error, and gives nothing up.
xdotool key Escape
titled "Chess for Two"
move "e3e4" "There is no piece on e3."
move "e7e5" "The pawn on e7 is player 2's."
titled "Chess for Two - The pawn on e7 is player 2's."
xdotool key Escape
titled "Chess for Two"
# The square cursor: shown on the king, walked with the arrows, framed in
# the picture; Enter chooses and places. Then what was played, asked.
xdotool key Up
said "e1, player 1's king"
xdotool key Up
said "e2, player 1's pawn"
for _ in $(seq 50); do
  xwd -id "$window" -silent > "$work/window.xwd"
  ! "$check" "$work/window.xwd" "$work/start.png" 6,4 > /dev/null 2>&1 && break
  sleep 0.1
done
! "$check" "$work/window.xwd" "$work/start.png" 6,4 > /dev/null 2>&1 || { echo "no frame on e2"; exit 1; }
"$check" "$work/window.xwd" "$work/start.png" 5,4 6,3 6,5 7,4 > /dev/null || { echo "the frame spills over"; exit 1; }
xdotool key Return Up Up
said "e4, empty"
xdotool key Return
said "Player 1: pawn e2 to e4."
xdotool key l
said "Last move: Player 1: pawn e2 to e4."
keys "?e4"
xdotool key Return
said_text "On e4: player 1's pawn. No piece attacks it."
# The mouse moves: the frame goes, the game's pixels as they were.
xdotool mousemove --window "$window" 8 8
shows "$work/e4.png" 6,4 4,4
xdotool mousemove --window "$window" 5 5
xdotool key Escape  # the answer cleared from the title
titled "Chess for Two"
# The first move after a new game, with no movement of the mouse between.
xdotool key n
said "A new game."
move "f2f3" "Player 1: pawn f2 to f3."
said "Player 2 to move."
move "e7-e5" "Player 2: pawn e7 to e5."
move "h1 h3" "You can't do that!"
move "g4" "Player 1: pawn g2 to g4."
move "Qh4+" "Player 2: queen d8 to h4."
said "Check."
# shellcheck disable=SC2086
shows "$work/mate.png" $squares
# P reads the position.
keys "p"
said_text "Player 1 (grey, at the bottom): king e1, queen d1, rooks a1 and h1, bishops c1 and f1, knights b1 and g1, pawns a2, b2, c2, d2, e2, f3, g4 and h2. Player 2 (red, at the top): king e8, queen h4, rooks a8 and h8, bishops c8 and f8, knights b8 and g8, pawns a7, b7, c7, d7, e5, f7, g7 and h7. Player 1 to move. Check."
# Esc gives up; N leaves.
xdotool mousemove --window "$window" 5 5 key Escape
said "Check Mate - Player 2 Wins."
said "PLAY AGAIN Y / N ?"
xdotool mousemove --window "$window" 10 10; sleep 0.2
xdotool key n
for _ in $(seq 50); do kill -0 "$game" 2>/dev/null || break; sleep 0.1; done
wait "$game" || { echo "the game ended with status $?"; cat "$work/chess.out"; exit 1; }
game=""
if grep -q -- --speak "$work/chess.out"; then echo "the game said:"; cat "$work/chess.out"; exit 1; fi

# Nobody answers: one line, and the game plays without speech.
SPEECHD_ADDRESS=unix_socket:$work/nobody.sock "$chess" --speak --new > "$work/chess.out" 2>&1 &
game=$!
wait_for_window
shows "$work/start.png" 0,0 7,7
for _ in $(seq 100); do grep -q -- --speak "$work/chess.out" && break; sleep 0.1; done
lines=$(grep -c -- --speak "$work/chess.out" || true)
line=$(grep -- --speak "$work/chess.out" || true)
case $line in
  "chess: --speak: speech-dispatcher did not answer ("*"); the game plays on without speech") ;;
  *) echo "without speech-dispatcher the game said:"; cat "$work/chess.out"; exit 1 ;;
esac
[ "$lines" -eq 1 ] || { echo "more than one line of --speak:"; cat "$work/chess.out"; exit 1; }
kill -TERM "$game"; wait "$game" 2>/dev/null || true; game=""

# A speech-dispatcher that never answers, and one that answers the
# connection and then no more: one line each, the game plays on, and
# SIGTERM ends it whatever the speech thread is waiting for.
for answers in never once; do
  rm -f "$work/mute.sock"
  perl -MIO::Socket::UNIX -e '
    my ($path, $once) = @ARGV;
    my $server = IO::Socket::UNIX->new(Local => $path, Listen => 5) or die "listen: $!";
    while (my $client = $server->accept) {
      while (my $line = <$client>) {
        print $client "208 OK CLIENT NAME SET\r\n" if $once && $line =~ /^SET SELF CLIENT_NAME/;
      }
    }' "$work/mute.sock" "$([ $answers = once ] && echo 1)" &
  mute=$!
  for _ in $(seq 100); do [ -S "$work/mute.sock" ] && break; sleep 0.1; done
  SPEECHD_ADDRESS=unix_socket:$work/mute.sock "$chess" --speak --new > "$work/chess.out" 2>&1 &
  game=$!
  wait_for_window
  shows "$work/start.png" 0,0 7,7
  keys "e2e4"; xdotool key Return
  shows "$work/e4.png" 6,4 4,4
  expected="chess: --speak: speech-dispatcher did not answer within [35] s; the game plays on without speech"
  for _ in $(seq 200); do grep -q -- --speak "$work/chess.out" && break; sleep 0.1; done
  line=$(grep -- --speak "$work/chess.out" || true)
  [[ $line =~ ^$expected$ ]] || { echo "speech-dispatcher answering $answers: the game said:"; cat "$work/chess.out"; exit 1; }
  started=$(date +%s%N)
  kill -TERM "$game"
  for _ in $(seq 1000); do kill -0 "$game" 2>/dev/null || break; sleep 0.01; done  # a generous deadline
  ! kill -0 "$game" 2>/dev/null || { echo "SIGTERM did not end the game while speech waited"; exit 1; }
  echo "speech-dispatcher answering $answers: one line; SIGTERM ended the game in $((($(date +%s%N) - started) / 1000000)) ms"
  wait "$game" 2>/dev/null || true
  game=""
  kill "$mute"; wait "$mute" 2>/dev/null || true; mute=""
done
echo "Fool's Mate typed in the window and read aloud; without speech-dispatcher, one line"
