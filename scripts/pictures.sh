#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the README's pictures with the program's own --snapshot (no display
# needed) into docs/: the start view, the street with the lamps off, the view
# back along the road, and the street with the buildings hidden; and the
# benchmark's frame-time plot from a flight in the real window, on a private
# Xvfb (run it on an otherwise idle machine).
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

# shellcheck source=scripts/xvfb.sh
. scripts/xvfb.sh
start_private_xvfb
QT_QPA_PLATFORM=xcb ./build/streetscene --benchmark --benchmark-plot docs/benchmark.png \
  --benchmark-plot-size 1200x600 | tail -n 6
echo "docs/benchmark.png ($(stat -c %s docs/benchmark.png) bytes)"
