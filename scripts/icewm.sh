#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Sourced by the test script: turns the current display into a desktop run by
# IceWM, a window manager that keeps a window's full-screen size when the
# state is taken off it (openbox gives back the earlier bounds). Its settings
# live in a private folder, not under the user's home, and turn its taskbar
# off, so that only the window manager's own behaviour is tried.
# stop_icewm ends it.
start_icewm() {
  ICEWM_DIR="$(mktemp -d /tmp/streetscene-icewm.XXXXXX)"
  mkdir -p "$ICEWM_DIR/config" "$ICEWM_DIR/cache"
  cat > "$ICEWM_DIR/config/preferences" <<'PREFS'
ShowTaskBar=0
PREFS
  : > "$ICEWM_DIR/config/toolbar"
  : > "$ICEWM_DIR/config/startup"
  for _ in 1 2 3; do
    ICEWM_PRIVCFG="$ICEWM_DIR/config" XDG_CONFIG_HOME="$ICEWM_DIR/config" \
      XDG_CACHE_HOME="$ICEWM_DIR/cache" \
      icewm --config="$ICEWM_DIR/config/preferences" >> "$ICEWM_DIR/icewm.log" 2>&1 &
    ICEWM_PID=$!
    # Ready when it has named itself on the root window and says it handles
    # the full-screen state.
    for _ in $(seq 1 50); do
      if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" &&
        xprop -root _NET_SUPPORTED 2>/dev/null | grep -q "_NET_WM_STATE_FULLSCREEN"; then
        return 0
      fi
      kill -0 "$ICEWM_PID" 2>/dev/null || break
      sleep 0.1
    done
    kill "$ICEWM_PID" 2>/dev/null || true
    wait "$ICEWM_PID" 2>/dev/null || true
    ICEWM_PID=""
  done
  echo "IceWM did not come up:" >&2
  cat "$ICEWM_DIR/icewm.log" >&2
  return 1
}

stop_icewm() {
  if [ -n "${ICEWM_PID:-}" ]; then
    kill "$ICEWM_PID" 2>/dev/null || true
    wait "$ICEWM_PID" 2>/dev/null || true
  fi
  ICEWM_PID=""
  # Gone from the root window once it has ended, so that what runs next on
  # the display does not take it for a running window manager.
  for _ in $(seq 1 30); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" || break
    sleep 0.1
  done
  rm -rf "${ICEWM_DIR:-/nonexistent}"
}
