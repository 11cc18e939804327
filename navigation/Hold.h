// SPDX-License-Identifier: MIT
// The mouse-look rule, for every window system the program runs on.
//
// While the window holds the pointer (HoldsPointer below), the look model
// receives exactly the travel of the user's hand; travel made while
// something else holds it (the popup menu, a message box, another
// application, the pointer outside the window) reaches the look model not at
// all. What keeps the pointer from leaving the window while it is held
// happens only while it is held, so a pointer outside the window is never
// pulled back into it. Where the travel comes from and what keeps the
// pointer in: navigation/Recentre.h on X11, navigation/PointerLock.h on a
// Wayland compositor.
#pragma once

#include <optional>

#include "navigation/Geometry.h"

// What the window system's events in their own order tell about the pointer.
struct THoldFacts {
    bool Started;        // the first hold began (the window was shown and active)
    bool Focused;        // the form has the keyboard focus
    bool Inside;         // the pointer is over the form (a grab shows as leaving it)
    bool OwnWindowOpen;  // our popup menu or a message box of ours is open
};

// The one decision of whether the window holds the pointer: the first hold
// has begun, the form has the keyboard focus, the pointer is over the form,
// and no menu or message box of ours is open (which the window system's
// events need not show: sway keeps the X focus on the form while a message
// box of ours is up).
inline bool HoldsPointer(const THoldFacts& h)
{
    return h.Started && h.Focused && h.Inside && !h.OwnWindowOpen;
}

// What both sides return for a pointer event when travel counts: the client
// position to hand to the look rule, which then measures exactly that travel
// from its reference (set by the side that counted it). Nothing when no
// travel counts.
using TTravelOut = std::optional<TPoint>;
