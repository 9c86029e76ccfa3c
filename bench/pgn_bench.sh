#!/usr/bin/env bash
# Reading and replaying long PGN games with chess-replay --pgn, against the
# game's size, beside pgn-extract's own plain reading of the same file
# (pgn-extract -s -Wuci) as the reference from the same run:
#  - broken: "1. d4 d5" then "e4 " repeated, a game whose third move cannot
#    be made, of 25k, 50k and 100k plies on one line, and of 300k on 10 lines;
#  - legal: the knights out and back, every ply played, of 25k, 50k and 100k.
# Each figure is the median of REPS runs, the lowest and highest beside it;
# the last column is the time over that of the same kind's 25k game.
# Usage: pgn_bench.sh BUILD_DIR [REPS]
set -euo pipefail
build=$1 reps=${2:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
extract=$(command -v pgn-extract || echo /usr/games/pgn-extract)

broken() {  # plies, lines
    python3 -c "
import sys
plies, lines = int(sys.argv[1]), int(sys.argv[2])
print('1. d4 d5')
for _ in range(lines):
    print('e4 ' * ((plies - 2) // lines))
print('*')" "$1" "$2"
}
legal() {  # plies
    python3 -c "
import sys
moves = ['Nf3', 'Nf6', 'Ng1', 'Ng8']
words = []
for ply in range(int(sys.argv[1])):
    if ply % 2 == 0:
        words.append(str(ply // 2 + 1) + '.')
    words.append(moves[ply % 4])
    if ply % 16 == 15:
        words.append('\n')
print(' '.join(words) + ' *')" "$1"
}
seconds() {  # command... -> the median, lowest and highest of REPS runs
    local times=() start
    for _ in $(seq "$reps"); do
        start=$(date +%s%N)
        "$@" > /dev/null 2>&1 || true
        times+=($(( $(date +%s%N) - start )))
    done
    printf '%s\n' "${times[@]}" | sort -n |
        awk '{ t[NR] = $1 } END { printf "%.2f %.2f %.2f\n", t[int((NR + 1) / 2)] / 1e9, t[1] / 1e9, t[NR] / 1e9 }'
}

printf '%-30s %9s %24s %14s %8s\n' "PGN game" "size" "chess-replay --pgn (s)" "pgn-extract" "/25k"
for row in broken:25000:1 broken:50000:1 broken:100000:1 broken:300000:10 \
           legal:25000 legal:50000 legal:100000; do
    IFS=: read -r kind plies lines <<< "$row"
    file=$work/$kind-$plies.pgn
    if [ "$kind" = broken ]; then broken "$plies" "$lines" > "$file"; else legal "$plies" > "$file"; fi
    read -r median low high < <(seconds "$build/chess-replay" --data "$build/data" --pgn "$file")
    read -r reference _ _ < <(seconds "$extract" -s -Wuci "$file")
    if [ "$plies" = 25000 ]; then base=$median; fi
    name="$kind, $((plies / 1000))k plies"
    if [ "${lines:-1}" -gt 1 ]; then name="$name, $lines lines"; fi
    printf '%-30s %8sk %8s (%s to %s) %13ss %7.1fx\n' "$name" "$(( $(stat -c %s "$file") / 1000 ))" \
        "$median" "$low" "$high" "$reference" "$(awk -v a="$median" -v b="$base" 'BEGIN { print a / b }')"
    lines=
done
