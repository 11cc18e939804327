// Re-centring bookkeeping; see Recentre.h.
#include "navigation/Recentre.h"

#include <mutex>

#include "navigation/Navigation.h"

TRecentreState RecentreState;

namespace {

void SetReferenceLocked(TPoint client)
{
    LookState.LastMouseX = static_cast<float>(client.X);
    LookState.LastMouseY = static_cast<float>(client.Y);
}

TPoint ClientOf(TPoint screen, TPoint clientOrigin)
{
    return {screen.X - clientOrigin.X, screen.Y - clientOrigin.Y};
}

void ResyncLocked(TPoint pointer, TPoint clientOrigin)
{
    RecentreState.WarpPending = false;
    RecentreState.AwaitingLastBefore = false;
    SetReferenceLocked(ClientOf(pointer, clientOrigin));
}

// Whether to warp now; records the warp about to be made.
bool BeginWarpLocked(TPoint centre, TPoint pointer, TPoint clientOrigin, uint32_t nowMs)
{
    TRecentreState& r = RecentreState;
    if (r.WarpPending) {
        if (nowMs - r.PendingSinceMs < kWarpEventTimeoutMs)
            return false;  // its event is still on the way
        ResyncLocked(pointer, clientOrigin);
    }
    if (pointer == centre)
        return false;  // no move, no event: the events in flight end at the centre
    r.WarpPending = true;
    r.Target = centre;
    r.LastBefore = pointer;
    r.AwaitingLastBefore = !(r.HaveLastEvent && r.LastEvent == pointer);
    r.PendingSinceMs = nowMs;
    return true;
}

}  // namespace

void RecentrePointer(TPoint centre, TPoint clientOrigin, uint32_t nowMs,
                     const std::function<TPoint()>& pointerPos,
                     const std::function<void(int x, int y)>& warp)
{
    std::lock_guard lock(NavLock);
    const TPoint before = pointerPos();
    if (!BeginWarpLocked(centre, before, clientOrigin, nowMs))
        return;
    warp(centre.X, centre.Y);
    // A pointer still where it was did not move and sends no event to wait
    // for. One found elsewhere than the centre was moved by the hand just
    // after the warp, whose event is on its way all the same.
    if (pointerPos() == before) {
        RecentreState.WarpPending = false;
        RecentreState.AwaitingLastBefore = false;
        SetReferenceLocked(ClientOf(centre, clientOrigin));
    }
}

bool NoteMouseEvent(TPoint screen, TPoint client)
{
    std::lock_guard lock(NavLock);
    TRecentreState& r = RecentreState;
    bool warpEvent = false;
    if (r.WarpPending) {
        if (r.AwaitingLastBefore) {
            if (screen == r.LastBefore)
                r.AwaitingLastBefore = false;  // the last event queued before the warp
        } else if (screen == r.Target) {
            r.WarpPending = false;
            SetReferenceLocked(client);
            warpEvent = true;
        }
    }
    r.HaveLastEvent = true;
    r.LastEvent = screen;
    return warpEvent;
}

void ResyncLookReference(TPoint pointer, TPoint clientOrigin)
{
    std::lock_guard lock(NavLock);
    ResyncLocked(pointer, clientOrigin);
}
