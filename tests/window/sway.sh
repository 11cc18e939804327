#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the pointer and menu window tests through XWayland under sway, the
# way a sway user runs the program: sway's headless backend with the pixman
# renderer, XWayland on, the tests' hand (a virtual pointer and keyboard)
# moving the pointer by relative motion through sway as a mouse does.
#   sway.sh WINDOW_TESTS WAYLAND_HAND
# sway will not run as root: it runs as the unprivileged user nobody, and
# lets root's clients into XWayland. XWayland's pointer devices accelerate
# by default; the tests compare a sweep with its sweep back exactly, so
# acceleration is switched off on them.
set -euo pipefail
tests=$1
hand=$2
command -v sway > /dev/null || { echo "sway is not installed" >&2; exit 1; }

user=nobody
base=$(mktemp -d /tmp/streetscene-sway.XXXXXX)
run="$base/run" home="$base/home"
mkdir -p "$run" "$home"
chmod 700 "$run"
chown "$user": "$run" "$home"
chmod 755 "$base"
cat > "$base/config" <<CONF
xwayland force
output HEADLESS-1 mode 1920x1080 position 0 0
default_border none
default_floating_border none
focus_follows_mouse no
seat seat0 pointer_constraint enable
exec sh -c 'xhost +si:localuser:root > /dev/null; echo "\$DISPLAY" > $run/display'
CONF

env -i PATH="$PATH" HOME="$home" XDG_RUNTIME_DIR="$run" WLR_BACKENDS=headless WLR_RENDERER=pixman \
  WLR_LIBINPUT_NO_DEVICES=1 setpriv --reuid="$user" --regid=nogroup --clear-groups \
  sway -c "$base/config" > "$base/sway.log" 2>&1 &
sway=$!
handpid=""
cleanup() {
  [ -n "$handpid" ] && kill "$handpid" 2> /dev/null || true
  kill "$sway" 2> /dev/null || true
  wait "$sway" 2> /dev/null || true
  rm -rf "$base"
}
trap cleanup EXIT
for _ in $(seq 1 100); do
  [ -s "$run/display" ] && break
  sleep 0.1
done
[ -s "$run/display" ] || { echo "sway did not start XWayland" >&2; cat "$base/sway.log" >&2; exit 1; }
display=$(cat "$run/display")
socket=$(find "$run" -maxdepth 1 -name 'wayland-*' ! -name '*.lock' | head -n 1)
for _ in $(seq 1 50); do
  xdpyinfo -display "$display" > /dev/null 2>&1 && break
  sleep 0.1
done

# shellcheck source=tests/window/xwayland-hand.sh
. "$(dirname "$0")/xwayland-hand.sh"
run_with_hand "$socket" "$display" sway "${SWAY_TRIALS:-}"
