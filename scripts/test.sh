#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, checks the include order and the style, builds,
# and runs every test: the pure, headless-GL and real-window tests in a
# normal build (under a private Xvfb, bare and again with a window manager
# and a panel, under IceWM, on a private X.Org server with two monitors, and
# under sway and KWin natively and through XWayland), the threading tests
# under ThreadSanitizer, and the whole suite under AddressSanitizer with
# UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="$(nproc)"

bash scripts/install-deps.sh --test
# shellcheck source=scripts/xvfb.sh
. scripts/xvfb.sh
start_private_xvfb
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-/tmp/runtime-$(id -u)}"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb

status=0
run_suite() {  # name, build dir, cmake options..., then -- ctest options...
  local name=$1 dir=$2; shift 2
  local cmake_opts=() ctest_opts=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do cmake_opts+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  ctest_opts=("$@")
  echo "=== $name"
  cmake -S . -B "$dir" -DSTREETSCENE_WERROR=ON "${cmake_opts[@]}" > /dev/null
  cmake --build "$dir" -j"$jobs"
  ctest_in "$dir" "${ctest_opts[@]}" || status=1
}

# LeakSanitizer's own stop-the-world at exit now and then crashes ("Tracer
# caught signal 11") after every test in the process has passed: a fault of
# the checker, not a finding. When that is the only kind of failure, those
# tests run once more, still under the checker; any other failure stands.
ctest_in() {  # build dir, ctest options...
  local dir=$1 log rc=0 failed crashed
  shift
  log="$(mktemp)"
  (cd "$dir" && ctest --output-on-failure "$@") 2>&1 | tee "$log" || rc=$?
  if [ $rc -ne 0 ]; then
    failed="$(grep -cE '^ *[0-9]+/[0-9]+ Test +#[0-9]+: .*\*\*\*(Failed|Exception|Timeout)' "$log" || true)"
    crashed="$(grep -c 'LeakSanitizer has encountered a fatal error' "$log" || true)"
    if [ "$failed" -gt 0 ] && [ "$failed" -eq "$crashed" ]; then
      echo "=== the leak checker itself crashed in $failed test(s): once more"
      (cd "$dir" && ctest --output-on-failure --rerun-failed) && rc=0
    fi
  fi
  rm -f "$log"
  return $rc
}

# The include order and the checked style (layout, clang-tidy, cppcheck):
# a finding fails the run, as a failing test does.
echo "=== layers and style"
bash scripts/check-layers.sh || status=1
bash scripts/lint.sh build-lint || status=1

# The main build: every test but the compositors', which start servers of
# their own and run once, below. Its window tests run on the bare private
# Xvfb, again at scale factors 2, 1.5 and 1.25 (window_scale_*), and inside a
# nested Xephyr whose pointer follows the host pointer by position
# (window_nested); the package checks run only here.
run_suite "tests" build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -- -LE compositor

# The same window tests on an ordinary desktop: a window manager, and a panel
# that takes a strip of the screen from maximised windows.
echo "=== window tests with a window manager and a panel"
# shellcheck source=scripts/desktop.sh
. scripts/desktop.sh
if start_desktop; then
  (cd build-test && ctest --output-on-failure -L window) || status=1
  stop_desktop
else
  stop_desktop
  status=1
fi

# Leaving the full-screen state under IceWM, which keeps a window's
# full-screen size when the state is taken off it, where openbox gives back
# the earlier bounds.
echo "=== window tests under IceWM"
# shellcheck source=scripts/icewm.sh
. scripts/icewm.sh
if start_icewm; then
  (cd build-test && ./tests/window_tests --gtest_filter='*FullScreen*:*Windowed*') || status=1
  stop_icewm
else
  stop_icewm
  status=1
fi

# Two monitors, the primary away from the origin (X.Org's dummy video driver).
echo "=== window tests on two monitors"
(
  # shellcheck source=scripts/monitors.sh
  . scripts/monitors.sh
  trap stop_monitors EXIT
  start_monitors && cd build-test && ctest --output-on-failure -L window
) || status=1

# Under sway and under KWin, natively and through XWayland, with the tests'
# own hand on the compositors' input protocols (tests/window/sway.sh and
# kwin.sh start the compositor, and XWayland, themselves; KWin nests in the
# private Xvfb).
echo "=== window tests under sway and KWin, natively and through XWayland"
(cd build-test && ctest --output-on-failure -L compositor) || status=1

export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tests/tsan.supp"
run_suite "ThreadSanitizer: tick, navigation and frames" build-tsan \
  -DCMAKE_BUILD_TYPE=Debug -DSTREETSCENE_SANITIZE=thread -DSTREETSCENE_BUILD_APP=OFF \
  -- -L "pure|stress"

# The checker's own record of dynamic TLS blocks goes stale in a long GL test
# (it read a block at 0x9f6 and crashed the tracer at every exit), so it is
# not kept: those blocks are heap chunks the threads' static TLS still points
# to, and are scanned as such; a real leak is still reported.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
run_suite "AddressSanitizer + UndefinedBehaviorSanitizer" build-asan \
  -DCMAKE_BUILD_TYPE=Debug -DSTREETSCENE_SANITIZE=address \
  -- -LE "window|compositor"
# The window tests load Qt's and Mesa's plugins, which leave a few small
# allocations behind in libraries they unload at exit, where no suppression
# can name them: here leaks are not checked, every other error still is.
echo "=== AddressSanitizer + UndefinedBehaviorSanitizer: window tests"
(cd build-asan && ASAN_OPTIONS="detect_leaks=0:abort_on_error=1" ctest --output-on-failure -L window) || status=1

if [ $status -eq 0 ]; then echo "All test suites passed."; else echo "Some test suites failed."; fi
exit $status
