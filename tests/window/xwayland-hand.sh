# SPDX-License-Identifier: MIT
# Sourced by sway.sh and kwin.sh: starts the tests' hand on the compositor,
# switches acceleration off on XWayland's pointer devices (the tests compare
# a sweep with its sweep back exactly), and runs the window tests through
# XWayland with the hand.
#   run_with_hand WAYLAND_SOCKET X_DISPLAY COMPOSITOR [GTEST_FILTER]
# Uses $base (the run's folder), $hand and $tests; sets $handpid for the
# caller's clean-up.
run_with_hand() {
  local socket=$1 display=$2 compositor=$3
  local filter=${4:-WindowTest.TheViewAfterStart*:WindowTest.*Sweep*:WindowTest.SingleJump*:WindowTest.SmallMove*:CompositorTest.*}
  mkfifo "$base/in"
  WAYLAND_DISPLAY=$socket "$hand" "$base" 2> "$base/hand.log" &
  handpid=$!
  for _ in $(seq 1 50); do
    grep -q ready "$base/hand.log" 2> /dev/null && break
    sleep 0.1
  done
  # XWayland has a pointer once the compositor has one.
  for _ in $(seq 1 50); do
    DISPLAY=$display xinput list --name-only 2> /dev/null | grep -q '^xwayland-pointer' && break
    sleep 0.1
  done
  for id in $(DISPLAY=$display xinput list --id-only 2> /dev/null); do
    DISPLAY=$display xinput set-prop "$id" "Device Accel Profile" -1 2> /dev/null || true
  done
  STREETSCENE_HAND_DIR=$base STREETSCENE_COMPOSITOR=$compositor DISPLAY=$display "$tests" --gtest_filter="$filter"
}
