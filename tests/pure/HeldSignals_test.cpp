// SPDX-License-Identifier: MIT
// The quit signals held across a step: none gets through while the guard
// lives, QuitPending says which came, and the guard's end lets it end the
// program by that signal. Each case runs in a child process (a death test),
// so the signals' actions and masks of the test runner stay untouched.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "offscreen/headless/HeldSignals.h"

namespace {

TEST(HeldSignalsDeathTest, AHeldSignalIsReportedAndEndsTheProgramWhenTheGuardGoes)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const int s : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(s);
        EXPECT_EXIT(
            {
                {
                    TQuitSignalsHeld held;
                    if (held.QuitPending())
                        std::_Exit(3);  // nothing came yet
                    raise(s);
                    if (!held.QuitPending())
                        std::_Exit(4);
                    // Still alive: the signal waits for the guard.
                    std::fprintf(stderr, "held and pending\n");
                }
                std::_Exit(5);  // the guard went and the signal did not end the program
            },
            testing::KilledBySignal(s), "held and pending");
    }
}

TEST(HeldSignalsDeathTest, ASignalThatIsIgnoredHandledOrWasHeldBeforeIsNoQuit)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Started ignoring SIGHUP, as nohup starts a program.
    EXPECT_EXIT(
        {
            signal(SIGHUP, SIG_IGN);
            {
                TQuitSignalsHeld held;
                raise(SIGHUP);
                if (held.QuitPending())
                    std::_Exit(3);
            }
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
    // Handled by the program itself: the handler runs when the guard goes.
    EXPECT_EXIT(
        {
            signal(SIGTERM, [](int) { std::_Exit(7); });
            {
                TQuitSignalsHeld held;
                raise(SIGTERM);
                if (held.QuitPending())
                    std::_Exit(3);
            }
            std::_Exit(0);
        },
        testing::ExitedWithCode(7), "");
    // Held by the caller already: it stays the caller's to let through.
    EXPECT_EXIT(
        {
            sigset_t term;
            sigemptyset(&term);
            sigaddset(&term, SIGTERM);
            sigprocmask(SIG_BLOCK, &term, nullptr);
            {
                TQuitSignalsHeld held;
                raise(SIGTERM);
                if (held.QuitPending())
                    std::_Exit(3);
            }
            std::_Exit(0);  // still held after the guard
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
