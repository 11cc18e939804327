// SPDX-License-Identifier: MIT
// Mouse look from the hand's own travel, and keeping the pointer off the
// screen's edges by putting it back at the centre of the window's client area.
//
// The rule is stated in navigation/Hold.h; this is its X11 side. Re-centring
// happens only while the window holds the pointer.
//
// Where the travel comes from: the X server's own per-device reports, never
// from where a warp landed. Every device move sends a raw report (XInput 2
// RawMotion) to every client, whatever window the pointer is over, in the
// same ordered stream as the pointer, crossing and focus events; a warp sends
// none. Whether the window held the pointer when the move was made is
// HoldsPointer as of the report's place in that stream, and moves from
// before the first hold's warp (an earlier sequence number) never count.
// Two kinds of device, told apart per source:
// - A device that moves the pointer by steps (a mouse, a touchpad, XTest,
//   XWayland's relative pointer): the travel is the step its report gives,
//   in its transformed values, which are what moved the pointer (pointer
//   acceleration applied: the same hand movement turns the view as far as
//   it moves the pointer). Fractions of a pixel are carried to the next step.
//   A warp then needs no bookkeeping at all: a compositor that ignores it,
//   honours it late or lands it a pixel off changes nothing.
// - A device that follows the hand by position (a tablet, a virtual
//   machine's or a remote desktop's pointer, a nested X server): its report
//   names the position the pointer event that follows names in its
//   valuators (same source, sequence number and time). Our warps move the
//   pointer but not the hand, and the next move puts the pointer back where
//   the hand is, so the travel is the distance between that source's
//   consecutive positions, and the program does not re-centre such a pointer
//   (it would only move it away from the hand until the next move).
// A report waits for the events that follow it: its own motion tells the
// kind (its own crossings come first, and a move that leaves our windows
// ends at its crossing); any other event, or a second re-centring period
// with nothing after it, settles it as a step (a position device's report
// with no event of ours after it carries no travel: the pointer was
// elsewhere).
//
// What each server reports (measured, with `xinput test-xi2 --root`):
// - Xvfb's and X.Org's XTest: one report per move, same source, sequence
//   and time as its motion; integral values, transformed equal to raw (no
//   acceleration on the XTest device, whatever `xset m` says).
// - A step the screen's edge cuts short: the report carries the whole step
//   (a 20-pixel step 4 pixels from the edge reports 20, the pointer moves 4).
//   The look turns by the whole step: the hand made it.
// - Xephyr: its pointer reports absolute positions (the second kind),
//   although it calls its valuators relative.
// - XWayland (sway 1.7, KWin 5.27, weston 10 nested on X): reports and
//   motions both name its relative pointer device, but their order varies
//   and a motion may have no report (a warp, or an absolute move from the
//   compositor), so a report pairs only by source, sequence and time; with
//   acceleration off on XWayland's devices the reports give the compositor's
//   steps exactly (6 for 6, 2.5 for 2.5); the transformed values
//   carry the X server's acceleration of XWayland's devices on top of the
//   compositor's, in fractions of a pixel. While the menu shows the cursor
//   the reports still come, and the menu's grab decides that they do not
//   count. While a message box is up, sway leaves the X focus and the
//   pointer's window on the form: the window layer tells (NoteOwnWindow).
//   sway sends the first step after a surface under the pointer went away
//   (the closed menu or box) to that surface: XWayland gets an absolute move
//   with no report, and that step turns nothing. KWin drops our warps after
//   the menu closed by an item until the hand moves, so a warp with no event
//   of its own is made again at the next period.
// What it cannot know: a stepped move from exactly (0, 0) looks like a
// position, so a motion from there by a device not yet known to step is
// taken as the pointer's travel ("there" as the last event of ours showed
// it: moves no window of ours saw may have taken the pointer elsewhere since,
// and the device's kind is then learnt at its next motion); whether a device
// follows the hand before its first motion over a window of ours (until then
// its moves are steps, and a move that takes the pointer off the form is the
// pointer's travel); where the hand went while no window of ours saw its
// moves (the next move is measured from where the pointer stood, as is a
// source's first); travel of a nested server's pointer outside its window
// (none is reported); and a step X.Org's input thread fixed before the first
// hold's warp and sent after it (its report carries the warp's sequence
// number, so it counts as made after the warp).
//
// State: RecentreState, window thread only (the window system's event filter
// and the re-centring the tick queues there); the look reference it moves is
// written under NavLock.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "navigation/Geometry.h"
#include "navigation/Hold.h"

enum class TPointerEventKind { Motion, Enter, Leave };

// Axes 0 and 1 (x and y) of an XInput event: which it carries, and their
// values in the device's own units.
struct TAxes {
    bool Has[2];
    double Value[2];
};

