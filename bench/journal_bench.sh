#!/usr/bin/env bash
# The journal's costs in the window program, measured from outside under an X
# server of its own (run it through tests/with_display.sh):
#  - resume against the journal's length: a game of N input events (the
#    pointer moving every 16 ms, four moves clicked first) left by a kill,
#    as the program before the per-game journals kept it, then as this
#    program keeps the same game; the time to the title, to the game's board,
#    and from SIGTERM to the end, beside a start with no journal;
#  - clicks with the journal on a disk that dd keeps busy with synced writes,
#    beside the same clicks with the journal on tmpfs (bench-window);
#  - resume from a checkpoint: a game of 10^2 events and one of 10^6 clicks
#    (four moves, then clicks off the board), the first start replaying the
#    whole journal and keeping a checkpoint, the next starts coming back from
#    it; the 10^2 game is the reference.
# Each figure is the median of REPS runs, the lowest and highest beside it.
# Usage: journal_bench.sh BUILD_DIR [REPS [CLICKS [resume|clicks|checkpoint]]]
set -euo pipefail
build=$1 reps=${2:-3} clicks=${3:-24} only=${4:-}
top=$(cd "$(dirname "$0")/.." && pwd)
check=$build/tests/window-check
work=$(mktemp -d "${BENCH_DISK:-/var/tmp}/journal-bench.XXXXXX")
game=""
load="" probe=""
trap '[ -n "$game" ] && kill -9 "$game" 2>/dev/null; [ -n "$load" ] && kill -- -"$load" 2>/dev/null; [ -n "$probe" ] && kill -- -"$probe" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
cp -r "$build/data" "$work/data"
: > "$work/sync"
export SDL_AUDIODRIVER=dummy
now() { date +%s%N; }
ms() { echo $(( ($2 - $1) / 1000000 )); }

# The board after 1. e4 e5 2. Nf3 Nc6, and the title, as the headless game shows them.
printf 'left 6 4\nright 4 4\nleft 1 4\nright 3 4\nleft 7 6\nright 5 5\nleft 0 1\nright 2 2\nshot board\n' \
  > "$work/moves"
"$build/chess-replay" --data "$work/data" --shot-dir "$work" --title-shot title "$work/moves" > /dev/null
every=()
for r in 0 1 2 3 4 5 6 7; do for c in 0 1 2 3 4 5 6 7; do every+=("$r,$c"); done; done

# A journal of N events as the program before this one wrote it; or, with
# "clicks", a journal of this program's with N clicks of the left button in
# the panel, off the board, each after a move of the pointer, after the moves.
journal() {  # events file [clicks]
  awk -v n="$1" -v clicks="${3:-}" 'BEGIN {
    print "# chess --record, 2026.12.31 10:00:00"
    print "at 0.000 # start 2026.12.31 10:00:00"
    print "at 0.000 pointer 320 100"; print "at 0.000 buttons 0"; print "at 0.000 # clock 36000000"
    split("6 4 1 4 4 2 1 4 1 3 4 2 7 6 1 5 5 2 0 1 1 2 2 2", m, " ")
    t = 3000; e = 3
    for (i = 1; i <= 24; i += 3) {
      x = 2 * (131 + 20 * m[i + 1] + 10); y = 20 + 20 * m[i] + 10
      printf "at %.3f pointer %d %d\n", t / 1000, x - 6, y; t += 16
      printf "at %.3f pointer %d %d\n", t / 1000, x, y; t += 40
      printf "at %.3f buttons %d\n", t / 1000, m[i + 2]; t += 90
      printf "at %.3f buttons 0\n", t / 1000; t += 300; e += 4
    }
    if (clicks) {
      for (e = 0; e < n; ++e) {
        printf "at %.3f pointer %d %d\n", t / 1000, 20 + e % 2, 100; t += 16
        printf "at %.3f buttons 1\n", t / 1000; t += 40
        printf "at %.3f buttons 0\n", t / 1000; t += 40
      }
      exit
    }
    srand(1)
    for (; e < n; ++e) { t += 16; printf "at %.3f pointer %d %d\n", t / 1000, 4 + int(rand() * 40), int(rand() * 200) }
  }' > "$2"
}

# Waits until the window shows the squares of a screenshot; prints the time.
wait_for() {  # screenshot squares...
  local shot=$1 window=""; shift
  for _ in $(seq 6000); do
    [ -n "$window" ] || window=$(xdotool search --onlyvisible --name '^Chess for Two$' 2>/dev/null | tail -1 || true)
    if [ -n "$window" ] && xwd -id "$window" -silent > "$work/window.xwd" 2>/dev/null &&
      "$check" "$work/window.xwd" "$shot" "$@" > /dev/null 2>&1; then
      now; return
    fi
    sleep 0.01
  done
  echo "the window never showed $shot" >&2; exit 1
}

# One start: title, board (or -), end in ms, on the state directory as it is.
one_start() {  # state expect-board
  local t0 title board=- end
  xdotool mousemove 0 0
  t0=$(now)
  XDG_STATE_HOME=$1 XDG_DATA_HOME=$work/share XDG_CONFIG_HOME=$work/config \
    "$build/chess" > "$work/chess.out" 2>&1 &
  game=$!
  title=$(ms "$t0" "$(wait_for "$work/title.png" 0,0 0,7 3,3 7,0)")
  [ "$2" = yes ] && board=$(ms "$t0" "$(wait_for "$work/board.png" "${every[@]}")")
  sleep 0.5
  t0=$(now)
  kill -TERM "$game"; wait "$game" 2>/dev/null || true; game=""
  end=$(ms "$t0" "$(now)")
  echo "$title $board $end"
}

