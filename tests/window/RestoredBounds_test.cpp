// SPDX-License-Identifier: MIT
// The full-screen state taken off by the window manager, as a user asks it
// to (wmctrl sends the same request as a title bar's menu or a key binding):
// the window gets the bounds of creation, 500 x 500 at (27, 94) from the
// primary monitor's corner, whether the window manager gives back the
// earlier bounds itself (openbox) or keeps the full-screen size (IceWM); and
// what the user does to the window afterwards stays.
#include "tests/window/WindowHarness.h"

#include <QScreen>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>

#include "window/Desktop.h"

namespace {

std::string Describe(const QRect& r)
{
    std::ostringstream out;
    out << r.width() << "x" << r.height() << " at (" << r.x() << ", " << r.y() << ")";
    return out.str();
}

// The window manager acting on the form, as a user's request makes it.
int Wmctrl(const std::string& args)
{
    return std::system(("wmctrl -i -r " + std::to_string(Form1->winId()) + " " + args).c_str());
}

bool CoversThePrimary()
{
    return Form1->isFullScreen() && Form1->geometry() == QGuiApplication::primaryScreen()->geometry();
}

class LeavingFullScreenTest : public WindowTest {
protected:
    void SetUp() override
    {
        if (!DisplayHasWindowManager())
            GTEST_SKIP() << "without a window manager nothing takes the full-screen state off";
        WindowTest::SetUp();
        ASSERT_TRUE(WaitFor(CoversThePrimary)) << Describe(Form1->geometry());
    }

    void LeaveFullScreen()
    {
        ASSERT_EQ(Wmctrl("-b remove,fullscreen"), 0) << "wmctrl could not ask the window manager";
        ASSERT_TRUE(WaitFor([] { return !Form1->isFullScreen(); })) << "the state stayed";
        EXPECT_TRUE(WaitFor([] { return Form1->geometry() == BoundsOfCreation(); })) << Describe(Form1->geometry());
    }
};

TEST_F(LeavingFullScreenTest, TheWindowManagerTakingTheStateOffGivesTheBoundsOfCreation)
{
    LeaveFullScreen();
    // The X server has the window there too, in device pixels.
    const qreal ratio = Form1->devicePixelRatio();
    const TRect primary = PrimaryDeviceRect();
    const TRect form = WindowDeviceRect(static_cast<uint32_t>(Form1->winId()));
    EXPECT_NEAR(form.X - primary.X, 27 * ratio, 1);
    EXPECT_NEAR(form.Y - primary.Y, 94 * ratio, 1);
    EXPECT_NEAR(form.W, 500 * ratio, 1);
    EXPECT_NEAR(form.H, 500 * ratio, 1);
    // And it stays there: nothing pulls it back to full screen.
    QTest::qWait(500);
    EXPECT_FALSE(Form1->isFullScreen());
    EXPECT_EQ(Form1->geometry(), BoundsOfCreation()) << Describe(Form1->geometry());
}

TEST_F(LeavingFullScreenTest, BackToFullScreenAndOutAgainGivesTheBoundsOfCreationAgain)
{
    LeaveFullScreen();
    ASSERT_EQ(Wmctrl("-b add,fullscreen"), 0);
    ASSERT_TRUE(WaitFor(CoversThePrimary)) << Describe(Form1->geometry());
    QTest::qWait(300);  // longer than the window waits for the window manager
    EXPECT_TRUE(CoversThePrimary()) << "pulled out of full screen: " << Describe(Form1->geometry());
    LeaveFullScreen();
}

TEST_F(LeavingFullScreenTest, AResizeByTheUserAfterwardsIsKept)
{
    LeaveFullScreen();
    QTest::qWait(300);  // the user comes later than the window manager's answer
    const QPoint corner = QGuiApplication::primaryScreen()->geometry().topLeft();
    const qreal ratio = Form1->devicePixelRatio();
    const auto device = [ratio](int logical) { return std::to_string(std::lround(logical * ratio)); };
    ASSERT_EQ(Wmctrl("-e 0," + device(corner.x() + 200) + "," + device(corner.y() + 150) + "," + device(700) + "," +
                     device(400)),
              0);
    ASSERT_TRUE(WaitFor([] { return Form1->size() == QSize(700, 400); })) << Describe(Form1->geometry());
    const QRect resized = Form1->geometry();
    QTest::qWait(1500);  // well past any wait for the window manager
    EXPECT_EQ(Form1->geometry(), resized) << Describe(Form1->geometry());
    EXPECT_FALSE(Form1->isFullScreen());
}

}  // namespace
