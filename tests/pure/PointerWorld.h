// SPDX-License-Identifier: MIT
// A model of the world the pointer lives in, for driving the program's
// re-centring and look code without an X server: the hand, the X server
// (pointer, windows stacked over the form, focus, grabs, request sequence
// numbers, the queue of events it has sent and the program has not read
// yet), the program's popup menu and message box, another application,
// monitor layouts with any origin, a window covering its monitor or smaller,
// and several source devices at once: devices that move the pointer by steps
// (a mouse, XTest) and devices that follow the hand by position (a tablet, a
// nested X server's or a virtual machine's pointer, which our warps move but
// whose next move puts the pointer back where the hand is). Each device move
// first sends its raw report to every client, as the server does; a warp
// sends none. A stepping device may report its moves under a source of its
// own while the pointer's events name another (XWayland's relative pointer).
// The compositor in front of the server may honour a warp, ignore it (the
// pointer comes back to where it was, with no report), honour it late, or
// land it a pixel off. The program is reached through TProgramSide, so the
// same world drives any re-centring design.
//
// Truth is kept at the server: a hand move counts when the window holds the
// pointer (the rule of navigation/Hold.h) as the server sees it at that
// moment, a grab showing as the pointer not over the form, and its travel is
// the hand's as navigation/Recentre.h defines it for each kind of device,
// with the limits that header lists under what the program cannot know. The
// world only ever calls the program with what an X client would see.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "navigation/Recentre.h"

enum class TWin { None, Form, Menu, Box, Other };

// What the program is told and what it may ask. Requests return their
// sequence number; the server processes them later, in order.
class TProgramSide {
public:
    virtual ~TProgramSide() = default;
    virtual void Raw(const TRawMotion& raw) = 0;  // and the events of the same move, at once
    virtual void Pointer(const TPointerEvent& event) = 0;
    virtual void Focus(bool in) = 0;
    virtual void MenuClosed() = 0;  // after the program let go of the pointer
    virtual void BoxClosed() = 0;
    // One re-centring period; mayHold as the window layer decides it.
    virtual void Tick(bool mayHold) = 0;
};

struct TWorldEvent {
    enum Kind { Pointer, FocusIn, FocusOut, RightPress, MenuDone, KeyFive, BoxOk, Raw } kind;
    TPointerEventKind pointerKind;
    TWin win;
    uint32_t seq;
    TPoint root;
    uint16_t source = 0;
    uint32_t time = 0;
    TAxes axes = {};
    TAxes raw = {};
};

// A source device. A position device reports in device units, Scale of them
// a pixel (a tablet's resolution is finer than the screen's).
struct TDevice {
    uint16_t id;
    bool followsHand;
    int scale = 1;
    bool handKnown = false;
    TPoint hand{};
    bool recognised = false;    // a motion of its own reached a window of ours: the program knows its kind
    bool splitReports = false;  // steps only: its reports name a source the pointer's events never name
};

// What the compositor in front of the X server does with a warp.
enum class TWarpFate { Honoured, Ignored, Late, PixelOff };

struct TRequest {
    enum Kind { Warp, Grab, Ungrab, ShowBox, HideBox, PlaceForm, Other } kind;
    uint32_t seq;
    TPoint target;
};

class TPointerWorld {
public:
    // Monitors in device pixels; the first is the primary.
    // placed: where placing puts the form (the primary monitor, or a smaller
    // window). Devices: the first steps; warps name the last device that
    // moved, or the master pointer (masterSource) as a nested server does.
    TPointerWorld(std::vector<TRect> monitors, double scale, uint32_t firstSeq,
                  std::vector<TDevice> devices = {{6, false}}, std::optional<TRect> placed = std::nullopt,
                  uint16_t masterSource = 0, TWarpFate warpFate = TWarpFate::Honoured)
        : devices(std::move(devices)), scale(scale), warpFate(warpFate), monitors_(std::move(monitors)),
          clientSeq_(firstSeq), lastProcessed_(firstSeq), placed_(placed.value_or(monitors_[0])),
          masterSource_(masterSource)
    {
        const TRect& p = monitors_[0];
        lastDevice_ = masterSource ? masterSource : 2;
        form = {p.X + 27, p.Y + 94, 500, 500};  // the restored bounds, before placing
        box = {p.X + p.W / 2 - 150, p.Y + p.H / 2 - 60, 300, 120};
        other = {p.X + 100, p.Y + 80, 400, 300};
        pointer = {p.X + 320, p.Y + 240};
        focus = TWin::Form;
    }

