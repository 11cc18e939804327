// X desktop facts; see Desktop.h.
#include "app/Desktop.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

// Asks the X server in two round trips: first for the atom of the property's name, then for that
// property on the root window of the first screen. With no X11 connection, or when a reply fails,
// the answer is false.
bool WindowManagerRunning()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return false;
    const char name[] = "_NET_SUPPORTING_WM_CHECK";
    // The 1 means "only if it exists": a name nobody has interned comes back as XCB_ATOM_NONE
    // instead of being created.
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, std::strlen(name), name), nullptr);
    if (!atom)
        return false;
    bool running = false;
    if (atom->atom != XCB_ATOM_NONE) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        xcb_get_property_reply_t* prop = xcb_get_property_reply(
            c, xcb_get_property(c, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
        if (prop) {
            // The length is checked before the value is read, since an absent property has no
            // bytes.
            running = xcb_get_property_value_length(prop) == sizeof(xcb_window_t) &&
                      *static_cast<xcb_window_t*>(xcb_get_property_value(prop)) != XCB_WINDOW_NONE;
            std::free(prop);
        }
    }
    std::free(atom);
    return running;
}
