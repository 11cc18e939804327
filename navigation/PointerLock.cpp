// SPDX-License-Identifier: MIT
// Mouse look through a locked pointer; see PointerLock.h.
#include "navigation/PointerLock.h"

#include <cmath>
#include <mutex>

#include "navigation/Navigation.h"

// Turns compositor events into look travel and into requests to take or release the lock. The Note
// functions record facts and the phase; HoldLock compares the phase with what is wanted and
// answers once per change. NoteRelativeMotion ignores the phase but measures from the Centre that
// HoldLock last stored.
TPointerLockState PointerLockState;

void ResetPointerLock()
{
    PointerLockState = {};
}

void NoteLockFocus(bool focused)
{
    PointerLockState.Focused = focused;
}

void NoteLockInside(bool inside)
{
    PointerLockState.Inside = inside;
}

void NoteLocked()
{
    // A confirmation that comes after the lock was given up belongs to the
    // object already destroyed; the compositor's events for it are dropped.
    if (PointerLockState.Phase == TLockPhase::Requested)
        PointerLockState.Phase = TLockPhase::Locked;
}

void NoteUnlocked()
{
    // Requested, not None, so HoldLock does not ask for a second lock and NoteLocked can confirm
    // again.
    if (PointerLockState.Phase == TLockPhase::Locked)
        PointerLockState.Phase = TLockPhase::Requested;
}

void NoteLockNotMade()
{
    // Asked for again at the next chance.
    PointerLockState.Phase = TLockPhase::None;
}

void NoteLockOwnWindow(bool open)
{
    PointerLockState.OwnWindowOpen = open;
}

TTravelOut NoteRelativeMotion(double dx, double dy)
{
    TPointerLockState& s = PointerLockState;
    // Uncounted motion leaves Carry untouched.
    if (!HoldsPointer(s))
        return std::nullopt;
    const double delta[2] = {dx, dy};
    int moved[2] = {0, 0};
    for (int axis = 0; axis < 2; ++axis) {
        const double total = s.Carry[axis] + delta[axis];
        // Floor keeps the carry in [0, 1) for leftward travel too: from 0, -0.25 moves -1 and
        // carries 0.75, then +0.25 moves +1 and carries 0.
        const double whole = std::floor(total);
        s.Carry[axis] = total - whole;
        moved[axis] = static_cast<int>(whole);
    }
    {
        std::lock_guard lock(NavLock);
        LookState.LastMouseX = static_cast<float>(s.Centre.X);
        LookState.LastMouseY = static_cast<float>(s.Centre.Y);
    }
    return TPoint{s.Centre.X + moved[0], s.Centre.Y + moved[1]};
}

TLockRequest HoldLock(bool windowKeeps, TPoint centre)
{
    TPointerLockState& s = PointerLockState;
    s.Centre = centre;
    if (!s.Started && windowKeeps && s.Focused)
        s.Started = true;
    const bool want = windowKeeps && HoldsPointer(s);
    if (want && s.Phase == TLockPhase::None) {
        s.Phase = TLockPhase::Requested;
        return TLockRequest::Take;
    }
    // Also covers a lock still unconfirmed.
    if (!want && s.Phase != TLockPhase::None) {
        s.Phase = TLockPhase::None;
        return TLockRequest::Release;
    }
    return TLockRequest::Keep;
}
