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
        r.BeforeWarp = r.Ref;
        r.HaveBeforeWarp = r.HaveRef;
        r.HeldBeforeWarp = HoldsPointer(r);
        r.LastWarpSeq = r.Pending[done].Seq;
        r.Ref = r.Pending[done].Target;
        r.HaveRef = true;
        ++done;
    }
    for (int i = done; i < r.PendingCount; ++i)
        r.Pending[i - done] = r.Pending[i];
    r.PendingCount -= done;
    return done > 0;
}

// Whether a device's raw step, as it moved the pointer, leads from one
// position to where the event names the pointer (within the pixel that a
// fraction of a step may leave over). An axis the report leaves out did not
// move.
bool StepLeads(const TRawMotion& raw, TPoint from, TPoint to)
{
    const int moved[2] = {to.X - from.X, to.Y - from.Y};
    for (int axis = 0; axis < 2; ++axis) {
        const double step = raw.Transformed.Has[axis] ? raw.Transformed.Value[axis] : 0.0;
        if (std::abs(moved[axis] - step) >= 1.0)
            return false;
    }
    return true;
}

bool AxisEqual(double a, double b)
{
    // The server copies one fixed-point value into both reports.
    return std::abs(a - b) < 1e-6;
}

TSourceDevice& SourceOf(uint16_t id)
{
    TRecentreState& r = RecentreState;
    for (TSourceDevice& s : r.Sources)
        if (s.Id == id)
            return s;
    for (TSourceDevice& s : r.Sources)
        if (s.Id == 0) {
            s = {id, TMoveKind::Unknown, false, {}};
            return s;
        }
    // More devices than slots: the oldest slot taken goes.
    TSourceDevice& s = r.Sources[r.NextVictim];
    r.NextVictim = static_cast<uint16_t>((r.NextVictim + 1) % kMaxSources);
    s = {id, TMoveKind::Unknown, false, {}};
    return s;
}

// A device moved the pointer where no window of ours saw it: where a hand
// that such a device follows now stands is no longer known.
void ForgetUnseenMove()
{
    TRecentreState& r = RecentreState;
    if (r.HaveRaw && !r.LastRawSeen)
        SourceOf(r.LastRaw.Source).HaveHand = false;
    r.HaveRaw = false;
}

// How the event's source moved the pointer: by a device, when the device's
// raw report came just before it (same source, sequence and time); a motion
// tells the kind from the report and keeps it for the source, a crossing
// made by the same move takes the kind the source last showed. Without a
// report it is a warp, ours or another client's.
TMoveKind KindOfMove(const TPointerEvent& e, bool& byDevice)
{
    TRecentreState& r = RecentreState;
    byDevice =
        r.HaveRaw && r.LastRaw.Source == e.Source && r.LastRaw.Seq == e.Seq && r.LastRaw.Time == e.Time;
    if (!byDevice) {
        ForgetUnseenMove();
        return TMoveKind::Unknown;
    }
    r.LastRawSeen = true;
    TSourceDevice& source = SourceOf(e.Source);
    if (e.Kind != TPointerEventKind::Motion)
        return source.Kind;
    r.HaveRaw = false;
    // A step from the screen's origin lands where the step says: the one
    // place where the two kinds look alike. Taken as a step, as from where
    // the pointer stood, without changing what the source is known as.
    if (r.HaveRef && r.Ref == TPoint{0, 0})
        return TMoveKind::Step;
    source.Kind = ReportsPosition(r.LastRaw, e.Valuators) ? TMoveKind::Position : TMoveKind::Step;
    return source.Kind;
}

}  // namespace

bool ReportsPosition(const TRawMotion& raw, const TAxes& valuators)
{
    // Both axes: a step along one axis from the screen's edge (x = 0, a
    // step of x) would otherwise look like a position.
    for (int axis = 0; axis < 2; ++axis) {
        if (!raw.Raw.Has[axis] || !valuators.Has[axis])
            return false;
        if (!AxisEqual(raw.Raw.Value[axis], valuators.Value[axis]) &&
            !(raw.Transformed.Has[axis] && AxisEqual(raw.Transformed.Value[axis], valuators.Value[axis])))
            return false;
    }
    return true;
}