// A pointer event as the X server sent it.
struct TPointerEvent {
    TPointerEventKind Kind;
    uint32_t Seq;          // the last request of ours the server had processed
    TPoint Root;           // where the pointer stood, device pixels of the screen
    bool OverForm;         // sent to one of the form's own windows
    uint16_t Source = 0;   // the device that moved it (a warp names the last one)
    uint32_t Time = 0;     // the server's time stamp, milliseconds
    TAxes Valuators = {};  // motion only: where the source's axes stand now
};

// A device's raw report of a move, as the X server sent it to the root
// window: untransformed values and the values that moved the pointer.
struct TRawMotion {
    uint16_t Source;
    uint32_t Seq;
    uint32_t Time;
    TAxes Raw;
    TAxes Transformed;
};

// Whether a raw report names the position the pointer event's valuators
// then name (a pointer that follows the hand by position) rather than a
// step (a pointer moved by steps): it carries both x and y, and each, raw or
// transformed, equals the event's.
bool ReportsPosition(const TRawMotion& raw, const TAxes& valuators);

enum class TMoveKind : uint8_t {
    Unknown,   // no raw report seen for it yet: a warp, or nothing moved
    Step,      // moved by a device by steps
    Position,  // moved by a device that follows the hand by position
};

// What the program knows of one source device.
struct TSourceDevice {
    uint16_t Id;     // 0: free slot
    TMoveKind Kind;  // as its last motion with a raw report showed
    bool HaveHand;   // Position kind: where its last event put the pointer
    TPoint Hand;
};

inline constexpr int kMaxSources = 16;

// Whether sequence number a is at or past b, across the counter's wrap.
inline bool SeqAtOrAfter(uint32_t a, uint32_t b)
{
    return static_cast<int32_t>(a - b) >= 0;
}

// The hold's facts: Started once the window was shown and active and took
// the pointer; Inside as the last event showed it.
struct TRecentreState : THoldFacts {
    uint32_t StartSeq;  // the warp that began it: earlier travel never counts
    bool HaveRef;
    TPoint Ref;           // where the pointer stood as of the last event handled
    bool HaveWarped;      // a warp made since the last event handled
    TPoint ClientOrigin;  // device position of the client area's (0, 0)
    bool HaveRaw;         // a raw report waiting for the events after it,
    TRawMotion LastRaw;
    bool RawHeld;      // whether the window held the pointer when it came,
    bool RawHaveFrom;  // where the pointer stood then,
    TPoint RawFrom;
    bool RawCrossed;  // a crossing of its move seen, and where to,
    TPoint RawCrossedTo;
    int RawAge;       // and how many re-centring periods it has waited
    double Carry[2];  // what the steps counted so far left over of a pixel
    TSourceDevice Sources[kMaxSources];
    uint16_t NextVictim;      // the slot a new source takes when all are in use
    bool LastMoveByPosition;  // the last device motion followed a hand by position
};

extern TRecentreState RecentreState;

// Makes a warp to target and returns its request's sequence number.
using TWarp = std::function<uint32_t(TPoint target)>;

// Forgets everything (window creation).
void ResetRecentre();

// The window is shown and active and holds the focus for the first time:
// the pointer goes to centre, and travel after that warp counts.
void StartPointerHold(TPoint centre, TPoint clientOrigin, const TWarp& warp);

// The window was placed anew on its monitor (a monitor was added or removed,
// changed its mode, or the primary changed). While X.Org rearranges the
// monitors it may move the pointer off the window, which no hand did, so
// the hold starts again as at the start: the next HoldPointer takes the
// pointer to the new centre, and travel counts from that warp on.
void RetakePointer();

// The client area moved (a monitor change): the look reference follows.
void SetClientOrigin(TPoint clientOrigin);

// The focus entered or left the form (in the event stream's order).
void NoteFocus(bool focused);

// Whether our menu or a message box of ours is open, as the window layer
// has it when it reads the next event.
void NoteOwnWindow(bool open);

// One re-centring: warps to centre unless the pointer is known to stand
// there already. True when a warp was made.
// HoldPointer decides whether.
bool RecentreAt(TPoint centre, const TWarp& warp);

// The tick's re-centring, at the centre of the client area (client, device
// pixels). windowKeeps: the window layer is not letting the pointer go (the
// look is on, the window is shown and active, and no menu or message box of
// its own is open, also one whose grab the server has not reported yet).
// Before the start, the first hold: as soon as the form has the focus,
// covering its monitor or not; pointer events from before its warp change
// nothing. After it, RecentreAt while the window holds the pointer, unless
// the pointer follows the hand by position.
void HoldPointer(bool windowKeeps, const TRect& client, const TWarp& warp);

// A device's raw report (XInput 2 RawMotion), in the order the server sent
// it among the pointer events. Settles the report before it, if one waits.
TTravelOut NoteRawMotion(const TRawMotion& raw);

// Every pointer event, in the order they came.
TTravelOut NotePointerEvent(const TPointerEvent& event);

// Once per re-centring period, whatever the window's state: a report that
// has waited a whole period with no event after it is settled.
TTravelOut SettleRawMotion();
