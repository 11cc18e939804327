// SPDX-License-Identifier: MIT
// Facts about the desktop the window lives on. On X, asked of the X server
// directly (Qt does not expose them, or only in scaled coordinates); on
// Wayland, Qt's own, in device pixels. Kept apart from the widget files: the
// X headers' names clash with Qt's.
#pragma once

#include <QString>

#include <cstdint>

#include "navigation/Geometry.h"

// Whether the window runs as a native Wayland client.
bool OnWayland();

// Whether a window manager acts on the window's states: on X, one names
// itself on the root window, as EWMH window managers do; a Wayland
// compositor always does. False on other platforms.
bool WindowManagerRunning();

// The monitor Qt names screenName, in device pixels of the screen: RandR's
// monitor of that name, else RandR's primary monitor, else the whole root
// window. On Wayland, Qt's screen of that name. Empty otherwise. The window
// itself no longer asks (it re-centres on its own client area); the window
// tests do, to know where a monitor lies in device pixels.
TRect MonitorDeviceRect(const QString& screenName);

// Where a window's client area lies on the screen, in device pixels.
TRect WindowDeviceRect(uint32_t window);
