// SPDX-License-Identifier: MIT
// Mouse look on a Wayland compositor: the rule of navigation/Hold.h, with a
// locked pointer (the pointer-constraints protocol) for what keeps the
// pointer in the window, and relative motion events (the relative-pointer
// protocol) for the hand's travel.
//
// While the window holds the pointer (HoldsPointer) the program asks for a
// lock on its surface; as soon as it no longer does, the lock is given up,
// so the compositor's pointer is free for whatever holds it now; the lock
// is asked for again once the window holds the pointer once more. The lock only keeps
// the pointer where it is: the travel counts by the hold decision alone, so
// relative events before the compositor confirms the lock count as they
// would after it, a lock the compositor refuses or never grants leaves mouse
// look working with a pointer that moves, and a lock the compositor takes
// away (it may, at any time) changes nothing while the window still holds
// the pointer. The lock is persistent: one the compositor takes away while
// the window still holds the pointer it may give back by itself.
//
// The deltas are the accelerated ones, which are the pointer's travel as the
// compositor would have moved it: the same hand movement turns the view as
// far as it moves the pointer on X11 and outside the lock. The unaccelerated
// ones would make slow and fast hand movements of the same length turn the
// view equally, unlike the X11 path and unlike the pointer the user sees
// before and after the lock. Fractions of a pixel are carried to the next
// event; the compositor's deltas are multiples of 1/256 of a pixel (24.8
// fixed point), which the carry adds up exactly, so a sweep and the sweep
// back return exactly.
//
// The facts come from the compositor's events to the program's own pointer,
// keyboard, relative pointer and lock objects, all read in one ordered
// stream; whether a menu or box of ours is open, from the window layer.
//
// State: PointerLockState, window thread only; the look reference it moves
// is written under NavLock.
#pragma once

#include <optional>

#include "navigation/Geometry.h"
#include "navigation/Hold.h"

enum class TLockPhase : unsigned char {
    None,       // no lock asked for
    Requested,  // asked for; the compositor has not confirmed it (or took it away)
    Locked,     // the compositor confirmed it: the pointer stays where it is
};

struct TPointerLockState : THoldFacts {
    TLockPhase Phase;
    TPoint Centre;    // the centre of the locked surface, device pixels
    double Carry[2];  // what the deltas counted so far left over of a pixel
};

extern TPointerLockState PointerLockState;

// Forgets everything (window creation).
void ResetPointerLock();

// The compositor's events, in their order.
void NoteLockFocus(bool focused);  // keyboard focus entered or left the form
void NoteLockInside(bool inside);  // pointer focus entered or left the form's surfaces
void NoteLocked();                 // the lock took effect
void NoteUnlocked();               // the compositor took it away (it may give it back)
void NoteLockNotMade();            // a Take the window layer could not carry out
// A relative motion event, accelerated deltas in device pixels: the client
// position to hand to the look rule when the travel counts (its reference is
// set so that the rule measures exactly this travel), else nothing.
TTravelOut NoteRelativeMotion(double dx, double dy);

// Whether our menu or a message box of ours is open.
void NoteLockOwnWindow(bool open);

enum class TLockRequest : unsigned char { Keep, Take, Release };

// Called whenever the window's state may have changed (each re-centring
// period, a menu or box about to open, any of the events above). windowKeeps:
// the window layer is not letting the pointer go (as for HoldPointer in
// navigation/Recentre.h, also for a menu or box about to open). centre: the surface's centre, for the look reference
// and the cursor hint. The first hold begins as soon as the form has the focus; then the lock is wanted while
// windowKeeps and the window holds the pointer. Returns what the caller is to do with the lock object.
TLockRequest HoldLock(bool windowKeeps, TPoint centre);
