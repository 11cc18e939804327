// SPDX-License-Identifier: MIT
// The window and the monitors on an X.Org server with the dummy video driver
// (the test script starts one with two monitors, the primary on the right):
// the window covers the primary exactly, and follows when a monitor's mode
// changes while the program runs. Where the outputs cannot be changed (a
// virtual framebuffer server) there is nothing to change, and the test says so.
#include "tests/window/WindowHarness.h"

#include <QScreen>

#include <cmath>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "navigation/Look.h"
#include "window/Desktop.h"

namespace {

bool HasDummyOutputs()
{
    return Capture("xrandr 2>/dev/null").find("DUMMY0 connected") != std::string::npos;
}

std::string Shell(const std::string& command)
{
    return std::system(command.c_str()) == 0 ? "" : "failed: " + command;
}

// Puts the primary's mode back however the test ends.
struct PrimaryMode {
    std::string restore;
    ~PrimaryMode()
    {
        // Nothing to report from a destructor: a failed restore shows in the next test.
        if (!restore.empty() && std::system(restore.c_str()) != 0)
            std::fprintf(stderr, "could not restore the monitor mode: %s\n", restore.c_str());
    }
};

bool CoversThePrimary()
{
    return WindowDeviceRect(static_cast<uint32_t>(Form1->winId())) == PrimaryDeviceRect();
}

TEST_F(WindowTest, FollowsAModeChangeOfThePrimaryMonitor)
{
    if (!HasDummyOutputs())
        GTEST_SKIP() << "this X server cannot change its monitors' modes";
    ASSERT_TRUE(WaitFor(CoversThePrimary));
    ASSERT_EQ(StillnessAtTheCentre(), "");
    const TCamera unturned = LockedCamera();
    const TRect before = PrimaryDeviceRect();
    PrimaryMode mode;
    mode.restore = "xrandr --output DUMMY0 --mode " + std::to_string(before.W) + "x" + std::to_string(before.H);
    ASSERT_EQ(Shell("xrandr --output DUMMY0 --mode 1280x1024"), "");
    ASSERT_TRUE(WaitFor([] { return PrimaryDeviceRect().W == 1280; }, 5000));
    EXPECT_TRUE(WaitFor(CoversThePrimary, 5000))
        << "window " << WindowDeviceRect(static_cast<uint32_t>(Form1->winId())).W << "x"
        << WindowDeviceRect(static_cast<uint32_t>(Form1->winId())).H;
    EXPECT_EQ(StillnessAtTheCentre(), "");
    // The server moved the pointer off the window and the program brought it
    // back; the hand moved nothing, so the view has not turned.
    const TCamera settled = LockedCamera();
    EXPECT_EQ(settled.CenterX, unturned.CenterX);
    EXPECT_EQ(settled.CenterY, unturned.CenterY);
    EXPECT_EQ(settled.CenterZ, unturned.CenterZ);
    // And the look still takes the whole travel from the new centre.
    const TCamera start = LockedCamera();
    ASSERT_EQ(Xdotool("mousemove_relative -- -20 0"), 0);
    EXPECT_TRUE(
        WaitFor([&] { return std::abs(LockedCamera().CenterX - start.CenterX + 0.1 * LookSnapshot().mnojX1) < 1e-9; }));
    EXPECT_EQ(StillnessAtTheCentre(), "");
}

// Moved and given another mode, the primary takes the window along at the
// asked size, never full screen.
TEST_F(WindowTest, AWindowOfAGivenSizeKeepsItWhenThePrimaryChanges)
{
    if (!HasDummyOutputs())
        GTEST_SKIP() << "this X server cannot change its monitors' modes";
    Form1->KeepWindowedSize(QSize(640, 360));
    const auto atPrimaryOrigin = [] {
        const TRect primary = PrimaryDeviceRect();
        return WindowDeviceRect(static_cast<uint32_t>(Form1->winId())) == TRect{primary.X, primary.Y, 640, 360};
    };
    ASSERT_TRUE(WaitFor(atPrimaryOrigin, 5000));
    const TRect before = PrimaryDeviceRect();
    PrimaryMode mode;
    mode.restore = "xrandr --output DUMMY0 --mode " + std::to_string(before.W) + "x" + std::to_string(before.H) +
                   " --pos " + std::to_string(before.X) + "x" + std::to_string(before.Y);
    // Right by 80 pixels, away from the other monitor (xrandr moves every
    // output so that the leftmost and the topmost stay at 0).
    ASSERT_EQ(Shell("xrandr --output DUMMY0 --mode 1280x1024 --pos " + std::to_string(before.X + 80) + "x" +
                    std::to_string(before.Y)),
              "");
    ASSERT_TRUE(WaitFor([&] { return PrimaryDeviceRect().X == before.X + 80; }, 5000));
    const bool followed = WaitFor(atPrimaryOrigin, 5000);
    const TRect now = WindowDeviceRect(static_cast<uint32_t>(Form1->winId()));
    EXPECT_TRUE(followed) << "window " << now.X << "," << now.Y << " " << now.W << "x" << now.H;
    EXPECT_FALSE(Form1->windowState() & Qt::WindowFullScreen);
}

}  // namespace
