// SPDX-License-Identifier: MIT
// The mouse as a hand moves it, through the X server: every pixel of travel
// turns the view exactly once although the program keeps pulling the pointer
// back to the centre; the window on a desktop with or without a window
// manager and a panel; and what a return from another application changes.
#include "tests/window/WindowHarness.h"

#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScreen>

#include <cmath>
#include <iostream>
#include <string>

#include "lighting/LightRig.h"
#include "navigation/Look.h"
#include "navigation/Navigation.h"
#include "navigation/Recentre.h"

namespace {

bool WarpInFlight()
{
    std::lock_guard lock(NavLock);
    return RecentreState.HaveWarped;
}

// The pointer at the centre, no warp in flight, and the view straight along
// -Z (key 1): CenterX equals EyeX, far from the circle's edges.
void SettleFacingMinusZ()
{
    Xdotool(MoveTo(PrimaryCentre()));
    ASSERT_TRUE(WaitFor([] { return PointerDevicePosition() == PrimaryCentre() && !WarpInFlight(); }));
    QTest::qWait(150);  // a re-centring or two with nothing to do
    Xdotool("key 1");
    ASSERT_TRUE(WaitFor([] {
        const TCamera c = LockedCamera();
        return c.CenterX == c.EyeX;
    }));
}

// Waits until the events of the last input have been handled: no warp in
// flight, and the view unchanged for 300 ms.
void WaitUntilStill()
{
    QElapsedTimer sinceChange, total;
    sinceChange.start();
    total.start();
    TCamera last = LockedCamera();
    while (total.elapsed() < 8000) {
        QTest::qWait(20);
        const TCamera now = LockedCamera();
        if (now.CenterX != last.CenterX || now.CenterY != last.CenterY || WarpInFlight())
            sinceChange.restart();
        else if (sinceChange.elapsed() >= 300)
            return;
        last = now;
    }
}

struct FrameClock {
    int frames = 0;
    QElapsedTimer timer;
    QMetaObject::Connection connection;
    FrameClock()
    {
        timer.start();
        connection = QObject::connect(Form1->GLView, &QOpenGLWindow::frameSwapped, [this] { ++frames; });
    }
    ~FrameClock() { QObject::disconnect(connection); }
    double MeanFrameMs() const { return frames ? static_cast<double>(timer.elapsed()) / frames : 0; }
};

TEST_F(WindowTest, HandSweepTurnsByTheWholeTravelAndBack)
{
    SettleFacingMinusZ();
    const TCamera start = LockedCamera();
    FrameClock clock;
    // 30 moves of 10 px, 17 ms apart: the sweep takes half a second, so about
    // ten re-centrings fall inside it, each meeting queued motion.
    ASSERT_EQ(Xdotool(RelativeMoves(30, -10, 0, 17)), 0);
    WaitUntilStill();
    std::cout << "mean frame time during the sweep: " << clock.MeanFrameMs() << " ms\n";
    const TCamera left = LockedCamera();
    EXPECT_NEAR(left.CenterX, left.EyeX - 1.5, 1e-9) << "the look model applied to -300 px";
    EXPECT_EQ(left.CenterY, start.CenterY);
    EXPECT_EQ(StillnessAtTheCentre(), "");

    ASSERT_EQ(Xdotool(RelativeMoves(30, 10, 0, 17)), 0);
    WaitUntilStill();
    const TCamera back = LockedCamera();
    EXPECT_NEAR(back.CenterX, back.EyeX, 1e-9) << "and back to the start";
    EXPECT_NEAR(back.CenterZ, start.CenterZ, 1e-9);
    EXPECT_EQ(back.CenterY, start.CenterY);
}

// Odd device coordinates all along: at a scale factor of 2 or 1.5 the
// toolkit's logical positions of these points are fractions.
TEST_F(WindowTest, OddSweepTurnsByTheWholeTravelAndTheSweepBackReturns)
{
    SettleFacingMinusZ();
    const TCamera start = LockedCamera();
    std::string out, back;
    for (int i = 0; i < 30; ++i) {
        out += "mousemove_relative -- -7 3 sleep 0.017 ";
        back += "mousemove_relative -- 7 -3 sleep 0.017 ";
    }
    ASSERT_EQ(Xdotool(out), 0);
    WaitUntilStill();
    EXPECT_NEAR(LockedCamera().CenterX, start.CenterX - 210 / 200.0, 1e-9);
    EXPECT_NEAR(LockedCamera().CenterY, start.CenterY - 90 / 200.0, 1e-9);
    EXPECT_EQ(StillnessAtTheCentre(), "");
    ASSERT_EQ(Xdotool(back), 0);
    WaitUntilStill();
    const TCamera end = LockedCamera();
    EXPECT_NEAR(end.CenterX, start.CenterX, 1e-9);
    EXPECT_NEAR(end.CenterY, start.CenterY, 1e-9);
    EXPECT_NEAR(end.CenterZ, start.CenterZ, 1e-9);
    EXPECT_EQ(StillnessAtTheCentre(), "");
}

TEST_F(WindowTest, SingleJumpTurnsByTheWholeJump)
{
    SettleFacingMinusZ();
    for (int attempt = 0; attempt < 3; ++attempt) {
        const TCamera before = LockedCamera();
        ASSERT_EQ(Xdotool("mousemove_relative -- -300 0"), 0);
        WaitUntilStill();
        const TCamera after = LockedCamera();
        EXPECT_NEAR(after.CenterX, before.CenterX - 1.5, 1e-9) << "attempt " << attempt;
        ASSERT_EQ(Xdotool("mousemove_relative -- 300 0"), 0);
        WaitUntilStill();
        EXPECT_NEAR(LockedCamera().CenterX, before.CenterX, 1e-9) << "attempt " << attempt;
    }
}

TEST_F(WindowTest, SmallMoveTurnsOnceAndTheViewThenStaysStill)
{
    SettleFacingMinusZ();
    const TCamera before = LockedCamera();
    ASSERT_EQ(Xdotool("mousemove_relative -- 10 10"), 0);
    ASSERT_TRUE(WaitFor([&] { return LockedCamera().CenterY != before.CenterY; }));
    QTest::qWait(1500);  // some thirty re-centrings without input
    const TCamera after = LockedCamera();
    EXPECT_NEAR(after.CenterX, before.CenterX + 0.05, 1e-9);
    EXPECT_NEAR(after.CenterY, before.CenterY - 0.05, 1e-9);
}

// While the menu is open it holds the pointer: closing it must leave the look
// reference where the pointer is, so the next move turns by itself alone.
TEST_F(WindowTest, MoveAfterThePopupMenuTurnsByItselfAlone)
{
    SettleFacingMinusZ();
    const TCamera start = LockedCamera();
    // Click where the hand went, before a re-centring brings the pointer back.
    ASSERT_EQ(Xdotool("mousemove_relative -- -200 0 click 3"), 0);
    ASSERT_TRUE(WaitFor([] { return Form1->PopupMenu1->isVisible(); }));
    QTest::qWait(300);  // several re-centring periods with the menu open
    ASSERT_EQ(Xdotool("key Escape"), 0);
    ASSERT_TRUE(WaitFor([] { return !Form1->PopupMenu1->isVisible(); }));
    QTest::qWait(100);  // the hand moves on at once, as a user's does
    ASSERT_EQ(Xdotool("mousemove_relative -- 10 0"), 0);
    WaitUntilStill();
    EXPECT_NEAR(LockedCamera().CenterX, start.CenterX - 1.0 + 0.05, 1e-9);
}

// The benchmark's fixed flight: with pointer look off a sweep turns nothing,
// and the pointer stays where the hand left it.
TEST_F(WindowTest, WithPointerLookOffTheMouseTurnsNothingAndIsNotPulledBack)
{
    SettleFacingMinusZ();
    Form1->SetPointerLook(false);
    const TCamera before = LockedCamera();
    const QString readout = Form1->SB1Panel->text();
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(Xdotool("mousemove_relative -- 9 -4"), 0);
    const TPoint moved = PointerDevicePosition();
    const TPoint centre = PrimaryCentre();
    EXPECT_EQ(moved.X, centre.X + 90);
    EXPECT_EQ(moved.Y, centre.Y - 40);
    QTest::qWait(300);  // several re-centring periods
    EXPECT_EQ(PointerDevicePosition().X, moved.X);
    EXPECT_EQ(PointerDevicePosition().Y, moved.Y);
    const TCamera after = LockedCamera();
    EXPECT_EQ(after.CenterX, before.CenterX);
    EXPECT_EQ(after.CenterY, before.CenterY);
    EXPECT_EQ(Form1->SB1Panel->text(), readout);
    // Back on, the pointer is held again.
    Form1->SetPointerLook(true);
    EXPECT_EQ(StillnessAtTheCentre(), "");
}

TEST_F(WindowTest, RightClickOverAMonitorOpensTheMenu)
{
    Xdotool("key h");
    ASSERT_TRUE(WaitFor([] { return Form1->Button1->isVisible() && Form1->SB1->isVisible(); }));
    const QPoint places[] = {Form1->Button1->geometry().center(), Form1->Button4->geometry().center(),
                             QPoint(Form1->width() / 3, Form1->height() - 8)};
    for (const QPoint& p : places) {
        // Press and release at once: the tick must not pull the pointer away in between.
        Xdotool(MoveTo(DeviceOfFormPoint(p)) + " click 3");
        EXPECT_TRUE(WaitFor([] { return Form1->PopupMenu1->isVisible(); })) << p.x() << "," << p.y();
        Form1->PopupMenu1->hide();
        ASSERT_TRUE(WaitFor([] { return !Form1->PopupMenu1->isVisible(); }));
    }
}

TEST_F(WindowTest, LeavingFullScreenGivesTheBoundsOfCreation)
{
    if (!DisplayHasWindowManager())
        GTEST_SKIP() << "without a window manager nothing can leave the full-screen state";
    Form1->showNormal();
    EXPECT_TRUE(WaitFor([] { return Form1->geometry() == BoundsOfCreation(); }))
        << Form1->geometry().x() << "," << Form1->geometry().y() << " " << Form1->width() << "x" << Form1->height();
}

// Another X client takes the focus and gives it back: the lamps and the
// monitors stay as they were.
TEST_F(WindowTest, ReturnFromAnotherApplicationSendsNoActivationKeys)
{
    Xdotool("key h");
    ASSERT_TRUE(WaitFor([] { return Form1->SB1->isVisible(); }));
    ASSERT_EQ(LightRig.LightingOn, 1);

    QProcess other;
    other.start("xmessage", {"-name", "streetscene-other", "-geometry", "+400+300", "another application"});
    ASSERT_TRUE(other.waitForStarted(5000));
    const std::string focus = DisplayHasWindowManager() ? "windowactivate --sync" : "windowfocus --sync";
    ASSERT_EQ(Xdotool("search --sync --classname streetscene-other " + focus), 0);
    EXPECT_TRUE(WaitFor([] { return QGuiApplication::applicationState() != Qt::ApplicationActive; }))
        << "the other application never took the focus";

    const std::string form = std::to_string(Form1->winId());
    ASSERT_EQ(Xdotool(focus + " " + form), 0);
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
    QTest::qWait(200);  // posted activation keys would be handled by now
    EXPECT_EQ(LightRig.LightingOn, 1);
    EXPECT_TRUE(Form1->SB1->isVisible());
    EXPECT_TRUE(Form1->Button4->isVisible());
    other.kill();
    other.waitForFinished(2000);

    // And the view takes up the hand's movement where it is, without a jump.
    const TCamera before = LockedCamera();
    ASSERT_EQ(Xdotool("mousemove_relative -- 10 0"), 0);
    WaitUntilStill();
    EXPECT_NEAR(LockedCamera().CenterX - before.CenterX, 0.05 * LookSnapshot().mnojX1, 1e-9);
}

}  // namespace
