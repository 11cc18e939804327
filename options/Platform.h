// SPDX-License-Identifier: MIT
// Which Qt platform plugin the window runs on. Where the session is Wayland
// and the compositor offers what mouse look needs there (a locked pointer and
// relative motion, beside xdg-shell), the window is a native Wayland client;
// where it lacks them, the window goes through XWayland if there is one, and
// otherwise stays native with mouse look off (said once on standard error).
// Everywhere else, and whenever the user asks for X11 (QT_QPA_PLATFORM=xcb),
// X11. A value whose first plugin names Wayland ("wayland", "wayland-egl",
// "wayland;xcb") is the same as no value: the choice above. Any other choice the user made (offscreen, vnc, an xcb with
// arguments) is theirs to keep.
#pragma once

#include <functional>
#include <string>

// What a Wayland compositor offers; all false when it cannot be reached.
struct TWaylandOffer {
    bool Reached;
    bool XdgShell;
    bool PointerConstraints;
    bool RelativePointer;
};

struct TPlatformChoice {
    std::string Platform;                // the value QT_QPA_PLATFORM is to have
    bool MouseLook;                      // false: no way to follow the hand on this platform
    std::string Note;                    // for standard error, once; empty: nothing to say
    bool UserChoseX11OnWayland = false;  // QT_QPA_PLATFORM=xcb in a Wayland session
};

// userValue: QT_QPA_PLATFORM as the user set it (nullptr when unset);
// waylandSession: WAYLAND_DISPLAY is set; xDisplay: DISPLAY is set; probe
// asks the compositor, only when the choice depends on it.
TPlatformChoice ChoosePlatform(const char* userValue, bool waylandSession, bool xDisplay,
                               const std::function<TWaylandOffer()>& probe);

// Whether that platform is X11, where the program checks the X display
// itself before Qt would abort on it.
bool IsX11Platform(const std::string& platform);
