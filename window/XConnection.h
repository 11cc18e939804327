// SPDX-License-Identifier: MIT
// Qt's own connection to the X server, for the few things the window asks of
// the server directly. Only for files that already include the X headers:
// their names clash with Qt's widget headers.
#pragma once

#include <QGuiApplication>

#include <xcb/xcb.h>

// Null when the program does not run on X (or before the application exists).
inline xcb_connection_t* QtXConnection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Not "RootWindow": that is a macro of Xlib's, which GL headers may bring in.
inline xcb_window_t RootWindowOf(xcb_connection_t* c)
{
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}
