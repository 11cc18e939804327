// SPDX-License-Identifier: MIT
// Facts about the X desktop the window lives on, asked of the X server
// directly (Qt does not expose them, or only in scaled coordinates). Kept
// apart from the widget files: the X headers' names clash with Qt's.
#pragma once

#include <QString>

#include <cstdint>

#include "navigation/Recentre.h"

// Whether a window manager runs on the display (it names itself on the root
// window, as EWMH window managers do). False on other platforms.
bool WindowManagerRunning();

// The monitor Qt names screenName, in device pixels of the screen: RandR's
// monitor of that name, else RandR's primary monitor, else the whole root
// window. Empty when there is no X connection.
TRect MonitorDeviceRect(const QString& screenName);

// Where a window's client area lies on the screen, in device pixels.
TRect WindowDeviceRect(uint32_t window);
