#!/usr/bin/env bash
# Makes the README's pictures with the program's own --snapshot (no display
# needed) into docs/: the start view, the street with the lamps off, the view
# back along the road, and the street with the buildings hidden.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF > /dev/null
cmake --build build -j"$(nproc)" --target streetscene

mkdir -p docs
shot() {  # name, then the snapshot options
  local name=$1; shift
  env -u DISPLAY -u WAYLAND_DISPLAY ./build/streetscene --snapshot "docs/$name.png" --size 960x540 "$@"
  echo "docs/$name.png ($(stat -c %s "docs/$name.png") bytes)"
}
shot start
shot lamps-off --lamps off
shot back-along-the-road --view 3 --sun 3
shot no-buildings --hide buildings
