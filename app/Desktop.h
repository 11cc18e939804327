// Facts about the X desktop the window lives on, asked of the X server
// directly (Qt does not expose them). Kept apart from the Qt files: the X
// headers' names clash with Qt's.
#pragma once

// Whether a window manager runs on the display (it names itself on the root
// window, as EWMH window managers do). False on other platforms.
bool WindowManagerRunning();
