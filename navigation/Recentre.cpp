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

// The look rule measures the next counted travel from here.
void SetLookReference(TPoint client)
{
    std::lock_guard lock(NavLock);
    LookState.LastMouseX = static_cast<float>(client.X);
    LookState.LastMouseY = static_cast<float>(client.Y);
}

// Travel for the look rule: from where the pointer stood, by (dx, dy).
TTravelOut Travel(int dx, int dy)
{
    const TPoint from = ClientOf(RecentreState.Ref);
    SetLookReference(from);
    return TPoint{from.X + dx, from.Y + dy};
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

// The waiting report's step, in whole pixels, the fractions carried on.
TTravelOut CountStep()
{
    TRecentreState& r = RecentreState;
    int moved[2] = {0, 0};
    for (int axis = 0; axis < 2; ++axis) {
        if (!r.LastRaw.Transformed.Has[axis])
            continue;
        const double total = r.Carry[axis] + r.LastRaw.Transformed.Value[axis];
        const double whole = std::floor(total);
        r.Carry[axis] = total - whole;
        moved[axis] = static_cast<int>(whole);
    }
    return Travel(moved[0], moved[1]);
}

// Whether the waiting report's move began at the screen's origin, as far as
// the events of ours show.
bool FromOrigin()
{
    const TRecentreState& r = RecentreState;
    return r.RawHaveFrom && r.RawFrom == TPoint{0, 0};
}

// Settles the waiting report's move, which put the pointer at to: a step
// counts its report, a hand followed by position the distance from where
// the device last put the pointer, and a move of a kind not known the
// pointer's travel. Counted when the window held the pointer as the report
// came.
TTravelOut SettleMove(TMoveKind kind, TPoint to)
{
    TRecentreState& r = RecentreState;
    r.HaveRaw = false;
    TSourceDevice& source = SourceOf(r.LastRaw.Source);
    // A step from the screen's origin lands where the step says: the one
    // place where the two kinds look alike. A source known to step steps;
    // any other moves the pointer by what it moved.
    if (FromOrigin() && kind != TMoveKind::Step)
        kind = TMoveKind::Unknown;
    r.LastMoveByPosition = kind == TMoveKind::Position;
    TTravelOut out;
    if (r.RawHeld) {
        if (kind == TMoveKind::Step) {
            out = CountStep();
        } else if (kind == TMoveKind::Position && source.HaveHand) {
            out = Travel(to.X - source.Hand.X, to.Y - source.Hand.Y);
        } else if (r.RawHaveFrom) {
            // A source not yet known (a crossing before its first motion),
            // or one whose hand went unseen.
            out = Travel(to.X - r.RawFrom.X, to.Y - r.RawFrom.Y);
        }
    }
    source.Hand = to;
    source.HaveHand = true;
    return out;
}

// The waiting report, with no motion of its own after it. After a crossing
// of its own, the move ended where that put the pointer. Otherwise a step,
// unless its source follows a hand, whose move then went where no window of
// ours saw it.
TTravelOut SettleUnpaired()
{
    TRecentreState& r = RecentreState;
    if (!r.HaveRaw)
        return std::nullopt;
    TSourceDevice& source = SourceOf(r.LastRaw.Source);
    if (r.RawCrossed)
        return SettleMove(source.Kind, r.RawCrossedTo);
    r.HaveRaw = false;
    source.HaveHand = false;
    if (source.Kind == TMoveKind::Position)
        return std::nullopt;
    r.LastMoveByPosition = false;
    return r.RawHeld ? CountStep() : std::nullopt;
}

bool Pairs(const TRawMotion& raw, const TPointerEvent& e)
{
    return raw.Source == e.Source && raw.Seq == e.Seq && raw.Time == e.Time;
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

TTravelOut NoteRawMotion(const TRawMotion& raw)
{
    TRecentreState& r = RecentreState;
    const TTravelOut before = SettleUnpaired();
    r.HaveRaw = true;
    r.LastRaw = raw;
    r.RawHeld = HoldsPointer(r) && SeqAtOrAfter(raw.Seq, r.StartSeq);
    r.RawHaveFrom = r.HaveRef;
    r.RawFrom = r.Ref;
    r.RawCrossed = false;
    r.RawAge = 0;
    return before;
}

TTravelOut SettleRawMotion()
{
    TRecentreState& r = RecentreState;
    if (!r.HaveRaw || ++r.RawAge < 2)
        return std::nullopt;
    return SettleUnpaired();
}

void ResetRecentre()
{
    RecentreState = {};
}

void StartPointerHold(TPoint centre, TPoint clientOrigin, const TWarp& warp)
{
    TRecentreState& r = RecentreState;
    r.ClientOrigin = clientOrigin;
    r.StartSeq = warp(centre);
    r.Started = true;
    r.HaveWarped = true;
}

void RetakePointer()
{
    RecentreState.Started = false;
}

void SetClientOrigin(TPoint clientOrigin)
{
    RecentreState.ClientOrigin = clientOrigin;
}

void NoteFocus(bool focused)
{
    RecentreState.Focused = focused;
}

void NoteOwnWindow(bool open)
{
    RecentreState.OwnWindowOpen = open;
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
    if (!r.Started)
        return false;
    // Only to spare the server needless warps: where a warp lands matters
    // to nothing else. A warp with no event of its own yet is made again: a
    // compositor may drop it (KWin does while its pointer focus is on a menu
    // that has just closed).
    if (!r.HaveWarped && r.HaveRef && r.Ref == centre)
        return false;
    warp(centre);
    r.HaveWarped = true;
    return true;
}

TTravelOut NotePointerEvent(const TPointerEvent& e)
{
    TRecentreState& r = RecentreState;
    TTravelOut out;
    if (!r.HaveRaw || !Pairs(r.LastRaw, e)) {
        // A warp, a crossing of a grab or a window mapped, or a pointer
        // event of a device other than the one that reported the move.
        out = SettleUnpaired();
    } else if (e.Kind == TPointerEventKind::Motion) {
        // The move's own motion tells the source's kind.
        TSourceDevice& source = SourceOf(e.Source);
        if (!FromOrigin())
            source.Kind = ReportsPosition(r.LastRaw, e.Valuators) ? TMoveKind::Position : TMoveKind::Step;
        out = SettleMove(source.Kind, e.Root);
    } else {
        // A crossing of the move: its motion, if one of our windows gets it,
        // comes next.
        r.RawCrossed = true;
        r.RawCrossedTo = e.Root;
    }
    r.Ref = e.Root;
    r.HaveRef = true;
    r.HaveWarped = false;
    r.Inside = e.OverForm && e.Kind != TPointerEventKind::Leave;
    return out;
}
