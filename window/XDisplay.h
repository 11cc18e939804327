// SPDX-License-Identifier: MIT
// Whether the X display the window would use can be opened, checked before
// Qt tries: Qt ends the process with an abort (and a core-dump message) when
// it cannot connect, where a user needs one line saying what to do.
//
// Asked whenever the window is to run on X11 (options/Platform.h says when).
// Kept apart from the Qt sources: X headers clash with Qt's.
#pragma once

#include <string>

// Empty when the display in DISPLAY can be opened; otherwise one line naming
// the display tried and how to get one. userChoseX11: QT_QPA_PLATFORM asked
// for X11 in a Wayland session.
std::string XDisplayProblem(bool userChoseX11 = false);
