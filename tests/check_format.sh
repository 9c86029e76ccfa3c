#!/usr/bin/env bash
# Every C++ file of the tree follows .clang-format (data tables are marked off
# in the files themselves). Usage: check_format.sh SOURCE_DIR; names each
# file that does not.
set -euo pipefail
top=${1:?usage: check_format.sh SOURCE_DIR}
cd "$top"
faults=0
while IFS= read -r file; do
  if ! clang-format --dry-run --Werror "$file" >/dev/null 2>&1; then
    echo "$file does not follow .clang-format (clang-format -i $file)"
    faults=$((faults + 1))
  fi
done < <(find src tests tools bench -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
[ "$faults" -eq 0 ] || { echo "$faults files to format"; exit 1; }
echo "every file follows .clang-format"
