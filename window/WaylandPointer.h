// SPDX-License-Identifier: MIT
// Mouse look on a Wayland compositor, the window side of
// navigation/PointerLock.h: the program's own pointer, keyboard, relative
// pointer and pointer lock on the compositor connection Qt already has,
// bound from the registry (Qt 6.4 offers neither protocol), on an event
// queue of their own. A thread of ours waits for that queue's events and
// has the window thread dispatch them, so every listener and every request
// runs on the window thread, in the compositor's order.
#pragma once

#include <functional>
#include <memory>

#include "navigation/Geometry.h"
#include "options/Platform.h"

class QWindow;
struct wl_surface;

// A window's own Wayland surface; null before it has one, or off Wayland.
wl_surface* WaylandSurfaceOf(QWindow* window);

class TWaylandPointer {
public:
    struct Hooks {
        std::function<bool(wl_surface*)> OwnsSurface;  // one of the form's own surfaces
        std::function<wl_surface*()> LockSurface;      // the surface the pointer is locked over
        std::function<void(TPoint client)> Travel;     // counted travel, to FormMouseMove
        std::function<void(bool focused)> Focus;       // keyboard focus entered or left the form
        std::function<void()> Changed;                 // a fact of the hold changed
    };
    // Null when Qt does not run on Wayland or the compositor lacks the
    // pointer-constraints or relative-pointer protocol, or a seat.
    static std::unique_ptr<TWaylandPointer> Create(Hooks hooks);
    ~TWaylandPointer();
    TWaylandPointer(const TWaylandPointer&) = delete;
    TWaylandPointer& operator=(const TWaylandPointer&) = delete;

    // Takes or gives up the lock as HoldLock decides. centre: the locked
    // surface's centre in device pixels (the look reference); hintX, hintY:
    // the same in the surface's own coordinates, where the compositor is to
    // show the pointer when the lock ends.
    void Hold(bool windowKeeps, TPoint centre, double hintX, double hintY);

    struct Impl;

private:
    explicit TWaylandPointer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// What the compositor of WAYLAND_DISPLAY offers, asked on a connection of
// its own before the application exists (the platform choice).
TWaylandOffer ProbeWaylandOffer();
