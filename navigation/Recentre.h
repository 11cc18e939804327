// Putting the pointer back at the centre of the screen without adding or
// losing any of the user's movement.
//
// A warp is a request to the window system, and mouse events already queued
// before it still arrive after it has been made, followed by the warp's own
// event at the centre. So the look reference is not moved when the warp is
// made but when the warp's own event arrives: every event queued before it is
// measured from the event before it, the warp's event finds no movement, and
// events after it are measured from the centre. The warp's event is known by
// its screen position, and only after the event at the position the pointer
// had when the warp was made, so that a user's movement through the centre
// just before the warp is not taken for it. No second warp is made while one
// is in flight, and none when the pointer already stands at the centre (no
// event would come).
//
// Why not XInput 2 raw motion: raw events carry device units before pointer
// acceleration, so the view would stop following the pointer's own travel,
// and they need X code the program otherwise does without. Measured with
// sweeps of 30 small moves, this bookkeeping (with the toolkit's motion
// compression off) delivered the whole travel every time.
//
// State: RecentreState, written on the window thread under NavLock together
// with the look reference it moves.
#pragma once

#include <cstdint>
#include <functional>

struct TPoint {
    int X, Y;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TRecentreState {
    bool WarpPending;         // a warp was made and its own event has not arrived
    TPoint Target;            // where that warp put the pointer (screen)
    bool AwaitingLastBefore;  // events queued before the warp are still to come
    TPoint LastBefore;        // where the pointer stood when the warp was made (screen)
    uint32_t PendingSinceMs;  // when the warp was made
    bool HaveLastEvent;
    TPoint LastEvent;         // screen position of the last mouse event handled
};

extern TRecentreState RecentreState;

// A warp whose event has not arrived after this long is given up (a modal
// box, say, took the event); the pointer's position becomes the reference.
inline constexpr uint32_t kWarpEventTimeoutMs = 2000;

// One re-centring of the pointer at screen position centre. pointerPos reads
// where the pointer stands (screen), warp moves it; clientOrigin is the
// screen position of the client area's (0, 0). If the pointer cannot be
// moved, the centre becomes the look reference all the same.
void RecentrePointer(TPoint centre, TPoint clientOrigin, uint32_t nowMs,
                     const std::function<TPoint()>& pointerPos,
                     const std::function<void(int x, int y)>& warp);

// For every mouse event, before the look rule sees it: true when it is the
// warp's own event, whose client position is then the look reference.
bool NoteMouseEvent(TPoint screen, TPoint client);

// Forgets any warp in flight and takes the pointer's position as the look
// reference: for when events may have gone elsewhere (a modal box).
void ResyncLookReference(TPoint pointer, TPoint clientOrigin);
