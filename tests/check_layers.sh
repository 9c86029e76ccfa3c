#!/usr/bin/env bash
# The layers of src/ run one way, bottom up: the chess core and shared (each
# on its own), platform, then rules and sound (side by side), display,
# input, game. A file may include its own
# folder and the folders below it, nothing above and nothing beside it.
# Usage: check_layers.sh SRC_DIR; prints every include against the order.
set -euo pipefail
src=${1:?usage: check_layers.sh SRC_DIR}

# Each folder and what it may include besides itself.
declare -A below=(
  [chess]=""
  [shared]=""
  [platform]="shared"
  [rules]="chess shared platform"
  [sound]="shared platform"
  [display]="chess shared platform rules sound"
  [input]="chess shared platform rules sound display"
  [game]="chess shared platform rules sound display input"
)

faults=0
while IFS= read -r file; do
  folder=${file#"$src"/}
  folder=${folder%%/*}
  if [[ -z ${below[$folder]+set} ]]; then
    echo "$file: the folder $folder has no place in the order"
    faults=$((faults + 1))
    continue
  fi
  while IFS=: read -r line included; do
    target=${included%%/*}
    [[ $included == */* ]] || continue  # a file of the same folder
    [[ $target == "$folder" ]] && continue
    if [[ " ${below[$folder]} " != *" $target "* ]]; then
      echo "$file:$line: $folder/ includes \"$included\", which is not below it"
      faults=$((faults + 1))
    fi
  done < <(grep -n -o -E '^#include "[^"]+"' "$file" | sed -E 's/^([0-9]+):#include "(.*)"$/\1:\2/')
done < <(find "$src" -type f \( -name '*.h' -o -name '*.cpp' \) | sort)

if [ "$faults" -gt 0 ]; then
  echo "$faults includes against the layers"
  exit 1
fi
echo "every include runs down the layers"