void NoteRawMotion(const TRawMotion& raw)
{
    ForgetUnseenMove();
    RecentreState.HaveRaw = true;
    RecentreState.LastRawSeen = false;
    RecentreState.LastRaw = raw;
}

bool HoldsPointer(const TRecentreState& r)
{
    return r.Started && r.Focused && r.Inside;
}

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

void RetakePointer()
{
    RecentreState.Started = false;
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

void HoldPointer(bool windowKeeps, const TRect& client, const TWarp& warp)
{
    const TRecentreState& r = RecentreState;
    if (!windowKeeps || client.W <= 0 || client.H <= 0)
        return;
    const TPoint centre = CentreOf(client);
    if (!r.Started) {
        if (r.Focused)
            StartPointerHold(centre, {client.X, client.Y}, warp);
        return;
    }
    SetClientOrigin({client.X, client.Y});
    if (HoldsPointer(r) && !r.LastMoveByPosition)
        RecentreAt(centre, warp);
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
    bool byDevice = false;
    const TMoveKind kind = KindOfMove(e, byDevice);
    TPoint before = r.Ref;
    bool fromHand = false;
    if (byDevice) {
        // Moved by a device: where it put the pointer is where its hand is,
        // if it is one that follows the hand (a crossing may come before the
        // kind is known). Such a hand moved from where the device last put
        // the pointer.
        TSourceDevice& source = SourceOf(e.Source);
        if (kind == TMoveKind::Position && source.HaveHand) {
            before = source.Hand;
            fromHand = true;
        }
        source.Hand = e.Root;
        source.HaveHand = true;
    }
    bool fixedBeforeWarp = false;
    if (byDevice) {
        // X.Org's input thread fixes a device event's position when the
        // device reports it and the main thread sends it later: a step fixed
        // before our last warp but sent after it leads from where the
        // pointer stood before the warp, not from its target. The device's
        // own report of the step tells which. Such an event comes before any
        // device event fixed after the warp.
        if (r.HaveBeforeWarp && kind != TMoveKind::Position && !StepLeads(r.LastRaw, before, e.Root) &&
            StepLeads(r.LastRaw, r.BeforeWarp, e.Root)) {
            before = r.BeforeWarp;
            fixedBeforeWarp = true;
        }
        if (!fixedBeforeWarp || e.Kind == TPointerEventKind::Motion)
            r.HaveBeforeWarp = false;
    }
    if (kind != TMoveKind::Unknown && e.Kind == TPointerEventKind::Motion)
        r.LastMoveByPosition = kind == TMoveKind::Position;
    // The travel since the last fact counts when the window held the pointer
    // until this event, from a fact the hold's start warp came before, and
    // the pointer is still over the form. An entry is never counted: the
    // pointer was elsewhere until then.
    // A move fixed before the last warp belongs before it in the stream,
    // where the window held the pointer or not as it did then.
    const bool held = fixedBeforeWarp ? r.HeldBeforeWarp : HoldsPointer(r);
    const uint32_t seq = fixedBeforeWarp ? r.LastWarpSeq - 1 : e.Seq;
    // Nor does a crossing out of the form that no device made: the server
    // moving the pointer off a monitor that a mode change took away, or
    // another client's warp, is no travel of the hand.
    const bool counts = held && SeqAtOrAfter(seq, r.StartSeq) && r.HaveRef && e.OverForm &&
                        e.Kind != TPointerEventKind::Enter && (byDevice || e.Kind != TPointerEventKind::Leave);
    r.Ref = e.Root;
    r.HaveRef = true;
    r.Inside = e.OverForm && e.Kind != TPointerEventKind::Leave;
    if (counts) {
        // The look model measures this travel from the warp's target, or
        // from where the hand was.
        if (warped || fromHand || fixedBeforeWarp)
            SetLookReference(before);
        return ClientOf(e.Root);
    }
    SetLookReference(e.Root);
    return std::nullopt;
}
