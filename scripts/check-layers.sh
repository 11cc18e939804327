#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The layering rule: each folder of the program is one library, and its
# includes run one way, down this order (folders on one line are side by
# side and include neither each other):
#   cli -> offscreen -> window -> tick, options, offscreen/headless
#       -> commands -> scene -> navigation, lighting
# A file may include its own folder's headers and those of any folder below
# it; an include of a folder beside it or above it is a finding, and so is a
# C++ file in a folder the order does not name (a new folder takes its place
# here first). Tests and the benchmarks sit above everything and are not
# checked. Reads the files git knows of (tracked, or new and not ignored).
# Exits 1 on a finding, 2 when there is nothing to read.
set -euo pipefail
cd "$(dirname "$0")/.."

rank_of() {  # folder -> its depth in the order
  case "$1" in
    cli) echo 0 ;;
    offscreen) echo 1 ;;
    window) echo 2 ;;
    tick | options | offscreen/headless) echo 3 ;;
    commands) echo 4 ;;
    scene) echo 5 ;;
    navigation | lighting) echo 6 ;;
    *) echo "" ;;
  esac
}

folder_of() {  # path -> the library folder it belongs to (offscreen/headless before offscreen)
  case "$1" in
    offscreen/headless/*) echo offscreen/headless ;;
    */*) echo "${1%%/*}" ;;
    *) echo "" ;;
  esac
}

mapfile -d '' files < <(git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h' || true)
if [ ${#files[@]} -eq 0 ]; then
  echo "layers: git lists no C++ files (not a git checkout?)" >&2
  exit 2
fi

findings=0
for file in "${files[@]}"; do
  case "$file" in
    tests/* | bench/*) continue ;;
  esac
  from="$(folder_of "$file")"
  from_rank="$(rank_of "$from")"
  if [ -z "$from_rank" ]; then
    echo "$file: in a folder the order does not name"
    findings=$((findings + 1))
    continue
  fi
  while IFS= read -r target; do
    to="$(folder_of "$target")"
    to_rank="$(rank_of "$to")"
    [ -n "$to_rank" ] || continue  # not one of our folders (a system or generated header)
    [ "$to" = "$from" ] && continue
    if [ "$to_rank" -le "$from_rank" ]; then
      echo "$file: includes $target (${to} is not below ${from})"
      findings=$((findings + 1))
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done

if [ "$findings" -gt 0 ]; then
  echo "layers: $findings include(s) against the order"
  exit 1
fi
echo "layers: every include runs down the order"
