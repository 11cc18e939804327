// SPDX-License-Identifier: MIT
// The signals a desktop session or a terminal sends to end a program
// (SIGTERM at logout or from kill, SIGINT from Ctrl+C, SIGHUP when the
// terminal closes) end this one as Escape does: the window closes, the
// teardown stops and joins the tick thread, the pointer is given back, and
// the exit status is 0.
//
// A signal handler may only do async-signal-safe work, so it writes one byte
// to a socket pair; the window thread's event loop reads it and quits there.
//
// A signal the program was started ignoring (nohup's SIGHUP, a background
// job's SIGINT) stays ignored.
//
// Limits: call once, after the QApplication exists; before that the
// signals keep their default action.
#pragma once

#include <functional>

// Routes SIGTERM, SIGINT and SIGHUP to quit(), run on the calling (window)
// thread. Returns false (and leaves the signals alone) if the socket pair
// cannot be made.
bool QuitOnSignals(std::function<void()> quit);
