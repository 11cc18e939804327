// SPDX-License-Identifier: MIT
// Mouse look from the pointer's own travel, and putting the pointer back at
// the centre of the window's client area without adding or losing any of it.
//
// The rule: while the window holds the pointer (HoldsPointer below: its form
// has the keyboard focus, the pointer is over the form and nobody grabs it),
// the look model receives exactly the travel of the user's hand; travel made
// while something else holds it (the popup menu, a message box, another
// application, the pointer outside the window) reaches the look model not at
// all; re-centring adds and removes nothing; and it happens only while the
// window holds the pointer, so a pointer outside the window is never pulled
// back into it.
//
// Two kinds of pointer, told apart per source device:
// - A pointer moved by steps (a mouse, a touchpad, XTest's relative moves):
//   the hand's travel is the pointer's own travel. Every pointer event the
//   X server sends is a fact "at this point of the program's request stream
//   the pointer stood here", in device pixels of the screen, and carries the
//   sequence number of the last request of ours the server had processed. A
//   warp is one such request: an event at or past the warp's sequence was
//   made after the pointer stood at the warp's target, so its travel is
//   measured from that target; an earlier event from the event before it.
//   No position is matched against a guess and nothing waits for an event.
// - A pointer that follows the hand by position (a tablet, a virtual
//   machine's or a remote desktop's pointer, a nested X server): our warps
//   move the pointer but not the hand, and the next move puts the pointer
//   back where the hand is. The hand's travel is the distance between that
//   source's consecutive positions, whatever was warped in between, and the
//   program does not re-centre such a pointer at all (it would only move it
//   away from the hand until the next move).
// How the kind is known: the device's own raw event (XInput 2 RawMotion,
// which every client gets, whatever window the pointer is over) comes just
// before the pointer event it causes, with the same sequence number and
// time. A pointer that follows the hand reports in it the position the
// pointer event then names in its valuators; a stepped pointer reports a
// step, and the valuators name where the step took it. A warp (ours or
// another client's) comes with no raw event at all. Measured on Xvfb
// (XTest steps), Xephyr (its pointer follows the host pointer by position
// although it calls itself relative) and X.Org with the dummy driver.
// X.Org's input thread fixes a device event's position when the device
// reports it, and the main thread sends it later: a step fixed before our
// warp and sent after it carries the warp's sequence number but leads from
// where the pointer stood before the warp. The device's raw report of the
// step tells the two apart (it leads from one place or the other), so such a
// step counts as made before the warp, from where it began.
// A crossing out of the form that no device made carries no travel: the
// server moving the pointer off a monitor that a mode change took away, or
// another client's warp out of the window. (A warp that stays over the form
// is still measured as travel, as it always was.)
// What it cannot know: a stepped move from exactly (0, 0) looks like a
// position, so any motion from there is taken as the pointer's travel;
// whether a device follows the hand before its first motion over a window
// of ours (until then its moves are taken as the pointer's travel);
// where the hand went while no window of ours saw its moves (the next move
// is measured from where the pointer stood, as is a source's first);
// travel of a nested server's pointer outside its window (none is reported);
// and where a step fixed before the start's warp began when the pointer then
// stood over another client's window (it counts from the warp's target, as a
// step the screen's edge cut short would).
//
// State: RecentreState, window thread only (the window system's event filter
// and the re-centring the tick queues there); the look reference it moves is
// written under NavLock.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

struct TPoint {
    int X, Y;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

// A rectangle of device pixels in screen coordinates.
struct TRect {
    int X, Y, W, H;
    bool Contains(TPoint p) const { return p.X >= X && p.X < X + W && p.Y >= Y && p.Y < Y + H; }
    friend bool operator==(const TRect&, const TRect&) = default;
};

// The centre of a monitor: half its size, rounded to the nearest pixel with
// halves to the even neighbour, from its origin.
TPoint CentreOf(const TRect& monitor);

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
    uint32_t Seq;      // the last request of ours the server had processed
    TPoint Root;       // where the pointer stood, device pixels of the screen
    bool OverForm;     // sent to one of the form's own windows
    uint16_t Source = 0;     // the device that moved it (a warp names the last one)
    uint32_t Time = 0;       // the server's time stamp, milliseconds
    TAxes Valuators = {};    // motion only: where the source's axes stand now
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
    uint16_t Id;      // 0: free slot
    TMoveKind Kind;   // as its last motion with a raw report showed
    bool HaveHand;    // Position kind: where its last event put the pointer
    TPoint Hand;
};

inline constexpr int kMaxSources = 16;

// Whether sequence number a is at or past b, across the counter's wrap.
inline bool SeqAtOrAfter(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) >= 0; }

struct TPendingWarp {
    uint32_t Seq;
    TPoint Target;
};

inline constexpr int kMaxPendingWarps = 8;

struct TRecentreState {
    bool Started;        // the window was shown and active and took the pointer
    uint32_t StartSeq;   // the warp that began it: earlier travel never counts
    bool Focused;        // the form has the keyboard focus
    bool Inside;         // the last event showed the pointer over the form
    bool HaveRef;
    TPoint Ref;          // where the pointer stood as of the last event handled
    TPendingWarp Pending[kMaxPendingWarps];  // made, no event after them handled yet
    int PendingCount;
    TPoint ClientOrigin;  // device position of the client area's (0, 0)
    bool HaveRaw;         // a raw report not yet matched to its motion
    bool LastRawSeen;     // an event of ours came from the move it reports
    TRawMotion LastRaw;
    TSourceDevice Sources[kMaxSources];
    uint16_t NextVictim;  // the slot a new source takes when all are in use
    bool LastMoveByPosition;  // the last device motion followed a hand by position
    bool HaveBeforeWarp;      // no device motion since the last warp was done:
    TPoint BeforeWarp;        // where the pointer stood before it,
    bool HeldBeforeWarp;      // whether the window held it then,
    uint32_t LastWarpSeq;     // and which warp it was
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

// The one decision of whether the window holds the pointer, from the X
// server's own events in the order it made them: the first hold has begun,
// the form has the keyboard focus, and the last event showed the pointer over
// the form (a grab, such as the open menu's, shows as the pointer leaving it).
// Travel counts only while this holds (NotePointerEvent); the re-centring
// happens only while it holds (HoldPointer).
bool HoldsPointer(const TRecentreState& r);

// The client area moved (a monitor change): the look reference follows.
void SetClientOrigin(TPoint clientOrigin);

// The focus entered or left the form (in the event stream's order).
void NoteFocus(bool focused);

// One re-centring: warps to centre unless the pointer is known to stand
// there already. True when a warp was made. HoldPointer decides whether.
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
// it among the pointer events.
void NoteRawMotion(const TRawMotion& raw);

// Every pointer event, in the order they came. When the travel it reports
// counts, returns the client position to hand to the look rule, which then
// measures exactly that travel from its reference; otherwise the reference
// moves to the pointer and nothing is returned.
std::optional<TPoint> NotePointerEvent(const TPointerEvent& event);
