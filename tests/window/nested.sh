#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the nested-server window tests: starts Xephyr on a free display inside
# the current one (the host), puts its window on the host's primary monitor,
# and runs the given window_tests binary inside it, where the tests move the
# host pointer as the user's hand.
#   nested.sh WINDOW_TESTS
set -euo pipefail
tests=$1
host=${DISPLAY:?the host display}

n=""
for d in $(seq 150 199); do
  [ -e "/tmp/.X11-unix/X$d" ] || [ -e "/tmp/.X$d-lock" ] && continue
  n=$d
  break
done
[ -n "$n" ] || { echo "no free display number" >&2; exit 1; }

Xephyr ":$n" -screen 1280x720 -no-host-grab -nolisten tcp > "/tmp/streetscene-xephyr-$n.log" 2>&1 &
xephyr=$!
trap 'kill "$xephyr" 2>/dev/null || true; wait "$xephyr" 2>/dev/null || true' EXIT
for _ in $(seq 1 100); do
  xdpyinfo -display ":$n" > /dev/null 2>&1 && break
  sleep 0.1
done
xdpyinfo -display ":$n" > /dev/null 2>&1 || { echo "Xephyr did not start" >&2; cat "/tmp/streetscene-xephyr-$n.log" >&2; exit 1; }

# Its window onto the host's primary monitor (where the host pointer may go).
window=$(xdotool search --sync --name "^Xephyr on :$n[.]" | head -n 1)
# (Xvfb names no primary: its one monitor then.)
read -r px py < <(xrandr --listmonitors | awk 'NR > 1 { split($3, a, "+"); at = a[2] " " a[3]; if (!first) first = at; if ($2 ~ /\*/) primary = at }
                                               END { print (primary ? primary : first) }')
xdotool windowmove --sync "$window" "$((px + 40))" "$((py + 60))" || true
sleep 0.3
origin=$(xwininfo -id "$window" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF } END { print x, y }')

export STREETSCENE_HOST_DISPLAY=$host STREETSCENE_NESTED_AT=$origin
DISPLAY=":$n" "$tests" --gtest_filter='NestedServerTest.*'
