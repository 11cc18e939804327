// SPDX-License-Identifier: MIT
// Shared pieces of the window tests: a fixture that opens Form1 fresh and
// waits until it is active (its activation keys handled), a user's keys and
// mouse through xdotool, run beside the event loop so that modal boxes the
// keys open can be answered, and small polling helpers.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>

#include <functional>
#include <future>
#include <memory>
#include <string>

#include "navigation/Navigation.h"
#include "navigation/Recentre.h"
#include "window/GLView.h"
#include "window/Unit1.h"

// Runs an xdotool command line on another thread; the returned future is
// ready when it has finished.
std::future<int> XdotoolAsync(const std::string& args);
// Runs an xdotool command while pumping Qt events; returns its exit code.
int Xdotool(const std::string& args);

// A nested X server's host display, where the nested tests' hand moves the
// host pointer (null when the tests do not run nested), and xdotool there.
const char* HostDisplay();
int HostXdotool(const std::string& args);

// Pumps events until cond() holds or timeoutMs passes; returns cond().
bool WaitFor(const std::function<bool()>& cond, int timeoutMs = 3000);

class QMessageBox;
// Arms a watcher that calls act(box) once, from inside the box's own modal
// loop, as soon as a message box is shown and has the keyboard focus. The
// returned flag turns true when act has run.
std::shared_ptr<bool> WhenMessageBoxShows(std::function<void(QMessageBox& box)> act);

// How a hand closing a message box with its OK button went.
struct TBoxHand {
    bool Closed = false;  // the box went away after a click
    int Clicks = 0;       // clicks made (more than one: it aimed again)
    int Failures = 0;     // xdotool runs that failed
    std::future<int> Running;
};
// Arms a hand for the next message box: when it shows and has the focus,
// the pointer makes `approach` (xdotool words, may be empty), then goes onto
// the box's OK button where it is at that moment and clicks. A window
// manager may still move or resize the box after it first shows (IceWM
// does), so while the box stays open the hand aims again, up to `clicks`
// clicks; after the last it closes the box itself, so that a miss fails a
// test instead of leaving it in the box's modal loop for good.
std::shared_ptr<TBoxHand> ClickOkWhenMessageBoxShows(const std::string& approach, int clicks = 4);

// What a shell command prints on its standard output.
std::string Capture(const std::string& command);

// Whether a window manager runs on the display (it names itself on the root
// window), asked with xprop, apart from the program's own check.
bool DisplayHasWindowManager();

// For a program started as a process: waits until its form is shown and
// holds the keyboard focus, and returns the form's X window id ("" if it
// never did), so that keys sent to the display reach it.
std::string WaitForFocusedForm(qint64 pid);

class QProcess;
// Ended within `ms`, or already: the hand's keys pump the event loop, in
// which the process's end may already have been taken, and waitForFinished
// then returns false at once.
bool EndsWithin(QProcess& program, int ms);

// The pointer as the X server has it, in device pixels of the screen.
TPoint PointerDevicePosition();
// The primary monitor in device pixels, and its centre.
TRect PrimaryDeviceRect();
TPoint PrimaryCentre();
// A point of the form (logical, form coordinates) in device pixels of the screen.
TPoint DeviceOfFormPoint(const QPoint& formPoint);
// xdotool's absolute move to a device position.
std::string MoveTo(TPoint p);
// xdotool's arguments for a hand's travel as a user makes it: `moves`
// relative steps of (dx, dy) device pixels, gapMs apart, in one process.
std::string RelativeMoves(int moves, int dx, int dy, int gapMs);

TCamera LockedCamera();
// The look-at point of two views is the same, to rounding.
void ExpectSameView(const TCamera& a, const TCamera& b, const char* what);
// Waits until the view has not turned for 300 ms (8 s at most).
void WaitUntilStill();

// The end of every pointer trial: within a generous wait the pointer is back
// at the centre of the primary monitor, and then for 1.5 s nothing moves:
// neither the view nor the pointer. Returns what went wrong, or "".
std::string StillnessAtTheCentre();
// The same at another point: a window's own centre, or where a pointer that
// follows the hand stands.
std::string StillnessAt(TPoint centre);
// The centre of the form's client area, device pixels of the screen.
TPoint WindowCentre();
// The form's bounds out of full screen, logical pixels: 500 x 500 at
// (27, 94) from the primary monitor's corner.
QRect BoundsOfCreation();

// The next complete frame of the GL surface.
QImage GrabFrame();

// What a Wayland compositor shows, as STREETSCENE_SCREENSHOT says to take
// it: "grim" (sway), or "host:DISPLAY", the X screen a nested compositor
// draws into. Null when there is none.
QImage CompositorScreenshot();

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};
