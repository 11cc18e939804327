// SPDX-License-Identifier: MIT
// The X display check; see XDisplay.h.
#include "window/XDisplay.h"

#include <xcb/xcb.h>

#include <cstdlib>

// Sorts out the causes the environment alone reveals, then makes a trial connection to the server
// and closes it again before reporting.
std::string XDisplayProblem(bool userChoseX11)
{
    const std::string howTo =
        "start streetscene from a desktop session, or start a virtual X server first, for example "
        "'Xvfb :1 -screen 0 1920x1080x24 &' and then 'DISPLAY=:1 streetscene'";
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // An empty variable counts as unset. This test must come before the next one, which lacks only
    // userChoseX11 and would catch this case too.
    if ((!display || !*display) && wayland && *wayland && userChoseX11)
        return "QT_QPA_PLATFORM asks for X11, and this Wayland session has no X display (DISPLAY is not set): "
               "leave QT_QPA_PLATFORM unset to run as a Wayland client, or install XWayland (the xwayland "
               "package) and enable it in the compositor's settings";
    if ((!display || !*display) && wayland && *wayland)
        return "the Wayland display '" + std::string(wayland) +
               "' cannot be reached and there is no X display (DISPLAY is not set): start streetscene from the "
               "desktop session itself, or install XWayland (the xwayland package) and enable it in the "
               "compositor's settings";
    // With DISPLAY unset, only a missing or empty WAYLAND_DISPLAY leads here.
    if (!display || !*display)
        return "no X display to open (DISPLAY is not set): " + howTo;
    // xcb_connect returns an object even when it fails, so the error is read from it, before
    // xcb_disconnect frees it on either outcome.
    xcb_connection_t* connection = xcb_connect(display, nullptr);
    const bool failed = xcb_connection_has_error(connection) != 0;
    xcb_disconnect(connection);
    if (failed)
        return "cannot open the X display '" + std::string(display) + "': " + howTo;
    return {};
}
