#!/usr/bin/env bash
# Files under faults and odd files where files are read, one table each:
#   writers   each file chess-replay writes (--pgn-out, a shot, --opl, --wav)
#             onto a full disk (prlimit --fsize), into a directory it may not
#             write, killed while it writes, and two at once: the old file
#             stays whole, a message names the file, the exit status is not 0
#             (two writers both succeed, and a reader never sees half a file)
#   paths     what stands at an output's path: a character and a block
#             device, a FIFO, "-", the program's own descriptors, symlinks
#             to a block device, /dev/null, a FIFO, another process's output,
#             a set-id and a world-writable file, a regular file with set-id
#             bits
#   readers   a script, a PGN file and the setup file that are a FIFO,
#             /dev/zero, a directory or a huge sparse file, and a recording
#             cut in its last line: each ends with its message, in bounded
#             time and memory; a PGN file of 250 MB of spaces in bounded memory
# Usage: files_fault_test.sh CASE REPLAY DATA_DIR GAMES_DIR
set -uo pipefail
case=$1 replay=$2 data=$3 games=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

# A script with refusal tones (a pawn three squares ahead), for sound to write.
{ echo "wait 2"; for _ in 1 2 3 4 5 6; do printf "left 6 4\nright 2 4\n"; done; } > "$work/tones.txt"

writer_command() {  # writer, file -> the command that writes the file
  case $1 in
  pgn-out) echo "$replay --data $data --pgn-out $2 $games/opera_game.txt" ;;
  shot)
    local name; name=$(basename "$2" .png)
    { cat "$work/tones.txt"; echo "shot $name"; } > "$work/shot-$name.txt"
    echo "$replay --data $data --shot-dir $(dirname "$2") $work/shot-$name.txt" ;;
  opl) echo "$replay --data $data --opl $2 $work/tones.txt" ;;
  wav) echo "$replay --data $data --wav $2 $work/tones.txt" ;;
  esac
}
writer_file() {  # writer, directory
  case $1 in shot) echo "$2/board.png" ;; *) echo "$2/out.$1" ;; esac
}

case $case in
writers)
  for writer in pgn-out shot opl wav; do
    for fault in full unwritable killed; do
      dir=$work/$writer-$fault
      mkdir -p "$dir"
      file=$(writer_file "$writer" "$dir")
      echo "an old file, kept whole" > "$file"
      cp "$file" "$work/old"
      status=0
      case $fault in
      full)
        # The messages through a pipe: a file would be held to the limit too.
        prlimit --fsize=40 $(writer_command "$writer" "$file") 2>&1 > /dev/null | cat > "$dir.err"
        status=${PIPESTATUS[0]}
        ;;
      unwritable)
        # A directory without write permission; root, whom permissions do
        # not stop, gets it mounted read-only in a mount namespace of its own.
        chmod 555 "$dir"
        if [ "$(id -u)" -eq 0 ]; then
          unshare --mount sh -c 'mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" && shift && exec "$@"' \
            sh "$dir" $(writer_command "$writer" "$file") > /dev/null 2> "$dir.err" || status=$?
        else
          $(writer_command "$writer" "$file") > /dev/null 2> "$dir.err" || status=$?
        fi
        chmod 755 "$dir"
        ;;
      killed)
        # Killed at once and a little later: the file is the old one or the
        # new one whole, never a piece.
        new=$(writer_file "$writer" "$work/new")
        mkdir -p "$work/new"
        $(writer_command "$writer" "$new") > /dev/null 2>&1
        before=$failures
        for delay in 0.02 0.1 0.3; do
          $(writer_command "$writer" "$file") > /dev/null 2>&1 &
          sleep "$delay"; kill -9 $! 2>/dev/null; wait $! 2>/dev/null
          if ! cmp -s "$file" "$work/old" && ! cmp -s "$file" "$new"; then
            fail "$writer killed after ${delay}s: the file is neither the old nor the new one"
          fi
          cp "$work/old" "$file"
        done
        [ "$failures" -eq "$before" ] && echo "ok   $writer $fault (old or new file, whole, at each kill)"
        continue
        ;;
      esac
      row="$writer $fault"
      before=$failures
      cmp -s "$file" "$work/old" || fail "$row: the old file changed"
      [ "$status" -ne 0 ] || fail "$row: exit status 0"
      # pgn-extract's scratch file fails first on a full disk: it is named then.
      grep -q "$(basename "$file")\|chess-pgn-" "$dir.err" || { fail "$row: no message names the file"; cat "$dir.err"; }
      left=$(ls -A "$dir" | grep -vx "$(basename "$file")" || true)
      [ -z "$left" ] || fail "$row: left behind: $left"
      [ "$failures" -eq "$before" ] &&
        echo "ok   $row (exit $status: $(grep -v '^Mouse\|^ *$' "$dir.err" | head -1))"
    done
  done
  # Two writers at once, a reader beside them: always a whole game.
  file=$work/two.pgn
  $(writer_command pgn-out "$file") > /dev/null 2>&1
  for w in 1 2; do
    ( for _ in 1 2 3 4 5; do $(writer_command pgn-out "$file") > /dev/null 2>&1 || exit 1; done ) &
  done
  reads=0 broken=0
  while [ "$(jobs -r | wc -l)" -gt 0 ]; do
    text=$(cat "$file")
    reads=$((reads + 1))
    case $text in '[Event '*'17. Rd8# *') ;; *) broken=$((broken + 1)) ;; esac
  done
  wait -n; a=$?; wait -n; b=$?
  [ "$a" -eq 0 ] && [ "$b" -eq 0 ] || fail "two writers: exit $a and $b"
  [ "$broken" -eq 0 ] || fail "two writers: $broken of $reads reads saw half a file"
  left=$(ls -A "$work" | grep '^\.two' || true)
  [ -z "$left" ] || fail "two writers: left behind: $left"
  echo "ok   two writers ($reads reads, all whole)"
  ;;
