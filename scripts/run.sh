#!/usr/bin/env bash
# Installs what is missing, builds the program (optimised) and starts it on
# the current display.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build build -j"$(nproc)" --target streetscene

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "streetscene needs a graphical display, and none is set (DISPLAY is empty)." >&2
  echo "Run it from a desktop session, or start a virtual one first, for example:" >&2
  echo "  Xvfb :1 -screen 0 1920x1080x24 & DISPLAY=:1 bash scripts/run.sh" >&2
  exit 1
fi
# Qt warns on every start when the session has no runtime directory (root, Xvfb).
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR="/tmp/runtime-$(id -u)"
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
fi
exec ./build/streetscene
