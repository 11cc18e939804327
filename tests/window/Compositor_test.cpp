// SPDX-License-Identifier: MIT
// Mouse look through XWayland on a Wayland compositor, driven by the tests'
// hand as relative motion through the compositor, as a mouse moves it: the
// popup menu closed by Escape, by an item and by a click outside it, and a
// message box, take every step made over them; afterwards the view rests,
// and a sweep and the sweep back return exactly. Run by window/sway.sh and
// window/kwin.sh, and skipped elsewhere: on a bare X server the same cases
// are Holding_test's.
//
// Measured on sway 1.7: the first step after a surface under the pointer
// goes away (the menu, a message box, a window of an earlier test) reaches
// XWayland as an absolute move with no relative report, because sway sends
// the relative motion to the surface that is gone before it moves its
// pointer focus; that step turns nothing. Each case makes such a step
// first, and holds it to turning by its own travel or by nothing.
#include "tests/window/WindowHarness.h"

#include <QElapsedTimer>
#include <QMenu>
#include <QMessageBox>

#include <cmath>
#include <cstdlib>
#include <string>

#include "navigation/Look.h"
#include "scene/SceneState.h"

namespace {

class CompositorTest : public WindowTest {
protected:
    void SetUp() override
    {
        if (!std::getenv("STREETSCENE_COMPOSITOR"))
            GTEST_SKIP() << "runs on a Wayland compositor (window/sway.sh)";
        WindowTest::SetUp();
        WakeStep();
        ASSERT_EQ(StillnessAtTheCentre(), "");
        Xdotool("key 1");  // straight along -Z: a few hundred pixels stay inside the look circle
        ASSERT_TRUE(WaitFor([] {
            const TCamera c = LockedCamera();
            return c.CenterX == c.EyeX;
        }));
    }
    // The first step after a surface went away: it turns by its own travel
    // or, where the compositor reports it to nobody, not at all.
    void WakeStep()
    {
        const TCamera before = LockedCamera();
        ASSERT_EQ(Xdotool("mousemove_relative -- 4 0"), 0);
        QTest::qWait(200);
        const double turned = (LockedCamera().CenterX - before.CenterX) * kMouseScale;
        EXPECT_TRUE(std::abs(turned) < 1e-6 || std::abs(turned - 4) < 1e-6) << "turned by " << turned << " px";
    }
    // After something of ours held the pointer: nothing of the travel made
    // over it turned the view, the view then rests, and past the
    // compositor's first step the pointer rests at the centre and a sweep
    // and the sweep back return exactly. (KWin 5.27 drops every warp until
    // that step: its pointer focus stays on the menu that closed, and
    // XWayland warps only over a surface of its own.)
    void ExpectNothingTakenAndASweepReturns(const TCamera& before)
    {
        QTest::qWait(1000);
        ExpectSameView(LockedCamera(), before, "the travel over it turned the view");
        WakeStep();
        EXPECT_EQ(StillnessAtTheCentre(), "");
        const TCamera from = LockedCamera();
        ASSERT_EQ(Xdotool(RelativeMoves(20, 6, 0, 20)), 0);
        WaitUntilStill();
        EXPECT_NEAR((LockedCamera().CenterX - from.CenterX) * kMouseScale, 120, 1e-6) << "the sweep";
        ASSERT_EQ(Xdotool(RelativeMoves(20, -6, 0, 20)), 0);
        WaitUntilStill();
        ExpectSameView(LockedCamera(), from, "the sweep back");
    }
};

TEST_F(CompositorTest, MenuClosedWithEscape)
{
    const TCamera before = LockedCamera();
    ASSERT_EQ(Xdotool("click 3"), 0);
    ASSERT_TRUE(WaitFor([] { return Form1->PopupMenu1->isVisible(); }));
    ASSERT_EQ(Xdotool(RelativeMoves(8, 15, 9, 20)), 0);
    QTest::qWait(200);
    ASSERT_EQ(Xdotool("key Escape"), 0);
    ASSERT_TRUE(WaitFor([] { return !Form1->PopupMenu1->isVisible(); }));
    ExpectNothingTakenAndASweepReturns(before);
}

TEST_F(CompositorTest, MenuClosedByAnItem)
{
    const TCamera before = LockedCamera();
    ASSERT_EQ(Xdotool("click 3"), 0);
    ASSERT_TRUE(WaitFor([] { return Form1->PopupMenu1->isVisible(); }));
    QMenu* menu = Form1->PopupMenu1;
    const QPoint item = menu->mapToGlobal(menu->actionGeometry(Form1->MenuActions[0]).center());  // Buildings On/Off
    ASSERT_EQ(Xdotool(RelativeMoves(4, 10, 5, 20) + MoveTo(DeviceOfFormPoint(Form1->mapFromGlobal(item))) +
                      " sleep 0.2 click 1"),
              0);
    ASSERT_TRUE(WaitFor([] { return SceneToggles.ShowBuildings == 0; })) << "the item was chosen";
    ASSERT_TRUE(WaitFor([] { return !Form1->PopupMenu1->isVisible(); }));
    ExpectNothingTakenAndASweepReturns(before);
}

TEST_F(CompositorTest, MenuClosedByAClickOutsideIt)
{
    const TCamera before = LockedCamera();
    ASSERT_EQ(Xdotool("click 3"), 0);
    ASSERT_TRUE(WaitFor([] { return Form1->PopupMenu1->isVisible(); }));
    // Up and to the left of where it opened: off the menu, over the form.
    ASSERT_EQ(Xdotool(RelativeMoves(6, -30, -20, 20) + " sleep 0.2 click 1"), 0);
    ASSERT_TRUE(WaitFor([] { return !Form1->PopupMenu1->isVisible(); }));
    EXPECT_EQ(SceneToggles.ShowBuildings, 1) << "the click outside chose nothing";
    ExpectNothingTakenAndASweepReturns(before);
}

// Closed from the keyboard: the compositor places the box where it likes,
// and the toolkit's idea of where its button is may lag behind.
TEST_F(CompositorTest, MessageBoxClosedWithReturnAfterTheHandMovedOverIt)
{
    const TCamera before = LockedCamera();
    std::future<int> hand;
    const auto clicked = WhenMessageBoxShows(
        [&hand](QMessageBox&) { hand = XdotoolAsync(RelativeMoves(4, -15, 22, 20) + " sleep 0.2 key Return"); });
    ASSERT_EQ(Xdotool("key 5"), 0);
    ASSERT_TRUE(WaitFor([&] { return *clicked && QApplication::activeModalWidget() == nullptr; }, 8000));
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
    EXPECT_EQ(hand.get(), 0);
    ExpectNothingTakenAndASweepReturns(before);
}

TEST_F(CompositorTest, AnOddSweepAndItsSweepBackReturn)
{
    const TCamera from = LockedCamera();
    ASSERT_EQ(Xdotool(RelativeMoves(13, 7, -3, 20)), 0);
    WaitUntilStill();
    EXPECT_NEAR((LockedCamera().CenterX - from.CenterX) * kMouseScale, 91, 1e-6);
    ASSERT_EQ(Xdotool(RelativeMoves(13, -7, 3, 20)), 0);
    WaitUntilStill();
    ExpectSameView(LockedCamera(), from, "the sweep back");
}

}  // namespace
