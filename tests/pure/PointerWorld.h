// SPDX-License-Identifier: MIT
// A model of the world the pointer lives in, for driving the program's
// re-centring and look code without an X server: the hand, the X server
// (pointer, windows stacked over the form, focus, grabs, request sequence
// numbers, the queue of events it has sent and the program has not read
// yet), the program's popup menu and message box, another application, and
// monitor layouts with any origin. The program is reached through
// TProgramSide, so the same world drives any re-centring design.
//
// Truth is kept at the server: a hand move counts when, as the server sees
// it at that moment, the program's first hold has begun, the form has the
// focus, nothing grabs the pointer and the pointer stands over the form.
// The world only ever calls the program with what an X client would see.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <deque>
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
    virtual void Pointer(TPointerEventKind kind, uint32_t seq, TPoint root, bool overForm) = 0;
    virtual void Focus(bool in) = 0;
    virtual void MenuClosed() = 0;  // after the program let go of the pointer
    virtual void BoxClosed() = 0;
    // One re-centring period; mayHold as the window layer decides it.
    virtual void Tick(bool mayHold) = 0;
};

struct TWorldEvent {
    enum Kind { Pointer, FocusIn, FocusOut, RightPress, MenuDone, KeyFive, BoxOk } kind;
    TPointerEventKind pointerKind;
    TWin win;
    uint32_t seq;
    TPoint root;
};

struct TRequest {
    enum Kind { Warp, Grab, Ungrab, ShowBox, HideBox, PlaceForm, Other } kind;
    uint32_t seq;
    TPoint target;
};

class TPointerWorld {
public:
    // Monitors in device pixels; the first is the primary.
    TPointerWorld(std::vector<TRect> monitors, double scale, uint32_t firstSeq)
        : scale(scale), monitors_(std::move(monitors)), clientSeq_(firstSeq), lastProcessed_(firstSeq)
    {
        const TRect& p = monitors_[0];
        form = {p.X + 27, p.Y + 94, 500, 500};  // the restored bounds, before placing
        box = {p.X + p.W / 2 - 150, p.Y + p.H / 2 - 60, 300, 120};
        other = {p.X + 100, p.Y + 80, 400, 300};
        pointer = {p.X + 320, p.Y + 240};
        focus = TWin::Form;
    }

    const TRect& Primary() const { return monitors_[0]; }
    TPoint Centre() const { return CentreOf(Primary()); }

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
            MovePointer(r.target, false);
            return true;
        case TRequest::Grab: grabbed = true; SetFocus(TWin::Menu); break;
        case TRequest::Ungrab: grabbed = false; SetFocus(TWin::Form); break;
        case TRequest::ShowBox: boxShown = true; SetFocus(TWin::Box); break;
        case TRequest::HideBox: boxShown = false; SetFocus(TWin::Form); break;
        case TRequest::PlaceForm: form = Primary(); break;
        case TRequest::Other: break;
        }
        Crossing(before);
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

    // ---- the hand
    void HandMove(int dx, int dy) { MovePointer({pointer.X + dx, pointer.Y + dy}, true); }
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
        HandMove(40, 30);  // onto an item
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
        HandMove(ok.X - pointer.X, ok.Y - pointer.Y);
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
        case TWorldEvent::Pointer:
            Log("program reads " + Name(e.pointerKind) + " to " + Name(e.win) + " #" + std::to_string(e.seq) +
                At(e.root));
            program.Pointer(e.pointerKind, e.seq, e.root, e.win == TWin::Form);
            break;
        case TWorldEvent::FocusIn: Log("program reads focus in"); program.Focus(true); break;
        case TWorldEvent::FocusOut: Log("program reads focus out"); program.Focus(false); break;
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

    bool Quiet() const { return events_.empty() && requests_.empty(); }

    // The hand's travel that the look model must have received.
    long truthX = 0, truthY = 0;
    TPoint pointer;
    TRect form, box, other;
    bool grabbed = false, boxShown = false, otherRaised = false;
    TWin focus;
    bool started = false;      // the server did the first hold's warp
    uint32_t startSeq = 0;     // which warp that is (0: none asked yet)
    bool menuOpen = false, boxOpen = false;  // as the program knows them
    double scale;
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
    bool Counts(TPoint from) const
    {
        return started && focus == TWin::Form && !grabbed && Under(from) == TWin::Form;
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
    void MovePointer(TPoint to, bool hand)
    {
        to = Clamp(to);
        if (hand) {
            Log("hand moves" + At(pointer) + " ->" + At(to) + (Counts(pointer) ? " (counts)" : ""));
            if (Counts(pointer)) {
                truthX += to.X - pointer.X;
                truthY += to.Y - pointer.Y;
            }
        }
        const TWin from = Under(pointer);
        pointer = to;
        Crossing(from);
        // A warp sends its event even to where the pointer already stood.
        SendPointer(TPointerEventKind::Motion, Under(pointer));
    }
    void Crossing(TWin before)
    {
        const TWin now = Under(pointer);
        if (before != now) {
            SendPointer(TPointerEventKind::Leave, before);
            SendPointer(TPointerEventKind::Enter, now);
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
    void SendPointer(TPointerEventKind kind, TWin to)
    {
        if (Ours(to))
            Push({TWorldEvent::Pointer, kind, to, lastProcessed_, pointer});
    }
    void SendInput(TWorldEvent::Kind kind)
    {
        const TWin to = Under(pointer);
        if (Ours(to))
            Push({kind, {}, to, lastProcessed_, pointer});
    }
    void Push(const TWorldEvent& e) { events_.push_back(e); }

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
};
