#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Sourced by the test script: starts a private Xvfb at 1920x1080x24 on a free
# display number, exports DISPLAY, and stops it when the shell exits.
start_private_xvfb() {
  local n
  for n in $(seq 90 140); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp > /tmp/streetscene-xvfb-$n.log 2>&1 &
    XVFB_PID=$!
    for _ in $(seq 1 50); do
      if xdpyinfo -display ":$n" > /dev/null 2>&1; then
        export DISPLAY=":$n"
        trap 'kill "$XVFB_PID" 2>/dev/null || true' EXIT
        return 0
      fi
      sleep 0.1
    done
    kill "$XVFB_PID" 2>/dev/null || true
  done
  echo "could not start Xvfb" >&2
  return 1
}