    const TRect& Primary() const { return monitors_[0]; }
    // Where the program should keep the pointer: the placed form's centre.
    TPoint Centre() const { return CentreOf(placed_); }

    // ---- the program's requests
    uint32_t Request(TRequest::Kind kind, TPoint target = {})
    {
        const uint32_t seq = ++clientSeq_;
        requests_.push_back({kind, seq, target});
        Log("request " + Name(kind) + " #" + std::to_string(seq) + At(target));
        return seq;
    }

    // ---- the server
    bool ProcessRequest()
    {
        if (requests_.empty())
            return false;
        const TRequest r = requests_.front();
        requests_.pop_front();
        lastProcessed_ = r.seq;
        Log("server does #" + std::to_string(r.seq));
        const TWin before = Under(pointer);
        switch (r.kind) {
        case TRequest::Warp:
            if (r.seq == startSeq)
                started = true;
            switch (warpFate) {
            case TWarpFate::Honoured:
                MovePointer(r.target, {});
                break;
            case TWarpFate::Ignored:
                compositor_.push_back(pointer);
                MovePointer(r.target, {});
                break;
            case TWarpFate::Late:
                compositor_.push_back(r.target);
                break;
            case TWarpFate::PixelOff:
                MovePointer(r.target, {});
                compositor_.push_back({r.target.X - 1, r.target.Y - 1});
                break;
            }
            return true;
        case TRequest::Grab:
            grabbed = true;
            SetFocus(TWin::Menu);
            break;
        case TRequest::Ungrab:
            grabbed = false;
            SetFocus(TWin::Form);
            break;
        case TRequest::ShowBox:
            boxShown = true;
            SetFocus(TWin::Box);
            break;
        case TRequest::HideBox:
            boxShown = false;
            SetFocus(TWin::Form);
            break;
        case TRequest::PlaceForm:
            form = placed_;
            break;
        case TRequest::Other:
            break;
        }
        Crossing(before);
        return true;
    }

    // The compositor puts the X pointer where it has its own pointer after a
    // warp it did not honour as asked: no device moved it, no report.
    bool CompositorActs()
    {
        if (compositor_.empty())
            return false;
        const TPoint to = compositor_.front();
        compositor_.pop_front();
        Log("compositor puts the pointer" + At(to));
        MovePointer(to, Move{});
        return true;
    }

    // Round trips: the server answers after every request sent before.
    TPoint QueryPointer()
    {
        while (ProcessRequest()) {
        }
        return pointer;
    }
    TRect QueryForm()
    {
        while (ProcessRequest()) {
        }
        return form;
    }

    // ---- the hand, on device d
    void HandMove(int dx, int dy, size_t d = 0)
    {
        TDevice& dev = devices[d];
        if (!dev.followsHand) {
            MovePointer({pointer.X + dx, pointer.Y + dy}, Move{&dev, {dx, dy}});
            return;
        }
        if (!dev.handKnown) {
            dev.hand = pointer;
            dev.handKnown = true;
        }
        const TPoint to = Clamp({dev.hand.X + dx, dev.hand.Y + dy});
        MovePointer(to, Move{&dev, {to.X - dev.hand.X, to.Y - dev.hand.Y}});
    }
    void RightClick() { SendInput(TWorldEvent::RightPress); }
    void Escape()
    {
        if (grabbed)
            Push({TWorldEvent::MenuDone, {}, TWin::Menu, lastProcessed_, pointer});
    }
    void ClickMenuItem()
    {
        if (!grabbed)
            return;
        HandMove(40, 30, 0);  // onto an item
        Push({TWorldEvent::MenuDone, {}, TWin::Menu, lastProcessed_, pointer});
    }
    void KeyFive()
    {
        if (focus == TWin::Form)
            Push({TWorldEvent::KeyFive, {}, TWin::Form, lastProcessed_, pointer});
    }
    void ClickBoxOk()
    {
        if (!boxShown)
            return;
        const TPoint ok{box.X + box.W - 40, box.Y + box.H - 20};
        HandMove(ok.X - pointer.X, ok.Y - pointer.Y, 0);
        if (Under(pointer) == TWin::Box)
            Push({TWorldEvent::BoxOk, {}, TWin::Box, lastProcessed_, pointer});
    }
    // Another application takes the focus and comes up over the form; the
    // user later gives the focus back to the form.
    void OtherTakesFocus()
    {
        if (focus != TWin::Form || grabbed)
            return;
        const TWin before = Under(pointer);
        otherRaised = true;
        SetFocus(TWin::Other);
        Crossing(before);
    }
    // X.Org's input thread fixes a stepping device's move where the pointer
    // stands now; the server then does the next request, a warp, and sends
    // the move after the warp's own events, with the warp's sequence number:
    // the pointer ends where the move put it. (Only a move that the screen's
    // edge does not cut short, of a device known to step, from over a window
    // of ours, across a warp that lands on the form: elsewhere the program
    // cannot know where the move began or hears nothing of it.)
    void HandMoveAcrossWarp(int dx, int dy, size_t d)
    {
        TDevice& dev = devices[d];
        const TPoint from = pointer;
        const TPoint to{from.X + dx, from.Y + dy};
        if (dev.followsHand || !dev.recognised || !Ours(Under(from)) || requests_.empty() ||
            requests_.front().kind != TRequest::Warp || Under(requests_.front().target) != TWin::Form ||
            Clamp(to) != to) {
            HandMove(dx, dy, d);
            return;
        }
        // Its report carries the warp's sequence number: across the first
        // hold's warp it counts as made after it, which nobody can tell.
        const bool startWarp = requests_.front().seq == startSeq;
        bool held = Counts(from);
        ProcessRequest();
        if (startWarp)
            held = Counts(from);
        MovePointer(to, Move{&dev, {dx, dy}, held});
    }