median() {  # format
  sort -n | awk -v f="$1" '{ v[NR] = $1 }
    END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf f " (" f "–" f ")", m, v[1], v[NR] }'
}
column() { awk -v c="$1" '{ print $c }' "$2" | median "${3:-%d}"; }

if [ "$only" != clicks ] && [ "$only" != checkpoint ]; then
echo "| Journal at start | events | title shown, ms | board shown, ms | end after SIGTERM, ms |"
echo "| --- | --- | --- | --- | --- |"
: > "$work/none"
for _ in $(seq "$reps"); do rm -rf "$work/state"; one_start "$work/state" no >> "$work/none"; done
echo "| none (the reference) | 0 | $(column 1 "$work/none") | - | $(column 3 "$work/none") |"
for n in 100 10000 100000 1000000; do
  journal "$n" "$work/journal-$n"
  : > "$work/first" ; : > "$work/next"
  for _ in $(seq "$reps"); do
    rm -rf "$work/state" "$work/share"; mkdir -p "$work/state/chess"
    cp "$work/journal-$n" "$work/state/chess/journal"
    one_start "$work/state" yes >> "$work/first"
    one_start "$work/state" yes >> "$work/next"
  done
  for kind in first next; do
    label="the older program's, first start"
    [ "$kind" = next ] && label="this program's, the next start"
    f=$work/$kind
    echo "| $label | $n | $(column 1 "$f") | $(column 2 "$f") | $(column 3 "$f") |"
  done
done

fi
[ "$only" = resume ] && exit 0

if [ -z "$only" ] || [ "$only" = checkpoint ]; then
echo
echo "| Game in progress | first start (the whole journal), board shown, ms | next starts (from its checkpoint), board shown, ms | checkpoint, bytes | journal, bytes |"
echo "| --- | --- | --- | --- | --- |"
for n in 100 1000000; do
  rm -rf "$work/state" "$work/share"; mkdir -p "$work/state/chess"
  journal "$n" "$work/state/chess/journal-20261231-100000-1" clicks
  journal_bytes=$(stat -c %s "$work/state/chess/journal-20261231-100000-1")
  : > "$work/first"; : > "$work/next"
  one_start "$work/state" yes >> "$work/first"
  for _ in $(seq "$reps"); do one_start "$work/state" yes >> "$work/next"; done
  # A short game keeps none: it comes back from its journal as fast.
  kept=$(ls "$work"/state/chess/checkpoints/journal-* 2>/dev/null | grep -v '\.old$' | head -1 || true)
  kept_bytes=-
  [ -z "$kept" ] || kept_bytes=$(stat -c %s "$kept")
  label="$n events (the reference)"
  [ "$n" = 100 ] || label="$n clicks"
  echo "| $label | $(column 2 "$work/first") | $(column 2 "$work/next") | $kept_bytes | $journal_bytes |"
done
fi
[ "$only" = checkpoint ] && exit 0

# Clicks: the journal on tmpfs, then on the disk while dd writes a gigabyte
# to it and syncs it, again and again.
echo
echo "| Journal on | clicks | click to pixels, median ms | longest ms |"
echo "| --- | --- | --- | --- |"
for where in tmpfs disk; do
  : > "$work/clicks-$where"
  for _ in $(seq "$reps"); do
    state=$work/state-disk
    [ "$where" = tmpfs ] && state=$(mktemp -d /dev/shm/journal-bench.XXXXXX)
    rm -rf "$state/chess"
    if [ "$where" = disk ]; then
      # In a process group of its own, ended whole by its id.
      setsid bash -c 'while :; do dd if=/dev/zero of="$1" bs=1M count=1000 conv=fdatasync status=none; done' \
        load "$work/load" 2>/dev/null &
      load=$!
      # Meanwhile a synced 4 KiB write every 0.2 s, timed: what a click waited
      # for when the journal was synced on the main thread, and the span of
      # events a power cut can lose now.
      setsid bash -c 'while :; do a=$(date +%s%N); dd if=/dev/zero of="$1" bs=4k count=1 oflag=dsync status=none
        echo $(( ($(date +%s%N) - a) / 1000000 )); sleep 0.2; done' probe "$work/probe" >> "$work/sync" &
      probe=$!
    fi
    XDG_STATE_HOME=$state XDG_DATA_HOME=$work/share XDG_CONFIG_HOME=$work/config \
      "$build/bench-window" --idle 1 --clicks "$clicks" --dir "$work/data" chess 'Chess for Two' \
      -- "$build/chess" > "$work/bench.out" 2>&1 || cat "$work/bench.out" >&2
    if [ -n "$load" ]; then
      kill -- -"$probe" 2>/dev/null; wait "$probe" 2>/dev/null || true; probe=""
      kill -- -"$load" 2>/dev/null; wait "$load" 2>/dev/null || true; load=""
      rm -f "$work/probe"
    fi
    rm -f "$work/load"
    [ "$where" = tmpfs ] && rm -rf "$state"
    awk '$2 == "click_quiet_median_ms" { m = $3 } $2 == "click_quiet_max_ms" { x = $3 } END { print m, x }' \
      "$work/bench.out" >> "$work/clicks-$where"
  done
  echo "| $where | $clicks | $(column 1 "$work/clicks-$where" %.1f) | $(column 2 "$work/clicks-$where" %.1f) |"
done
echo
echo "A synced 4 KiB write on that disk meanwhile, every 0.2 s: median $(sort -n "$work/sync" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] " ms, 90th percentile " v[int(NR * 0.9)] " ms, longest " v[NR] " ms, of " NR }')"
