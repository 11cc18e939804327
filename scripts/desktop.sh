#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Sourced by the test script: turns the current display into an ordinary
# desktop, with the openbox window manager and a tint2 panel 30 pixels high
# along the top edge that reserves its space (so a maximised window would get
# only the rest of the screen). Their settings live in a private folder, not
# under the user's home. stop_desktop ends both.
start_desktop() {
  DESKTOP_DIR="$(mktemp -d /tmp/streetscene-desktop.XXXXXX)"
  mkdir -p "$DESKTOP_DIR/config" "$DESKTOP_DIR/cache"
  cat > "$DESKTOP_DIR/tint2rc" <<'RC'
panel_items = T
panel_position = top center horizontal
panel_size = 100% 30
panel_layer = top
strut_policy = follow_size
panel_dock = 0
taskbar_mode = single_desktop
autohide = 0
RC
  local attempt
  for attempt in 1 2 3; do
    XDG_CONFIG_HOME="$DESKTOP_DIR/config" XDG_CACHE_HOME="$DESKTOP_DIR/cache" \
      openbox --sm-disable >> "$DESKTOP_DIR/openbox.log" 2>&1 &
    DESKTOP_WM_PID=$!
    for _ in $(seq 1 50); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break 2
      sleep 0.1
    done
    kill "$DESKTOP_WM_PID" 2>/dev/null || true
    DESKTOP_WM_PID=""
  done
  if [ -z "${DESKTOP_WM_PID:-}" ]; then
    echo "the window manager did not come up:" >&2
    cat "$DESKTOP_DIR/openbox.log" >&2
    return 1
  fi
  XDG_CONFIG_HOME="$DESKTOP_DIR/config" XDG_CACHE_HOME="$DESKTOP_DIR/cache" \
    tint2 -c "$DESKTOP_DIR/tint2rc" > "$DESKTOP_DIR/tint2.log" 2>&1 &
  DESKTOP_PANEL_PID=$!
  # Ready when the window manager has taken the panel's strip off the work area.
  for _ in $(seq 1 50); do
    xprop -root _NET_WORKAREA 2>/dev/null | grep -q "= 0, 30," && return 0
    sleep 0.1
  done
  echo "the window manager and panel did not come up:" >&2
  cat "$DESKTOP_DIR"/*.log >&2
  return 1
}

stop_desktop() {
  kill "${DESKTOP_PANEL_PID:-}" "${DESKTOP_WM_PID:-}" 2>/dev/null || true
  wait "${DESKTOP_PANEL_PID:-}" "${DESKTOP_WM_PID:-}" 2>/dev/null || true
  rm -rf "${DESKTOP_DIR:-/nonexistent}"
}
