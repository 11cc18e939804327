// SPDX-License-Identifier: MIT
// Mouse look from the pointer's own travel, and putting the pointer back at
// the centre of the window's monitor without adding or losing any of it.
//
// The rule: while the window holds the pointer (its form has the keyboard
// focus, the pointer is over the form and nobody else grabs it), the look
// model receives exactly the pointer's own travel; travel made while
// something else holds it (the popup menu, a message box, another
// application, the pointer outside the window) reaches the look model not at
// all; re-centring adds and removes nothing; and the pointer is put back at
// the centre on the next re-centring once the window holds it again.
//
// How it is kept: every pointer event the X server sends the program is a
// fact "at this point of the program's request stream the pointer stood
// here", in device pixels of the screen. Events reach the program in the
// order the server made them, and each carries the sequence number of the
// last request of ours the server had processed. A warp is one such request:
// an event whose sequence is at or past the warp's was made after the pointer
// stood at the warp's target, so the travel it reports is measured from that
// target; an event before it is measured from the event before it. No
// position is matched against a guess, nothing waits for a particular event,
// and no logical (scaled) coordinate takes part. Whether a stretch of travel
// counts is read from the same stream: the focus leaving or entering the form
// and the pointer leaving or entering it (a grab, such as the open menu's,
// shows as leaving) are events in it, in their place.
//
// Why sequence numbers and not XInput 2 raw motion: raw events come from the
// device, not the pointer: measured under Xvfb, absolute pointer moves (as
// xdotool, a tablet or a virtual machine's pointer make them) sent no raw
// event at all, so the view would ignore them; and the program would still
// need the stream's focus and crossing events to know when to ignore raw
// travel.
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

// A pointer event as the X server sent it.
struct TPointerEvent {
    TPointerEventKind Kind;
    uint32_t Seq;    // the last request of ours the server had processed
    TPoint Root;     // where the pointer stood, device pixels of the screen
    bool OverForm;   // sent to one of the form's own windows
};

// Whether sequence number a is at or past b, across the counter's wrap.
inline bool SeqAtOrAfter(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) >= 0; }

struct TPendingWarp {
    uint32_t Seq;
    TPoint Target;
};

inline constexpr int kMaxPendingWarps = 8;

struct TRecentreState {
    bool Started;        // the window covered its monitor and took the pointer
    uint32_t StartSeq;   // the warp that began it: earlier travel never counts
    bool Focused;        // the form has the keyboard focus
    bool Inside;         // the last event showed the pointer over the form
    bool HaveRef;
    TPoint Ref;          // where the pointer stood as of the last event handled
    TPendingWarp Pending[kMaxPendingWarps];  // made, no event after them handled yet
    int PendingCount;
    TPoint ClientOrigin;  // device position of the client area's (0, 0)
};

extern TRecentreState RecentreState;

// Makes a warp to target and returns its request's sequence number.
using TWarp = std::function<uint32_t(TPoint target)>;

// Forgets everything (window creation).
void ResetRecentre();

// The window covers its monitor and holds the focus for the first time:
// the pointer goes to centre, and travel after that warp counts.
void StartPointerHold(TPoint centre, TPoint clientOrigin, const TWarp& warp);

// The client area moved (a monitor change): the look reference follows.
void SetClientOrigin(TPoint clientOrigin);

// The focus entered or left the form (in the event stream's order).
void NoteFocus(bool focused);

// One re-centring: warps to centre unless the pointer is known to stand
// there already. True when a warp was made. The caller decides whether the
// window may take the pointer now (active, no menu or message box open).
bool RecentreAt(TPoint centre, const TWarp& warp);

// The tick's re-centring, once the window layer has decided it may take the
// pointer now: before the start, the first hold waits until the window
// covers its monitor (formRect, asked only then, equals monitor), so that a
// pointer event from before then (the restored bounds, a desktop still
// placing the window) changes nothing; after it, RecentreAt.
void HoldPointer(TPoint centre, const TRect& monitor, const std::function<TRect()>& formRect, const TWarp& warp);

// Every pointer event, in the order they came. When the travel it reports
// counts, returns the client position to hand to the look rule, which then
// measures exactly that travel from its reference; otherwise the reference
// moves to the pointer and nothing is returned.
std::optional<TPoint> NotePointerEvent(const TPointerEvent& event);
