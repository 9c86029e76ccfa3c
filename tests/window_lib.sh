# Shared by the window tests (sourced): finding the game's window under X and
# waiting until it shows squares as a screenshot of the game's screen has them.
# Needs: $check (window-check) and $work (a scratch directory).

# Built with the sanitizers, the window program is checked for bad memory
# use but not for leaks at its end: the libraries under SDL (D-Bus, and the
# sound libraries SDL loads and unloads again) leave leak reports that cannot
# be told from the program's own. The game's memory is leak-checked in the
# headless tests.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0

# The newest window named Chess for Two on the screen (it is shown only once its
# renderer, which may make it anew, is set up).
find_window() { xdotool search --onlyvisible --name '^Chess for Two$' 2>/dev/null | tail -1 || true; }

# Waits up to ten seconds for the game's window; sets $window.
wait_for_window() {
  window=""
  for _ in $(seq 100); do
    window=$(find_window)
    [ -n "$window" ] && return 0
    sleep 0.1
  done
  echo "no window"; cat "$work"/*.out 2>/dev/null || true
  return 1
}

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

# The window's size as WIDTHxHEIGHT.
window_size() {
  xwininfo -id "$window" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'
}

# Waits up to five seconds for the window to take a size.
has_size() {  # WIDTHxHEIGHT
  for _ in $(seq 50); do
    [ "$(window_size)" = "$1" ] && return 0
    sleep 0.1
  done
  echo "window is $(window_size), not $1"
  return 1
}

# The screen at the start of a game (and the title, when asked), from a
# headless run: $work/start.png, $work/title.png.
headless_start() {  # replay, data
  printf 'shot start\n' > "$work/start.script"
  "$1" --data "$2" --shot-dir "$work" --title-shot title "$work/start.script" > /dev/null
}

# At the end: the programs started are stopped and waited for (the game
# writes its settings as it ends), then the scratch directory goes.
clean_up() {  # process ids...
  local p
  for p in "$@"; do
    [ -n "$p" ] || continue
    kill "$p" 2>/dev/null || true
    wait "$p" 2>/dev/null || true
  done
  rm -rf "$work"
}

# Clicks on board squares as a player makes them: onto the square from beside
# it, the button pressed and released. The window's picture is measured
# first (it keeps its 4:3 shape within the window).
measure_picture() {
  eval "$(xdotool getwindowgeometry --shell "$window")"
  pw=$WIDTH ph=$((WIDTH * 3 / 4))
  if [ "$ph" -gt "$HEIGHT" ]; then ph=$HEIGHT pw=$((HEIGHT * 4 / 3)); fi
  left=$(((WIDTH - pw) / 2)) top=$(((HEIGHT - ph) / 2))
}
at() { echo $((left + ($1 * pw + pw / 2) / 320)) $((top + ($2 * ph + ph / 2) / 200)); }
click() {  # button (1 left, 3 right), row, column
  local x=$((131 + 20 * $3 + 10)) y=$((20 + 20 * $2 + 10))
  xdotool mousemove --window "$window" $(at $((x - 3)) "$y"); sleep 0.1
  xdotool mousemove --window "$window" $(at "$x" "$y"); sleep 0.1
  xdotool mousedown "$1"; sleep 0.1; xdotool mouseup "$1"; sleep 0.2
}
# 1. e4 d5 2. exd5 by clicks, the pointer moved off the board after it.
play_three_moves() {
  click 1 6 4; click 3 4 4
  click 1 1 3; click 3 3 3
  click 1 4 4; click 3 3 3
  xdotool mousemove --window "$window" 5 5
}
# openbox as the window manager, in manager (clean_up ends it).
start_manager() {
  openbox > /dev/null 2>&1 &
  manager=$!
  sleep 1
}
