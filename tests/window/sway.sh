#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the pointer and menu window tests under sway, the way a sway user
# runs the program: sway's headless backend with the pixman renderer, the
# tests' hand (a virtual pointer and keyboard) moving the pointer by relative
# motion through sway as a mouse does. Through XWayland, or with "native" as
# a native Wayland client with XWayland off.
#   sway.sh WINDOW_TESTS WAYLAND_HAND [native]
# sway will not run as root: it runs as the unprivileged user nobody, and
# lets root's clients into XWayland. XWayland's pointer devices accelerate
# by default; the tests compare a sweep with its sweep back exactly, so
# acceleration is switched off on them.
set -euo pipefail
tests=$1
hand=$2
mode=${3:-xwayland}
command -v sway > /dev/null || { echo "sway is not installed" >&2; exit 1; }

user=nobody
base=$(mktemp -d /tmp/streetscene-sway.XXXXXX)
run="$base/run" home="$base/home"
mkdir -p "$run" "$home"
chmod 700 "$run"
chown "$user": "$run" "$home"
chmod 755 "$base"
if [ "$mode" = native ]; then
  xwayland="xwayland disable"
  report=""
else
  xwayland="xwayland force"
  report="exec sh -c 'xhost +si:localuser:root > /dev/null; echo \"\$DISPLAY\" > $run/display'"
fi
cat > "$base/config" <<CONF
$xwayland
output HEADLESS-1 mode 1920x1080 position 0 0
default_border none
default_floating_border none
focus_follows_mouse no
seat seat0 pointer_constraint enable
$report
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
# shellcheck source=tests/window/xwayland-hand.sh
. "$(dirname "$0")/xwayland-hand.sh"
if [ "$mode" = native ]; then
  for _ in $(seq 1 100); do
    socket=$(find "$run" -maxdepth 1 -name 'wayland-*' ! -name '*.lock' | head -n 1)
    [ -n "$socket" ] && break
    sleep 0.1
  done
  [ -n "$socket" ] || { echo "sway did not start" >&2; cat "$base/sway.log" >&2; exit 1; }
  run_native "$socket" sway grim "${SWAY_TRIALS:-}"
  exit
fi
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

run_with_hand "$socket" "$display" sway "${SWAY_TRIALS:-}"
