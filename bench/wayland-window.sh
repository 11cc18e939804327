#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The window benchmark on one Wayland compositor, natively and through
# XWayland, in one run: sway's headless backend with the pixman renderer and
# XWayland on, the program started as a sway user starts it (native by
# itself; QT_QPA_PLATFORM=xcb for XWayland). Prints each flight's summary.
#   bench/wayland-window.sh STREETSCENE [ROUNDS]
set -euo pipefail
program=$(realpath "$1")
rounds=${2:-2}
command -v sway > /dev/null || { echo "sway is not installed" >&2; exit 1; }

base=$(mktemp -d /tmp/streetscene-bench.XXXXXX)
run="$base/run" home="$base/home" client="$base/client"
mkdir -p "$run" "$home" "$client"
chmod 700 "$run" "$client"
chown nobody: "$run" "$home"
chmod 755 "$base"
cat > "$base/config" <<CONF
xwayland force
output HEADLESS-1 mode 1920x1080 position 0 0
default_border none
seat seat0 pointer_constraint enable
exec sh -c 'xhost +si:localuser:root > /dev/null; echo "\$DISPLAY" > $run/display'
CONF
# sway will not run as root.
env -i PATH="$PATH" HOME="$home" XDG_RUNTIME_DIR="$run" WLR_BACKENDS=headless WLR_RENDERER=pixman \
  WLR_LIBINPUT_NO_DEVICES=1 setpriv --reuid=nobody --regid=nogroup --clear-groups \
  sway -c "$base/config" > "$base/sway.log" 2>&1 &
sway=$!
trap 'kill $sway 2> /dev/null || true; wait $sway 2> /dev/null || true; rm -rf "$base"' EXIT
for _ in $(seq 1 100); do
  [ -s "$run/display" ] && break
  sleep 0.1
done
[ -s "$run/display" ] || { echo "sway did not start XWayland" >&2; cat "$base/sway.log" >&2; exit 1; }
socket=$(find "$run" -maxdepth 1 -name 'wayland-*' ! -name '*.lock' | head -n 1)

flight() {  # name, QT_QPA_PLATFORM value or "" for the program's own choice
  local platform=()
  [ -n "$2" ] && platform=(QT_QPA_PLATFORM="$2")
  echo "--- $1"
  env -u QT_QPA_PLATFORM DISPLAY="$(cat "$run/display")" WAYLAND_DISPLAY="$socket" XDG_RUNTIME_DIR="$client" \
    "${platform[@]}" "$program" --benchmark | grep -E '^(whole run|GL renderer|size):'
}
for _ in $(seq 1 "$rounds"); do
  flight "native Wayland" ""
  flight "through XWayland" xcb
done
