#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the pointer and menu window tests under KWin, as a KDE Plasma user
# runs the program: kwin_wayland nested in the current X display (the tests'
# own server), the tests' hand moving the pointer by relative motion through
# KWin's fake-input protocol. Through XWayland, or with "native" as a native
# Wayland client with XWayland off.
#   kwin.sh WINDOW_TESTS WAYLAND_HAND [native]
# /usr/bin/kwin_wayland carries a file capability that a sandbox may refuse
# to run ("Operation not permitted"): a plain copy runs, under the same name
# (KWin's own platform plugin loads only into a program of that name).
# XWayland's pointer devices accelerate by default; the tests compare a
# sweep with its sweep back exactly, so acceleration is switched off on them.
set -euo pipefail
tests=$1
hand=$2
mode=${3:-xwayland}
host=${DISPLAY:?the host display}
command -v kwin_wayland > /dev/null || { echo "kwin_wayland is not installed" >&2; exit 1; }

base=$(mktemp -d /tmp/streetscene-kwin.XXXXXX)
run="$base/run"
mkdir -p "$run" "$base/bin"
chmod 700 "$run"
cp "$(command -v kwin_wayland)" "$base/bin/kwin_wayland"
# KWin starts the programs named after its options with XWayland's display.
cat > "$base/report.sh" <<REPORT
#!/bin/sh
echo "\$DISPLAY" > "$run/display.new" && mv "$run/display.new" "$run/display"
REPORT
chmod +x "$base/report.sh"

if [ "$mode" = native ]; then
  xwayland=() report=()
else
  xwayland=(--xwayland) report=("$base/report.sh")
fi
env -i PATH="$PATH" HOME="$base" DISPLAY="$host" XDG_RUNTIME_DIR="$run" KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 \
  dbus-run-session "$base/bin/kwin_wayland" "${xwayland[@]}" --x11-display "$host" --width 1920 --height 1080 \
  --socket streetscene-kwin --no-lockscreen --no-global-shortcuts --no-kactivities "${report[@]}" \
  > "$base/kwin.log" 2>&1 &
kwin=$!
handpid=""
cleanup() {
  [ -n "$handpid" ] && kill "$handpid" 2> /dev/null || true
  # dbus-run-session does not pass the signal on: KWin (and its XWayland)
  # would go on running, and spinning, after the tests.
  # dbus-run-session ends its bus once KWin has ended, if it is let be.
  pkill -TERM -P "$kwin" -x kwin_wayland 2> /dev/null || true
  for _ in $(seq 1 50); do
    kill -0 "$kwin" 2> /dev/null || break
    sleep 0.1
  done
  pkill -KILL -P "$kwin" -x kwin_wayland 2> /dev/null || true
  kill "$kwin" 2> /dev/null || true
  wait "$kwin" 2> /dev/null || true
  rm -rf "$base"
}
trap cleanup EXIT
# shellcheck source=tests/window/xwayland-hand.sh
. "$(dirname "$0")/xwayland-hand.sh"
if [ "$mode" = native ]; then
  for _ in $(seq 1 150); do
    [ -S "$run/streetscene-kwin" ] && break
    sleep 0.1
  done
  [ -S "$run/streetscene-kwin" ] || { echo "KWin did not start" >&2; cat "$base/kwin.log" >&2; exit 1; }
  run_native "$run/streetscene-kwin" kwin "host:$host" "${KWIN_TRIALS:-}"
  exit
fi
for _ in $(seq 1 150); do
  [ -s "$run/display" ] && break
  sleep 0.1
done
[ -s "$run/display" ] || { echo "KWin did not start XWayland" >&2; cat "$base/kwin.log" >&2; exit 1; }
display=$(cat "$run/display")
for _ in $(seq 1 50); do
  xdpyinfo -display "$display" > /dev/null 2>&1 && break
  sleep 0.1
done

run_with_hand "$run/streetscene-kwin" "$display" kwin "${KWIN_TRIALS:-}"
