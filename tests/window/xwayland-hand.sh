# SPDX-License-Identifier: MIT
# Sourced by sway.sh and kwin.sh: starts the tests' hand on the compositor
# and runs the window tests with it, either through XWayland (run_with_hand)
# or as a native Wayland client (run_native).
# Uses $base (the run's folder), $hand and $tests; sets $handpid for the
# caller's clean-up.

start_hand() {  # WAYLAND_SOCKET
  mkfifo "$base/in"
  WAYLAND_DISPLAY=$1 "$hand" "$base" 2> "$base/hand.log" &
  handpid=$!
  for _ in $(seq 1 50); do
    grep -q ready "$base/hand.log" 2> /dev/null && break
    sleep 0.1
  done
}

# Switches acceleration off on XWayland's pointer devices (the tests compare
# a sweep with its sweep back exactly) and runs the tests through XWayland.
#   run_with_hand WAYLAND_SOCKET X_DISPLAY COMPOSITOR [GTEST_FILTER]
run_with_hand() {
  local socket=$1 display=$2 compositor=$3
  local filter=${4:-WindowTest.TheViewAfterStart*:WindowTest.*Sweep*:WindowTest.SingleJump*:WindowTest.SmallMove*:CompositorTest.*:PlatformChoice.*}
  start_hand "$socket"
  # XWayland has a pointer once the compositor has one.
  for _ in $(seq 1 50); do
    DISPLAY=$display xinput list --name-only 2> /dev/null | grep -q '^xwayland-pointer' && break
    sleep 0.1
  done
  for id in $(DISPLAY=$display xinput list --id-only 2> /dev/null); do
    DISPLAY=$display xinput set-prop "$id" "Device Accel Profile" -1 2> /dev/null || true
  done
  # WAYLAND_DISPLAY for the program runs the tests start; the tests' own
  # window stays on X11, whatever the session says.
  QT_QPA_PLATFORM=xcb STREETSCENE_HAND_DIR=$base STREETSCENE_COMPOSITOR=$compositor DISPLAY=$display WAYLAND_DISPLAY=$socket \
    ${STREETSCENE_WAYLAND_DEBUG:+WAYLAND_DEBUG=1} "$tests" --gtest_filter="$filter"
}

# The native tests: no X display at all in the tests' environment (the
# compositor runs without XWayland), Qt's Wayland platform, a runtime folder
# of the tests' own. SCREENSHOT tells the tests how to see the screen:
# "grim", or "host:DISPLAY" (the X display the compositor is nested in).
#   run_native WAYLAND_SOCKET COMPOSITOR SCREENSHOT [GTEST_FILTER]
run_native() {
  local socket=$1 compositor=$2 screenshot=$3 filter=${4:-Native*}
  start_hand "$socket"
  mkdir -p "$base/client-run" && chmod 700 "$base/client-run"
  env -u DISPLAY QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY="$socket" XDG_RUNTIME_DIR="$base/client-run" \
    STREETSCENE_HAND_DIR=$base STREETSCENE_COMPOSITOR=$compositor STREETSCENE_SCREENSHOT=$screenshot \
    ${STREETSCENE_WAYLAND_DEBUG:+WAYLAND_DEBUG=1} "$tests" --gtest_filter="$filter"
}