paths)
  # What stands at an output's path: a device and a FIFO are written
  # through, never replaced; "-" is refused, as the JSON report has the
  # standard output, and /dev/stdout carries both; a symlink is replaced by
  # a new file of mode 0666 less the umask, whatever it points to, and a
  # regular file keeps its mode without a set-id bit.
  umask 022
  cd "$work"
  play() { "$replay" --data "$data" "$@" "$games/opera_game.txt"; }
  mode() { stat -c %a "$1"; }
  whole_game() { grep -q '^\[Event ' "$1" && grep -q '17\. Rd8# \*' "$1"; }
  row() {  # name, then a test of the outcome that prints nothing when it holds
    local name=$1; shift
    local said; said=$("$@" 2>&1)
    if [ -z "$said" ]; then echo "ok   $name"; else fail "$name: $said"; fi
  }
  # A character device: as root one made here with the null device's
  # numbers, else the null device itself as typed (the system's own is never
  # put at stake here); either is written through and stays.
  if [ "$(id -u)" -eq 0 ]; then mknod dev c 1 3; device=$work/dev; else device=/dev/null; fi
  play --opl "$device" > /dev/null 2> dev.err
  row "--opl $device, a character device" sh -c "[ -c $device ] || echo \"replaced: \$(ls -l $device)\"; [ ! -s dev.err ] || grep -v '^Mouse' dev.err"
  # A block device is never written, named or linked to: as root one made
  # here with numbers no driver has (0, 0), else the first the
  # system has, which a user cannot write anyway.
  if [ "$(id -u)" -eq 0 ]; then mknod block b 0 0; block=$work/block; else block=$(find /dev -type b -print -quit); fi
  if [ -b "$block" ]; then
    play --pgn-out "$block" > /dev/null 2> block.err; status=$?
    row "--pgn-out $block, a block device" sh -c "[ $status -ne 0 ] || echo exit 0; grep -q '$block: a block device' block.err || cat block.err"
    ln -s "$block" link-block.pgn
    play --pgn-out link-block.pgn > /dev/null 2>&1
    row "--pgn-out, a symlink to a block device" sh -c "[ -f link-block.pgn ] && [ ! -L link-block.pgn ] || ls -l link-block.pgn; [ -b $block ] || echo 'the device replaced'"
    whole_game link-block.pgn || fail "link-block.pgn: no whole game written"
  fi
  # Symlinks to a character device, a FIFO and another process's output are
  # replaced by a new file: nothing goes to the device, the FIFO's reader or
  # the other process's log (the FIFO has no reader: following the link
  # would wait for one until the limit).
  mkfifo linked-fifo
  sleep 600 > victim.log 2> /dev/null &
  victim=$!
  ln -s /dev/null link-null.pgn
  ln -s linked-fifo link-fifo.pgn
  ln -s "/proc/$victim/fd/1" link-proc.pgn
  for link in null fifo proc; do
    timeout 120 "$replay" --data "$data" --pgn-out "link-$link.pgn" "$games/opera_game.txt" > /dev/null 2>&1; status=$?
    row "--pgn-out, a symlink to $link" sh -c "[ $status -eq 0 ] || echo exit $status; [ -f link-$link.pgn ] && [ ! -L link-$link.pgn ] || ls -l link-$link.pgn"
    whole_game "link-$link.pgn" || fail "link-$link.pgn: no whole game written"
  done
  kill "$victim"; wait "$victim" 2> /dev/null
  row "the other process's log untouched" sh -c "[ ! -s victim.log ] || echo 'it got the game'; [ -p linked-fifo ] || echo 'the FIFO replaced'"
  mkfifo fifo
  # A reader that waits for a writer no longer than a slow run could need.
  timeout 120 cat fifo > fifo.read &
  reader=$!
  play --pgn-out "$work/fifo" > /dev/null 2>&1; status=$?
  wait "$reader"
  row "--pgn-out FIFO" sh -c "[ -p fifo ] || echo replaced; [ $status -eq 0 ] || echo exit $status; grep -q '17\. Rd8# \*' fifo.read || echo 'the reader got no game'"
  play --pgn-out - > dash.out 2> dash.err; status=$?
  row "--pgn-out -" sh -c "[ $status -eq 2 ] || echo exit $status; [ ! -e ./- ] || echo 'a file named -'; grep -q 'standard output' dash.err || cat dash.err"
  # This process's own descriptors as typed are written through.
  play --pgn-out /dev/stdout > stdout.file 2> /dev/null; status=$?
  play --pgn-out /dev/stdout 2> /dev/null | cat > stdout.pipe
  row "--pgn-out /dev/stdout, a file and a pipe" sh -c "[ $status -eq 0 ] || echo exit $status; for f in stdout.file stdout.pipe; do grep -q '17\. Rd8# \*' \$f && grep -q '\"ended\"' \$f || echo \"\$f: not the game and the report\"; done"
  for own in /dev/stderr /dev/fd/3 /proc/self/fd/3; do
    play --pgn-out "$own" 3> own.file 2> own.err > /dev/null; status=$?
    [ "$own" = /dev/stderr ] && cp own.err own.file
    row "--pgn-out $own" sh -c "[ $status -eq 0 ] || echo exit $status; grep -q '17\. Rd8# \*' own.file || echo 'not the game'"
  done
  # Symlinks to a set-id file and to a world-writable one, both this user's.
  printf 'kept\n' > setid; chmod 4755 setid
  printf 'kept\n' > open; chmod 666 open
  for target in setid open; do
    ln -s "$target" "link-$target.pgn"
    play --pgn-out "link-$target.pgn" > /dev/null 2>&1
    row "--pgn-out, a symlink to $target ($(mode "$target"))" sh -c "[ ! -L link-$target.pgn ] && [ \"\$(stat -c %a link-$target.pgn)\" = 644 ] || echo \"\$(ls -l link-$target.pgn)\"; [ \"\$(cat $target)\" = kept ] || echo '$target written'"
    whole_game "link-$target.pgn" || fail "$target: no whole game written"
  done
  printf 'old\n' > own.pgn; chmod 6750 own.pgn
  play --pgn-out own.pgn > /dev/null 2>&1
  row "--pgn-out over a regular file of mode 6750" sh -c "[ \"\$(stat -c %a own.pgn)\" = 750 ] || ls -l own.pgn"
  whole_game own.pgn || fail "own.pgn: no whole game written"
  play --pgn-out new.pgn > /dev/null 2>&1
  row "--pgn-out, a new file" sh -c "[ \"\$(stat -c %a new.pgn)\" = 644 ] || ls -l new.pgn"
  left=$(ls -A "$work" | grep '^\.' || true)
  [ -z "$left" ] || fail "left behind: $left"
  ;;
