// SPDX-License-Identifier: MIT
// The window out of the full-screen state, on a desktop with a window
// manager: mouse look holds the pointer at the window's own centre, a sweep
// over it turns the view by the whole travel and the sweep back returns, the
// menu and a message box take the pointer and give it back as in full
// screen, and a pointer that leaves the window is left where the hand put it.
#include "tests/window/WindowHarness.h"

#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include <cmath>
#include <string>

#include "navigation/Look.h"
#include "window/Desktop.h"

namespace {

TRect FormRect()
{
    return WindowDeviceRect(static_cast<uint32_t>(Form1->winId()));
}

void ExpectSameView(const TCamera& a, const TCamera& b)
{
    EXPECT_NEAR(a.CenterX, b.CenterX, 1e-9);
    EXPECT_NEAR(a.CenterY, b.CenterY, 1e-9);
    EXPECT_NEAR(a.CenterZ, b.CenterZ, 1e-9);
}

class WindowedTest : public WindowTest {
protected:
    void SetUp() override
    {
        if (!DisplayHasWindowManager())
            GTEST_SKIP() << "without a window manager nothing can leave the full-screen state";
        WindowTest::SetUp();
        Form1->showNormal();
        ASSERT_TRUE(WaitFor([] { return Form1->geometry() == BoundsOfCreation(); }));
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
        // The pointer stood at the monitor's centre, outside the window, and
        // stays there until the hand brings it in.
        const TPoint outside = PointerDevicePosition();
        QTest::qWait(200);
        ASSERT_EQ(PointerDevicePosition(), outside) << "pulled into the window from outside";
        const TRect form = FormRect();
        ASSERT_EQ(Xdotool(MoveTo({form.X + form.W / 2 + 37, form.Y + form.H / 2 - 21})), 0);
        ASSERT_EQ(StillnessAt(WindowCentre()), "");
        Xdotool("key 1");  // straight along -Z: a few hundred pixels stay inside the look circle
        ASSERT_TRUE(WaitFor([] {
            const TCamera c = LockedCamera();
            return c.CenterX == c.EyeX;
        }));
        start_ = LockedCamera();
    }
    TCamera start_{};
};

TEST_F(WindowedTest, ASweepOverTheWindowTurnsByTheWholeTravelAndTheSweepBackReturns)
{
    // 30 moves of 10 px, 17 ms apart: ten re-centrings fall inside.
    const std::string out = RelativeMoves(30, 10, 0, 17), back = RelativeMoves(30, -10, 0, 17);
    ASSERT_EQ(Xdotool(out), 0);
    EXPECT_TRUE(FormRect().Contains(PointerDevicePosition())) << "the pointer left the window";
    EXPECT_EQ(StillnessAt(WindowCentre()), "");
    EXPECT_NEAR(LockedCamera().CenterX, start_.CenterX + 1.5, 1e-9) << "the look model applied to 300 px";
    ASSERT_EQ(Xdotool(back), 0);
    EXPECT_TRUE(FormRect().Contains(PointerDevicePosition()));
    EXPECT_EQ(StillnessAt(WindowCentre()), "");
    ExpectSameView(LockedCamera(), start_);
}

TEST_F(WindowedTest, TheMenuClosedWithEscapeTakesNothingAndGivesThePointerBack)
{
    ASSERT_EQ(Xdotool("click 3"), 0);
    ASSERT_TRUE(WaitFor([] { return Form1->PopupMenu1->isVisible(); }));
    ASSERT_EQ(Xdotool("mousemove_relative -- 40 20 sleep 0.02 mousemove_relative -- 40 20 sleep 0.02"), 0);
    QTest::qWait(200);
    ASSERT_EQ(Xdotool("key Escape"), 0);
    ASSERT_TRUE(WaitFor([] { return !Form1->PopupMenu1->isVisible(); }));
    EXPECT_EQ(StillnessAt(WindowCentre()), "");
    ExpectSameView(LockedCamera(), start_);
    ASSERT_EQ(Xdotool("mousemove_relative -- 10 0"), 0);
    EXPECT_TRUE(WaitFor([&] { return std::abs(LockedCamera().CenterX - start_.CenterX - 0.05) < 1e-9; }));
}

TEST_F(WindowedTest, AMessageBoxClosedWithTheMouseTakesNothingAndGivesThePointerBack)
{
    const auto hand =
        ClickOkWhenMessageBoxShows("mousemove_relative -- -30 45 sleep 0.02 mousemove_relative -- -30 45 sleep 0.02");
    ASSERT_EQ(Xdotool("key 5"), 0);
    ASSERT_TRUE(WaitFor([&] { return hand->Closed && QApplication::activeModalWidget() == nullptr; }, 8000))
        << hand->Clicks << " clicks did not close the box";
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
    EXPECT_EQ(hand->Failures, 0);
    // The OK button may lie outside the window: bring the pointer back in.
    if (!FormRect().Contains(PointerDevicePosition())) {
        ASSERT_EQ(Xdotool(MoveTo({FormRect().X + 100, FormRect().Y + 100})), 0);
    }
    EXPECT_EQ(StillnessAt(WindowCentre()), "");
    ExpectSameView(LockedCamera(), start_);
}

TEST_F(WindowedTest, APointerThatLeavesTheWindowIsLeftWhereTheHandPutIt)
{
    // Out across the right edge in steps, as a hand goes.
    std::string out;
    for (int i = 0; i < 12; ++i)
        out += "mousemove_relative -- 60 0 sleep 0.002 ";
    ASSERT_EQ(Xdotool(out), 0);
    QTest::qWait(100);
    const TPoint outside = PointerDevicePosition();
    ASSERT_FALSE(FormRect().Contains(outside)) << "the sweep should have left the window";
    const TCamera left = LockedCamera();
    QTest::qWait(500);  // ten re-centring periods
    EXPECT_EQ(PointerDevicePosition(), outside) << "pulled back into the window";
    ExpectSameView(LockedCamera(), left);
    // Moving around outside turns nothing; coming back in is held again.
    ASSERT_EQ(Xdotool("mousemove_relative -- 30 30 sleep 0.05 mousemove_relative -- -30 -30"), 0);
    QTest::qWait(200);
    ExpectSameView(LockedCamera(), left);
    ASSERT_EQ(Xdotool(MoveTo({FormRect().X + 60, FormRect().Y + 60})), 0);
    EXPECT_EQ(StillnessAt(WindowCentre()), "");
    ExpectSameView(LockedCamera(), left);
}

}  // namespace
