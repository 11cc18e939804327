// SPDX-License-Identifier: MIT
// Holding the signals that end a program from outside (SIGTERM from kill or
// a logout, SIGINT from Ctrl+C, SIGHUP from a closed terminal) across a step
// that must not be cut in two, such as writing a temporary file and renaming
// it into place: one arriving in between would leave the temporary file
// behind. The step asks QuitPending() before it commits; if a signal came,
// it commits nothing and cleans up, and when the guard is destroyed the
// signal ends the program as it would have (its default action, by that
// signal).
//
// Limits: the calling thread's mask only; threads started while the guard
// lives inherit the held mask, so the signal waits for this thread. A signal
// that arrives after the last QuitPending() still ends the program once the
// guard goes, with the step done.
#pragma once

#include <signal.h>

class TQuitSignalsHeld {
public:
    TQuitSignalsHeld();
    ~TQuitSignalsHeld();  // lets a held signal through
    TQuitSignalsHeld(const TQuitSignalsHeld&) = delete;
    TQuitSignalsHeld& operator=(const TQuitSignalsHeld&) = delete;

    // True when a held signal came that will end the program once let
    // through: one whose action is the default, not one the program was
    // started ignoring (as under nohup) or handles itself (the window quits
    // by its own handler), nor one that was already held before the guard.
    bool QuitPending() const;

private:
    sigset_t held_{}, before_{};
};
