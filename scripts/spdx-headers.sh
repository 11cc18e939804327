#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Puts the licence's SPDX line at the head of every source file (C++ sources
# and headers, shell scripts, CMake files, the CI entry): "// ..." in C++,
# "# ..." elsewhere, after a "#!" line where there is one. Files that already
# name a licence in their first lines are left alone, so running it again
# changes nothing; run it after merging branches that add files.
#   bash scripts/spdx-headers.sh          add the missing lines
#   bash scripts/spdx-headers.sh --check  list files without one; fail if any
set -euo pipefail
cd "$(dirname "$0")/.."

licence="SPDX-License-Identifier: MIT"
check=false
[ "${1:-}" = "--check" ] && check=true

source_files() {
  if git rev-parse --is-inside-work-tree > /dev/null 2>&1; then
    git ls-files --cached --others --exclude-standard
  else
    find . -path './build*' -prune -o -path ./.git -prune -o -type f -print | sed 's|^\./||'
  fi | grep -E '(\.(cpp|h|sh|cmake)$|(^|/)CMakeLists\.txt$|^\.ci/run$)' | sort -u
}

missing=0
while IFS= read -r file; do
  [ -f "$file" ] || continue
  head -n 5 "$file" | grep -q 'SPDX-License-Identifier:' && continue
  if $check; then
    echo "no SPDX line: $file"
    missing=$((missing + 1))
    continue
  fi
  case "$file" in
    *.cpp | *.h) line="// $licence" ;;
    *) line="# $licence" ;;
  esac
  if [ ! -s "$file" ]; then
    echo "$line" > "$file"
  elif head -n 1 "$file" | grep -q '^#!'; then
    sed -i "1a $line" "$file"
  else
    sed -i "1i $line" "$file"
  fi
  echo "added: $file"
done < <(source_files)

if $check && [ "$missing" -gt 0 ]; then
  echo "$missing source file(s) without an SPDX line; run: bash scripts/spdx-headers.sh"
  exit 1
fi
exit 0