    // The server moves the pointer, no hand: a mode change took away the
    // monitor part under it, or another client warped it. It goes to a
    // monitor's corner off the form, if there is one; no travel.
    void ServerMovesPointerOff()
    {
        for (const TRect& m : monitors_) {
            const TPoint corners[] = {
                {m.X, m.Y}, {m.X + m.W - 1, m.Y}, {m.X, m.Y + m.H - 1}, {m.X + m.W - 1, m.Y + m.H - 1}};
            for (const TPoint& c : corners)
                if (!form.Contains(c)) {
                    Log("server moves the pointer" + At(c));
                    MovePointer(c, Move{});
                    return;
                }
        }
    }

    // The user brings the form to the front, over another application's
    // window that stood over part of it.
    void RaiseForm()
    {
        const TWin before = Under(pointer);
        otherRaised = false;
        Crossing(before);
    }
    void FormTakesFocus()
    {
        if (focus != TWin::Other)
            return;
        const TWin before = Under(pointer);
        otherRaised = false;
        SetFocus(TWin::Form);
        Crossing(before);
    }

    // ---- the program reads one event
    bool Deliver(TProgramSide& program)
    {
        if (events_.empty())
            return false;
        const TWorldEvent e = events_.front();
        events_.pop_front();
        switch (e.kind) {
        case TWorldEvent::Raw:
            Log("program reads raw from " + std::to_string(e.source) + " #" + std::to_string(e.seq) + " t" +
                std::to_string(e.time));
            program.Raw({e.source, e.seq, e.time, e.raw, e.raw});
            // The server writes one move's events together: the program reads
            // them in one go.
            while (!events_.empty() && events_.front().kind == TWorldEvent::Pointer && events_.front().seq == e.seq &&
                   events_.front().time == e.time)
                Deliver(program);
            break;
        case TWorldEvent::Pointer:
            Log("program reads " + Name(e.pointerKind) + " to " + Name(e.win) + " #" + std::to_string(e.seq) +
                At(e.root) + " from " + std::to_string(e.source) + " t" + std::to_string(e.time));
            program.Pointer({e.pointerKind, e.seq, e.root, e.win == TWin::Form, e.source, e.time, e.axes});
            break;
        case TWorldEvent::FocusIn:
            Log("program reads focus in");
            program.Focus(true);
            break;
        case TWorldEvent::FocusOut:
            Log("program reads focus out");
            program.Focus(false);
            break;
        case TWorldEvent::RightPress:
            Log("program reads right press");
            if (e.win == TWin::Form && !menuOpen && !boxOpen) {
                menuOpen = true;
                Request(TRequest::Grab);
            }
            break;
        case TWorldEvent::MenuDone:
            Log("program closes the menu");
            if (menuOpen) {
                menuOpen = false;
                Request(TRequest::Ungrab);
                program.MenuClosed();
            }
            break;
        case TWorldEvent::KeyFive:
            Log("program reads key 5");
            if (!menuOpen && !boxOpen) {
                boxOpen = true;
                Request(TRequest::ShowBox);
            }
            break;
        case TWorldEvent::BoxOk:
            Log("program closes the box");
            if (boxOpen) {
                boxOpen = false;
                Request(TRequest::HideBox);
                program.BoxClosed();
            }
            break;
        }
        return true;
    }

