#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Sourced by the test script: starts a private X.Org server with the dummy
# video driver (scripts/xorg-dummy.conf) on a free display number and gives it
# two monitors whose primary does not start at the origin: the primary
# (DUMMY0, 1920x1080) on the right at (1920, 0), the other (DUMMY1) on the
# left and 400 pixels lower. Exports DISPLAY; stop_monitors ends the server.
start_monitors() {
  local n
  for n in $(seq 150 199); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    MONITORS_LOG="/tmp/streetscene-xorg-$n.log"
    Xorg ":$n" -config "$PWD/scripts/xorg-dummy.conf" -noreset -nolisten tcp \
      -logfile "$MONITORS_LOG" > /dev/null 2>&1 &
    MONITORS_PID=$!
    for _ in $(seq 1 100); do
      if xdpyinfo -display ":$n" > /dev/null 2>&1; then
        export DISPLAY=":$n"
        xrandr --addmode DUMMY1 1920x1080 2>/dev/null || true
        xrandr --fb 3840x1480 \
          --output DUMMY0 --mode 1920x1080 --pos 1920x0 --primary \
          --output DUMMY1 --mode 1920x1080 --pos 0x400 && return 0
        echo "xrandr could not arrange the monitors" >&2
        stop_monitors
        return 1
      fi
      sleep 0.1
    done
    kill "$MONITORS_PID" 2>/dev/null || true
  done
  echo "could not start X.Org with the dummy driver (see ${MONITORS_LOG:-its log})" >&2
  return 1
}

stop_monitors() {
  kill "${MONITORS_PID:-}" 2>/dev/null || true
  wait "${MONITORS_PID:-}" 2>/dev/null || true
}
