// SPDX-License-Identifier: MIT
// Pointer travel from the X server's event stream; see Recentre.h.
#include "navigation/Recentre.h"

#include <cmath>
#include <mutex>

#include "navigation/Navigation.h"

TRecentreState RecentreState;

namespace {

TPoint ClientOf(TPoint screen)
{
    return {screen.X - RecentreState.ClientOrigin.X, screen.Y - RecentreState.ClientOrigin.Y};
}

// The look rule measures the next counted event from here.
void SetLookReference(TPoint screen)
{
    const TPoint client = ClientOf(screen);
    std::lock_guard lock(NavLock);
    LookState.LastMouseX = static_cast<float>(client.X);
    LookState.LastMouseY = static_cast<float>(client.Y);
}

void PushWarp(uint32_t seq, TPoint target)
{
    TRecentreState& r = RecentreState;
    r.Pending[r.PendingCount++] = {seq, target};
}

// Warps the server had made before it made this event: the last of them is
// where the pointer stood before the event's own travel. True when there
// was one (the reference moved to its target).
bool ApplyWarpsBefore(uint32_t seq)
{
    TRecentreState& r = RecentreState;
    int done = 0;
    while (done < r.PendingCount && SeqAtOrAfter(seq, r.Pending[done].Seq)) {
        r.Ref = r.Pending[done].Target;
        r.HaveRef = true;
        ++done;
    }
    for (int i = done; i < r.PendingCount; ++i)
        r.Pending[i - done] = r.Pending[i];
    r.PendingCount -= done;
    return done > 0;
}

}  // namespace

TPoint CentreOf(const TRect& monitor)
{
    return {monitor.X + static_cast<int>(std::nearbyint(monitor.W / 2.0)),
            monitor.Y + static_cast<int>(std::nearbyint(monitor.H / 2.0))};
}

void ResetRecentre()
{
    RecentreState = {};
}

void StartPointerHold(TPoint centre, TPoint clientOrigin, const TWarp& warp)
{
    TRecentreState& r = RecentreState;
    r.ClientOrigin = clientOrigin;
    if (r.PendingCount == kMaxPendingWarps)
        return;  // cannot happen before the start; keeps the array in bounds
    const uint32_t seq = warp(centre);
    PushWarp(seq, centre);
    r.Started = true;
    r.StartSeq = seq;
}

void SetClientOrigin(TPoint clientOrigin)
{
    RecentreState.ClientOrigin = clientOrigin;
    if (RecentreState.HaveRef)
        SetLookReference(RecentreState.Ref);
}

void NoteFocus(bool focused)
{
    RecentreState.Focused = focused;
}

void HoldPointer(TPoint centre, const TRect& monitor, const std::function<TRect()>& formRect, const TWarp& warp)
{
    if (RecentreState.Started) {
        RecentreAt(centre, warp);
        return;
    }
    if (const TRect form = formRect(); form == monitor)
        StartPointerHold(centre, {form.X, form.Y}, warp);
}

bool RecentreAt(TPoint centre, const TWarp& warp)
{
    TRecentreState& r = RecentreState;
    if (!r.Started || r.PendingCount == kMaxPendingWarps)
        return false;
    // Where the pointer stands once every warp made so far has been processed,
    // the hand apart: if that is the centre, there is nothing to do.
    const bool known = r.PendingCount > 0 || r.HaveRef;
    const TPoint last = r.PendingCount > 0 ? r.Pending[r.PendingCount - 1].Target : r.Ref;
    if (known && last == centre)
        return false;
    PushWarp(warp(centre), centre);
    return true;
}

std::optional<TPoint> NotePointerEvent(const TPointerEvent& e)
{
    TRecentreState& r = RecentreState;
    const bool warped = ApplyWarpsBefore(e.Seq);
    const TPoint before = r.Ref;
    // The travel since the last fact counts when the pointer was over the
    // form all along, the form held the focus, and the hold had begun. An
    // entry is never counted: the pointer was elsewhere until then.
    const bool counts = r.Started && SeqAtOrAfter(e.Seq, r.StartSeq) && r.Focused && r.Inside &&
                        r.HaveRef && e.OverForm && e.Kind != TPointerEventKind::Enter;
    r.Ref = e.Root;
    r.HaveRef = true;
    r.Inside = e.OverForm && e.Kind != TPointerEventKind::Leave;
    if (counts) {
        // The look model measures this travel from the warp's target.
        if (warped)
            SetLookReference(before);
        return ClientOf(e.Root);
    }
    SetLookReference(e.Root);
    return std::nullopt;
}
