// SPDX-License-Identifier: MIT
// X desktop facts; see Desktop.h.
#include "window/Desktop.h"

#include "window/XConnection.h"

#include <QScreen>

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

namespace {

// xcb hands each reply over as a malloc'd block that the caller must release with free, not
// delete. Reply does this on every return path, and a null reply never reaches the deleter.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeDeleter>;

// RandR names a monitor by atom, so turning it into text costs a round trip to the server. A
// failed request gives an empty string.
std::string AtomName(xcb_connection_t* c, xcb_atom_t atom)
{
    Reply<xcb_get_atom_name_reply_t> r(xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atom), nullptr));
    if (!r)
        return {};
    // The name in the reply has no terminating zero, so its length must be passed along.
    return std::string(xcb_get_atom_name_name(r.get()), xcb_get_atom_name_name_length(r.get()));
}

}  // namespace

bool OnWayland()
{
    // A prefix test, because Qt has variants of the platform name such as "wayland-egl".
    return QGuiApplication::platformName().startsWith("wayland");
}

bool WindowManagerRunning()
{
    if (OnWayland())
        return true;
    xcb_connection_t* c = QtXConnection();
    if (!c)
        return false;
    const char name[] = "_NET_SUPPORTING_WM_CHECK";
    // The 1 asks for the atom only if it already exists: when no client has ever interned the
    // name, no window manager can have set the property.
    Reply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, std::strlen(name), name), nullptr));
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return false;
    // Reads one 32-bit unit, enough for a window id. A property of another type comes back without
    // a value, which the length check below turns into false before the value is read.
    Reply<xcb_get_property_reply_t> prop(
        xcb_get_property_reply(c, xcb_get_property(c, 0, RootWindowOf(c), atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr));
    return prop && xcb_get_property_value_length(prop.get()) == sizeof(xcb_window_t) &&
           *static_cast<xcb_window_t*>(xcb_get_property_value(prop.get())) != XCB_WINDOW_NONE;
}

TRect MonitorDeviceRect(const QString& screenName)
{
    if (OnWayland()) {
        for (const QScreen* s : QGuiApplication::screens())
            if (s->name() == screenName) {
                const QRect g = s->geometry();
                const qreal r = s->devicePixelRatio();
                // Logical size times ratio, fractions cut off: 1280 x 720 at 1.5 gives 1920 x
                // 1080.
                return {static_cast<int>(g.x() * r), static_cast<int>(g.y() * r), static_cast<int>(g.width() * r),
                        static_cast<int>(g.height() * r)};
            }
        return {};
    }
    xcb_connection_t* c = QtXConnection();
    if (!c)
        return {};
    const xcb_window_t root = RootWindowOf(c);
    Reply<xcb_randr_get_monitors_reply_t> monitors(
        xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, root, 1), nullptr));
    if (monitors) {
        // The candidates are ranked only after the loop, so a name match late in the list still
        // beats a primary monitor seen earlier.
        std::optional<TRect> named, primary, first;
        for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors.get()); it.rem;
             xcb_randr_monitor_info_next(&it)) {
            const xcb_randr_monitor_info_t& m = *it.data;
            const TRect r{m.x, m.y, m.width, m.height};
            if (!first)
                first = r;
            if (m.primary && !primary)
                primary = r;
            // Testing `named` first spares the round trips in AtomName once the monitor is found.
            if (!named && QString::fromStdString(AtomName(c, m.name)) == screenName)
                named = r;
        }
        if (named)
            return *named;
        if (primary)
            return *primary;
        if (first)
            return *first;
    }
    // Reached when RandR gave no reply or listed no monitor.
    const xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    return {0, 0, s->width_in_pixels, s->height_in_pixels};
}

TRect WindowDeviceRect(uint32_t window)
{
    xcb_connection_t* c = QtXConnection();
    if (!c || window == 0)
        return {};
    // Both requests go out before either reply is awaited: one round trip,
    // not two, since the tick asks this every 50 ms and the server may be
    // far away (a forwarded X connection).
    const xcb_get_geometry_cookie_t size = xcb_get_geometry(c, window);
    // The geometry reply's own position is relative to the parent, which may be a window manager's
    // frame, so the window's corner (0, 0) is translated to root coordinates instead.
    const xcb_translate_coordinates_cookie_t origin = xcb_translate_coordinates(c, window, RootWindowOf(c), 0, 0);
    Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, size, nullptr));
    Reply<xcb_translate_coordinates_reply_t> t(xcb_translate_coordinates_reply(c, origin, nullptr));
    // A window that is already gone makes the requests fail, and the caller gets an empty
    // rectangle.
    if (!g || !t)
        return {};
    return {t->dst_x, t->dst_y, g->width, g->height};
}
