// SPDX-License-Identifier: MIT
// Holding the quit signals; see HeldSignals.h.
#include "offscreen/headless/HeldSignals.h"

namespace {

constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP};

}  // namespace

TQuitSignalsHeld::TQuitSignalsHeld()
{
    sigemptyset(&held_);
    for (const int s : kQuitSignals)
        sigaddset(&held_, s);
    pthread_sigmask(SIG_BLOCK, &held_, &before_);
}

TQuitSignalsHeld::~TQuitSignalsHeld()
{
    pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

bool TQuitSignalsHeld::QuitPending() const
{
    sigset_t pending;
    if (sigpending(&pending) != 0)
        return false;
    for (const int s : kQuitSignals) {
        // A blocked signal stays pending even when its action is to ignore
        // it; one with a handler of the program's own does not end it.
        struct sigaction action {};
        if (sigismember(&pending, s) == 1 && sigismember(&before_, s) == 0 && sigaction(s, nullptr, &action) == 0 &&
            (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_DFL)
            return true;
    }
    return false;
}
