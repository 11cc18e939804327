// SPDX-License-Identifier: MIT
// Whether the X display the window would use can be opened, checked before
// Qt tries: Qt ends the process with an abort (and a core-dump message) when
// it cannot connect, where a user needs one line saying what to do.
//
// The program always runs on X11 (under Wayland through XWayland): pointer
// warping, which mouse look depends on, has no meaning for a native Wayland
// client. Kept apart from the Qt sources: X headers clash with Qt's.
#pragma once

#include <string>

// Empty when the display in DISPLAY can be opened; otherwise one line naming
// the display tried and how to get one (in a Wayland session: XWayland).
std::string XDisplayProblem();
