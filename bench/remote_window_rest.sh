#!/usr/bin/env bash
# The window at rest in a remote game beside the window alone, from /proc:
# CPU, wake-ups (context switches of all its threads) and resident memory
# over IDLE seconds, the host and the guest each on an X server of their own
# with a signalling server of their own, in a network namespace of its own.
#   bench/remote_window_rest.sh BUILD_DIR [IDLE_SECONDS]
# (run by scripts/bench --remote-only; needs root for the namespace)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: remote_window_rest.sh BUILD_DIR [IDLE_SECONDS]}" && pwd)
idle=${2:-10}
if [ -z "${CHESS_SIGNAL_PORT:-}" ]; then
  exec "$top/tests/web/in_netns.sh" "$top/tests/with_signal.sh" "$build/web/npm/node_modules" \
    "$top/tests/with_display.sh" "$top/tests/with_two_displays.sh" "$0" "$@"
fi
work=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; rm -rf "$work"' EXIT
printf '{"signal": {"host": "127.0.0.1", "port": %s}}\n' "$CHESS_SIGNAL_PORT" > "$work/remote.json"

# CPU time in nanoseconds (the scheduler's, finer than the clock ticks of
# /proc/PID/stat) and context switches of all the process's threads.
cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{n += $1} END {printf "%d", n}'; }
switches() { cat /proc/"$1"/task/*/status | awk '/ctxt_switches/ {n += $2} END {print n}'; }
rss_mb() { awk '/VmRSS/ {printf "%.1f", $2 / 1024}' "/proc/$1/status"; }
threads() { ls /proc/"$1"/task | wc -l; }
# One row: the process at rest for $idle seconds.
measure() {  # label, pid
  local t0 s0 t1 s1
  t0=$(cpu_ns "$2") s0=$(switches "$2")
  sleep "$idle"
  t1=$(cpu_ns "$2") s1=$(switches "$2")
  printf '| %s | %.3f %% | %.1f | %s MB | %s |\n' "$1" "$(echo "($t1 - $t0) * 100 / 1000000000 / $idle" | bc -l)" \
    "$(echo "($s1 - $s0) / $idle" | bc -l)" "$(rss_mb "$2")" "$(threads "$2")"
  if [ -n "${CHESS_BENCH_THREADS:-}" ]; then per_thread "$2" "$idle"; fi
}
settle() { sleep 5; }
# With CHESS_BENCH_THREADS=1: each thread's wake-ups a second too, by name.
per_thread() {  # pid, seconds
  local dir=/proc/$1/task t
  declare -A before
  declare -A cpu
  for t in "$dir"/*; do
    before[$t]=$(awk '/ctxt_switches/ {n += $2} END {print n}' "$t/status")
    cpu[$t]=$(cut -d' ' -f1 "$t/schedstat")
  done
  sleep "$2"
  for t in "$dir"/*; do
    [ -n "${before[$t]:-}" ] || continue
    printf '    %s: %.1f wake-ups/s, %.3f %%\n' "$(cat "$t/comm")" \
      "$(echo "($(awk '/ctxt_switches/ {n += $2} END {print n}' "$t/status") - ${before[$t]}) / $2" | bc -l)" \
      "$(echo "($(cut -d' ' -f1 "$t/schedstat") - ${cpu[$t]}) * 100 / 1000000000 / $2" | bc -l)"
  done
}

echo "| The window at rest ($idle s) | CPU of a core | wake-ups a second | resident memory | threads |"
echo "| --- | --- | --- | --- | --- |"
DISPLAY=$HOST_DISPLAY XDG_STATE_HOME=$work/alone XDG_CONFIG_HOME=$work/alone "$build/chess" --mute \
  > /dev/null 2>&1 &
alone=$!; pids+=("$alone")
settle
measure "alone (the reference)" "$alone"
kill "$alone"; wait "$alone" 2>/dev/null || true

DISPLAY=$HOST_DISPLAY XDG_STATE_HOME=$work/host XDG_CONFIG_HOME=$work/host "$build/chess" --mute --remote \
  --remote-config "$work/remote.json" > "$work/host.out" 2>&1 &
host=$!; pids+=("$host")
for _ in $(seq 100); do link=$(grep -o 'http[^ ]*#join=[0-9a-f]*' "$work/host.out" || true); [ -n "$link" ] && break; sleep 0.1; done
settle
measure "hosting, nobody joined yet" "$host"
XDG_STATE_HOME=$work/guest XDG_CONFIG_HOME=$work/guest "$build/chess" --mute --join "$link" \
  --remote-config "$work/remote.json" > /dev/null 2>&1 &
guest=$!; pids+=("$guest")
settle
measure "hosting a remote game, the guest connected" "$host"
measure "the guest of that game" "$guest"