readers)
  mkdir "$work/odd"
  mkfifo "$work/odd/fifo"
  ln -s /dev/zero "$work/odd/zero"
  mkdir "$work/odd/directory"
  truncate -s 1G "$work/odd/sparse"
  for reader in script pgn setup; do
    for odd in fifo zero directory sparse; do
      path=$work/odd/$odd
      case $reader in
      script) command=("$replay" --data "$data" "$path") ;;
      pgn) command=("$replay" --data "$data" --pgn "$path") ;;
      setup)
        rm -rf "$work/data"; mkdir "$work/data"; cp "$data"/* "$work/data/"
        rm "$work/data/chessdat.dat"
        case $odd in
        fifo) mkfifo "$work/data/chessdat.dat" ;;
        zero) ln -s /dev/zero "$work/data/chessdat.dat" ;;
        directory) mkdir "$work/data/chessdat.dat" ;;
        sparse) truncate -s 1G "$work/data/chessdat.dat" ;;
        esac
        printf 'shot s\n' > "$work/one.txt"
        command=("$replay" --data "$work/data" --shot-dir "$work" "$work/one.txt")
        ;;
      esac
      row="$reader $odd"
      started=$(date +%s%N)
      status=0
      # Generous limits for a loaded machine: a reader that blocks or reads
      # the whole gigabyte meets them, one that stops at once never does.
      timeout 60 /usr/bin/time -f '%M' -o "$work/rss" "${command[@]}" > "$work/out" 2> "$work/err" || status=$?
      took=$((($(date +%s%N) - started) / 1000000))
      rss=$(tail -1 "$work/rss")
      message=$(grep -v '^Mouse\|^ *$' "$work/err" | head -1)
      [ "$reader" = setup ] && message=$(grep -o '"ended": "[^"]*"' "$work/out")
      [ "$status" -ne 124 ] || fail "$row: still reading after 60 s"
      [ "$status" -ne 0 ] || fail "$row: exit status 0"
      [ "${rss:-0}" -lt 400000 ] || fail "$row: $rss kB of memory"
      before=$failures
      case $message in *FIFO*|*directory*|*device*|*"too large"*|*"longer than"*) ;; *) fail "$row: message '$message'" ;; esac
      [ "$failures" -eq "$before" ] && echo "ok   $row: $took ms, $rss kB, exit $status: $message"
    done
  done
  # A PGN file of 250 MB of spaces, under the size cap: read in memory far
  # below its size (it took four times its size), to "no game 1".
  head -c 250M /dev/zero | tr '\0' ' ' > "$work/odd/spaces.pgn"
  status=0
  timeout 120 /usr/bin/time -f '%M' -o "$work/rss" "$replay" --data "$data" --pgn "$work/odd/spaces.pgn" > /dev/null 2> "$work/err" || status=$?
  rm "$work/odd/spaces.pgn"
  rss=$(tail -1 "$work/rss")
  before=$failures
  [ "$status" -eq 2 ] || fail "pgn of 250 MB of spaces: exit $status"
  grep -q 'has no game 1' "$work/err" || fail "pgn of 250 MB of spaces: $(cat "$work/err")"
  [ "${rss:-0}" -lt 200000 ] || fail "pgn of 250 MB of spaces: $rss kB of memory"
  [ "$failures" -eq "$before" ] && echo "ok   pgn of 250 MB of spaces: $rss kB, exit $status: $(grep -v '^Mouse' "$work/err" | head -1)"
  # A recording cut in the middle of its last line plays everything before it.
  { printf '# chess --record, 2026.12.31 10:00:00\n'
    sed -n '/^left\|^right/p' "$games/opera_game.txt" | head -6
    printf 'at 30.000 pointer 26'; } > "$work/cut.txt"
  sed '$d' "$work/cut.txt" > "$work/whole.txt"
  "$replay" --data "$data" "$work/cut.txt" > "$work/cut.json" 2> "$work/cut.err"; status=$?
  "$replay" --data "$data" "$work/whole.txt" > "$work/whole.json" 2> /dev/null
  [ "$status" -eq 0 ] || fail "cut last line: exit $status"
  [ "$(grep -c 'cut short' "$work/cut.err")" -eq 1 ] || { fail "cut last line: not one warning"; cat "$work/cut.err"; }
  cmp -s "$work/cut.json" "$work/whole.json" || fail "cut last line: not the game before it"
  echo "ok   cut last line: $(grep 'cut short' "$work/cut.err")"
  ;;
esac
[ "$failures" -eq 0 ]