    bool Quiet() const { return events_.empty() && requests_.empty() && compositor_.empty(); }

    // The hand's travel that the look model must have received.
    long truthX = 0, truthY = 0;
    // The last device that moved follows the hand: the program leaves such
    // a pointer where it is.
    bool lastMoveFollowsHand = false;
    bool OverForm() const { return Under(pointer) == TWin::Form; }
    std::vector<TDevice> devices;
    TPoint pointer;
    TRect form, box, other;
    bool grabbed = false, boxShown = false, otherRaised = false;
    TWin focus;
    bool started = false;                    // the server did the first hold's warp
    uint32_t startSeq = 0;                   // which warp that is (0: none asked yet)
    bool menuOpen = false, boxOpen = false;  // as the program knows them
    double scale;
    TWarpFate warpFate;
    std::vector<std::string> log;

    void Log(const std::string& line) { log.push_back(line); }
    std::string LogText() const
    {
        std::ostringstream out;
        for (const std::string& l : log)
            out << "  " << l << "\n";
        return out.str();
    }
    // Logical position as Qt shows it at this scale (for designs that use it).
    double Logical(int device) const { return device / scale; }

private:
    TWin Under(TPoint p) const
    {
        if (grabbed)
            return TWin::Menu;
        if (boxShown && box.Contains(p))
            return TWin::Box;
        if (otherRaised && other.Contains(p))
            return TWin::Other;
        if (form.Contains(p))
            return TWin::Form;
        return TWin::None;
    }
    bool Ours(TWin w) const { return w == TWin::Form || w == TWin::Menu || w == TWin::Box; }
    // A move counts when the server shows the form holding the pointer and
    // the program, once it has read what came before the move, has no menu
    // or box of its own open (which the server may not show yet).
    bool Counts(TPoint from) const
    {
        return started && focus == TWin::Form && !grabbed && Under(from) == TWin::Form && !menuWillOpen_ &&
               !boxWillOpen_;
    }
    TPoint Clamp(TPoint p) const
    {
        // The pointer stays on some monitor: to the nearest point of the nearest one.
        long best = -1;
        TPoint out = p;
        for (const TRect& m : monitors_) {
            const TPoint q{std::clamp(p.X, m.X, m.X + m.W - 1), std::clamp(p.Y, m.Y, m.Y + m.H - 1)};
            const long d = std::labs(long(q.X) - p.X) + std::labs(long(q.Y) - p.Y);
            if (best < 0 || d < best) {
                best = d;
                out = q;
            }
        }
        return out;
    }
    struct Move {
        TDevice* device = nullptr;            // none: a warp
        TPoint step{};                        // the hand's travel
        std::optional<bool> heldWhenFixed{};  // fixed before a warp the server did since
    };
    void MovePointer(TPoint to, Move move)
    {
        to = Clamp(to);
        TDevice* dev = move.device;
        if (dev) {
            // What the program can know of the device's kind: it shows in a
            // motion of its own over a window of ours, from anywhere but the
            // screen's origin, that motion included. A device whose reports
            // name a source of their own never shows it, and its reports are
            // steps.
            const bool fromOrigin = pointer == TPoint{0, 0};
            const bool fixedEarlier = move.heldWhenFixed.has_value();
            const bool shows = Ours(Under(to)) && !fromOrigin;
            bool whole;  // the hand's travel, not the pointer's
            if (fixedEarlier || dev->splitReports)
                whole = true;
            else if (fromOrigin)
                whole = dev->recognised && !dev->followsHand;
            else
                whole = dev->recognised || shows;
            const TPoint travel = whole ? move.step : TPoint{to.X - pointer.X, to.Y - pointer.Y};
            const bool counts = fixedEarlier ? *move.heldWhenFixed : Counts(pointer);
            if (shows && !dev->splitReports)
                dev->recognised = true;
            Log(std::string("hand moves device ") + std::to_string(dev->id) + " t" + std::to_string(time_ + 1) +
                At(pointer) + " ->" + At(to) + (fixedEarlier ? " (fixed before the warp)" : "") +
                (counts ? " (counts " + std::to_string(travel.X) + "," + std::to_string(travel.Y) + ")" : ""));
            if (counts) {
                truthX += travel.X;
                truthY += travel.Y;
            }
            if (dev->followsHand)
                dev->hand = to;
            lastMoveFollowsHand = dev->followsHand;
            lastDevice_ = masterSource_ ? masterSource_ : dev->id;
            // Every client gets the device's own report first: a step, or
            // the position in the device's units.
            const int k = dev->scale;
            const TAxes raw = dev->followsHand ? TAxes{{true, true}, {double(to.X * k), double(to.Y * k)}}
                                               : TAxes{{move.step.X != 0, move.step.Y != 0 || move.step.X == 0},
                                                       {double(move.step.X), double(move.step.Y)}};
            const uint16_t reporter = dev->splitReports ? static_cast<uint16_t>(dev->id + 50) : dev->id;
            Push({TWorldEvent::Raw, {}, TWin::None, lastProcessed_, {}, reporter, time_ + 1, {}, raw});
        }
        ++time_;
        const uint16_t source = dev ? dev->id : lastDevice_;
        const int k = dev ? dev->scale : 1;
        const TAxes axes{{true, true}, {double(to.X * k), double(to.Y * k)}};
        const TWin from = Under(pointer);
        if (dev && dev->followsHand && !Ours(from) && !Ours(Under(to)))
            dev->handKnown = false;  // only its raw report reached the program
        pointer = to;
        Crossing(from, source);
        // A warp sends its event even to where the pointer already stood.
        SendPointer(TPointerEventKind::Motion, Under(pointer), source, axes);
    }
    void Crossing(TWin before, std::optional<uint16_t> source = std::nullopt)
    {
        const TWin now = Under(pointer);
        if (before != now) {
            if (!source)
                ++time_;  // a crossing of its own (a grab, a window mapped)
            const uint16_t s = source ? *source : lastDevice_;
            SendPointer(TPointerEventKind::Leave, before, s, {});
            SendPointer(TPointerEventKind::Enter, now, s, {});
        }
    }
    void SetFocus(TWin to)
    {
        if (focus == to)
            return;
        if (focus == TWin::Form)
            Push({TWorldEvent::FocusOut, {}, TWin::Form, lastProcessed_, {}});
        if (to == TWin::Form)
            Push({TWorldEvent::FocusIn, {}, TWin::Form, lastProcessed_, {}});
        focus = to;
    }
    void SendPointer(TPointerEventKind kind, TWin to, uint16_t source, const TAxes& axes)
    {
        if (Ours(to))
            Push({TWorldEvent::Pointer, kind, to, lastProcessed_, pointer, source, time_, axes, {}});
    }
    void SendInput(TWorldEvent::Kind kind)
    {
        const TWin to = Under(pointer);
        if (Ours(to))
            Push({kind, {}, to, lastProcessed_, pointer});
    }
    void Push(const TWorldEvent& e)
    {
        events_.push_back(e);
        // The program's menu and box as they will be once it has read this
        // event (as Deliver opens and closes them).
        switch (e.kind) {
        case TWorldEvent::RightPress:
            if (e.win == TWin::Form && !menuWillOpen_ && !boxWillOpen_)
                menuWillOpen_ = true;
            break;
        case TWorldEvent::MenuDone:
            menuWillOpen_ = false;
            break;
        case TWorldEvent::KeyFive:
            if (!menuWillOpen_ && !boxWillOpen_)
                boxWillOpen_ = true;
            break;
        case TWorldEvent::BoxOk:
            boxWillOpen_ = false;
            break;
        default:
            break;
        }
    }

    static std::string At(TPoint p) { return " (" + std::to_string(p.X) + "," + std::to_string(p.Y) + ")"; }
    static std::string Name(TRequest::Kind k)
    {
        const char* names[] = {"warp", "grab", "ungrab", "show box", "hide box", "place form", "other"};
        return names[k];
    }
    static std::string Name(TPointerEventKind k)
    {
        return k == TPointerEventKind::Motion ? "motion" : k == TPointerEventKind::Enter ? "enter" : "leave";
    }
    static std::string Name(TWin w)
    {
        const char* names[] = {"none", "form", "menu", "box", "other"};
        return names[static_cast<int>(w)];
    }

    std::vector<TRect> monitors_;
    uint32_t clientSeq_;
    uint32_t lastProcessed_;
    std::deque<TRequest> requests_;
    std::deque<TWorldEvent> events_;
    std::deque<TPoint> compositor_;
    bool menuWillOpen_ = false, boxWillOpen_ = false;
    TRect placed_;
    uint16_t masterSource_;
    uint16_t lastDevice_;
    uint32_t time_ = 1000;
};
