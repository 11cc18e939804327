// SPDX-License-Identifier: MIT
// Which Qt platform plugin the window runs on. Mouse look warps the pointer,
// which only X11 allows, so a session that would start the Wayland plugin
// (Qt's default under Wayland) gets the X11 one instead and goes through
// XWayland. Any other choice the user made (offscreen, vnc, an xcb with
// arguments) is theirs to keep.
#pragma once

#include <string>

// The value QT_QPA_PLATFORM is to have, given what the user set (nullptr
// when unset): "xcb" when unset, empty or naming Wayland in any letter case
// ("wayland", "wayland-egl", "wayland;xcb"); otherwise the user's value.
std::string QpaPlatformToUse(const char* userValue);

// Whether that platform is X11, where the program checks the X display
// itself before Qt would abort on it.
bool IsX11Platform(const std::string& platform);
