// SPDX-License-Identifier: MIT
// The main window as a user meets it: placement, controls, read-outs, the
// keys of the key table and the menu's shortcuts, driven through the X
// server as real input.
#include "tests/window/WindowHarness.h"

#include <GL/gl.h>

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include <cstdlib>
#include <utility>

#include "lighting/LightRig.h"
#include "navigation/Navigation.h"
#include "scene/Frame.h"
#include "window/Desktop.h"

namespace {

// Pixels that differ by more than a shade: the software rasterizer may settle
// a few coplanar road pixels one level apart from one frame to the next.
int DifferentPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return a.width() * a.height();
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 2 || std::abs(qGreen(p) - qGreen(q)) > 2 ||
                std::abs(qBlue(p) - qBlue(q)) > 2)
                ++count;
        }
    return count;
}

bool AnyMonitorVisible()
{
    for (QWidget* w : {static_cast<QWidget*>(Form1->SB1), static_cast<QWidget*>(Form1->Button1),
                       static_cast<QWidget*>(Form1->Button2), static_cast<QWidget*>(Form1->Button3),
                       static_cast<QWidget*>(Form1->Button4)})
        if (w->isVisible())
            return true;
    return false;
}

TEST_F(WindowTest, CoversThePrimaryMonitorExactlyWithControlsHidden)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(Form1->geometry(), screen);
    EXPECT_EQ(Form1->mapToGlobal(QPoint(0, 0)), screen.topLeft());
    EXPECT_EQ(Form1->GLView->geometry().size(), screen.size());
    // Every device pixel of the monitor, at any scale factor and origin.
    const TRect monitor = PrimaryDeviceRect();
    EXPECT_TRUE(WaitFor([&] { return WindowDeviceRect(static_cast<uint32_t>(Form1->winId())) == monitor; }))
        << "monitor " << monitor.X << "," << monitor.Y << " " << monitor.W << "x" << monitor.H;
    // The scaled passes run with the factor the desktop set.
    if (const QByteArray factor = qgetenv("QT_SCALE_FACTOR"); !factor.isEmpty()) {
        EXPECT_EQ(Form1->devicePixelRatio(), factor.toDouble());
    }
    const QImage frame = GrabFrame();
    EXPECT_EQ(frame.width(), monitor.W);
    EXPECT_EQ(frame.height(), monitor.H);
    EXPECT_EQ(Form1->windowTitle(), "Form1");
    EXPECT_TRUE(Form1->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(AnyMonitorVisible());
    EXPECT_EQ(Form1->Button3->text(), "Button2");
    EXPECT_EQ(Form1->Button1->geometry(), QRect(0, 0, 337, 25));
    EXPECT_EQ(Form1->Button4->geometry(), QRect(0, 72, 337, 25));
}

// What the X server shows of the GL surface, as the surface itself reads it
// (both in device pixels).
QImage OnTheScreen()
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(Form1->GLView->winId())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

TEST_F(WindowTest, TheScreenShowsEachFrameWholeAsItWasDrawn)
{
    // Frames that differ by a whole group, each the first after its change
    // (made here, with no frame in between): each must reach the screen
    // whole, and none may show what an earlier one drew.
    uint8_t TSceneToggles::*const changes[] = {&TSceneToggles::ShowBuildings, &TSceneToggles::ShowRoad,
                                               &TSceneToggles::ShowBuildings, &TSceneToggles::ShowRoad};
    QImage previous;
    for (size_t step = 0; step <= std::size(changes); ++step) {
        if (step > 0)
            SceneToggles.*changes[step - 1] ^= 1;
        const QImage frame = GrabFrame().convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(frame.isNull()) << "step " << step;
        if (step > 0) {
            EXPECT_GT(DifferentPixels(frame, previous), 500) << "step " << step << ": the frame shows no change";
        }
        QImage screen;
        EXPECT_TRUE(WaitFor([&] {
            screen = OnTheScreen();
            return DifferentPixels(screen, frame) == 0;
        })) << "step "
            << step << ": " << DifferentPixels(screen, frame) << " pixels of " << screen.width() << "x"
            << screen.height() << " on the screen differ from the " << frame.width() << "x" << frame.height()
            << " frame";
        previous = frame;
    }
    EXPECT_EQ(SceneToggles.ShowBuildings, 1);
    EXPECT_EQ(SceneToggles.ShowRoad, 1);
}

TEST_F(WindowTest, MouseMovementRewritesTheStatusReadout)
{
    Form1->SB1Panel->clear();
    // Sideways steps, as a mouse makes them, until one has been read.
    auto readoutsWritten = [] {
        return !Form1->SB1Panel->text().isEmpty() && Form1->Button1->text().startsWith("mnojX1 = ");
    };
    for (int i = 1; i <= 20 && !readoutsWritten(); ++i) {
        ASSERT_EQ(Xdotool("mousemove_relative -- 7 0"), 0);
        WaitFor(readoutsWritten, 100);
    }
    ASSERT_TRUE(readoutsWritten());
    EXPECT_TRUE(Form1->SB1Panel->text().startsWith("EyeX = ")) << Form1->SB1Panel->text().toStdString();
    EXPECT_TRUE(Form1->SB1Panel->text().endsWith("UpZ = 0"));
}

TEST_F(WindowTest, HoldingWWalksAndReleasingStops)
{
    const double startZ = LockedCamera().EyeZ;
    ASSERT_EQ(Xdotool("keydown w"), 0);
    QTest::qWait(1200);  // past the X server's auto-repeat delay
    EXPECT_EQ(MotionState.HeldW, 1) << "auto-repeat releases are not key-ups";
    ASSERT_EQ(Xdotool("keyup w"), 0);
    ASSERT_TRUE(WaitFor([] { return MotionState.HeldW == 0; }));
    const double stoppedZ = LockedCamera().EyeZ;
    EXPECT_LT(stoppedZ, startZ - 3.0) << "about 0.3 per tick toward -Z";
    QTest::qWait(200);
    EXPECT_EQ(LockedCamera().EyeZ, stoppedZ);
}

TEST_F(WindowTest, SceneShortcutsChangeThePictureAndRestoreIt)
{
    const QImage before = GrabFrame();
    const std::pair<const char*, uint8_t TSceneToggles::*> keys[] = {{"F2", &TSceneToggles::ShowBuildings},
                                                                     {"F3", &TSceneToggles::ShowGrass},
                                                                     {"F4", &TSceneToggles::ShowRoad},
                                                                     {"F5", &TSceneToggles::ShowKiosk}};
    for (const auto& [key, flag] : keys) {
        ASSERT_EQ(Xdotool(std::string("key ") + key), 0);
        ASSERT_TRUE(WaitFor([flag = flag] { return SceneToggles.*flag == 0; })) << key;
        EXPECT_GT(DifferentPixels(GrabFrame(), before), 500) << key << " should hide a group";
        ASSERT_EQ(Xdotool(std::string("key ") + key), 0);
        ASSERT_TRUE(WaitFor([flag = flag] { return SceneToggles.*flag == 1; })) << key;
        EXPECT_EQ(DifferentPixels(GrabFrame(), before), 0) << key << " again should restore it";
    }
}

TEST_F(WindowTest, F6SwitchesSmoothingOnAndOffAgain)
{
    // Read in the surface's own context, which every paint binds anyway.
    const auto smoothing = [] {
        Form1->GLView->makeCurrent();
        return std::pair{glIsEnabled(GL_POLYGON_SMOOTH) == GL_TRUE, glIsEnabled(GL_LINE_SMOOTH) == GL_TRUE};
    };
    ASSERT_EQ(smoothing(), std::pair(false, false));
    ASSERT_EQ(Xdotool("key F6"), 0);
    EXPECT_TRUE(WaitFor([&] { return smoothing() == std::pair(true, true); })) << "F6 switches both on";
    ASSERT_EQ(Xdotool("key F6"), 0);
    EXPECT_TRUE(WaitFor([&] { return smoothing() == std::pair(false, false); })) << "F6 again switches both off";
}

TEST_F(WindowTest, FunctionKeysWithAModifierAreNoShortcuts)
{
    for (const char* key : {"shift+F2", "ctrl+F3", "ctrl+F4", "alt+F5"}) {
        ASSERT_EQ(Xdotool(std::string("key ") + key), 0);
        QTest::qWait(100);
    }
    EXPECT_EQ(SceneToggles.ShowBuildings + SceneToggles.ShowGrass + SceneToggles.ShowRoad + SceneToggles.ShowKiosk, 4);
    ASSERT_EQ(Xdotool("key F3"), 0);
    ASSERT_TRUE(WaitFor([] { return SceneToggles.ShowGrass == 0; })) << "F3 alone still is";
    // The keys before F3 have been handled by now, so this is their verdict.
    EXPECT_EQ(SceneToggles.ShowBuildings + SceneToggles.ShowRoad + SceneToggles.ShowKiosk, 3);
}

TEST_F(WindowTest, HShowsAndHidesTheMonitors)
{
    ASSERT_EQ(Xdotool("key h"), 0);
    ASSERT_TRUE(WaitFor([] { return Form1->SB1->isVisible(); }));
    for (QWidget* w : {static_cast<QWidget*>(Form1->Button1), static_cast<QWidget*>(Form1->Button4)})
        EXPECT_TRUE(w->isVisible());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_TRUE(WaitFor([&] { return Form1->SB1->geometry() == QRect(0, screen.height() - 19, screen.width(), 19); }))
        << "the bar spans the bottom edge";
    EXPECT_EQ(Form1->SB1Panel->width(), screen.width() - 4);
    ASSERT_EQ(Xdotool("key BackSpace"), 0);
    EXPECT_TRUE(WaitFor([] { return !AnyMonitorVisible(); }));
}

TEST_F(WindowTest, ProbeBoxClosedWithReturnTogglesTheLampsThroughReactivation)
{
    ASSERT_EQ(LightRig.LightingOn, 1);
    Xdotool("key h");
    ASSERT_TRUE(WaitFor([] { return Form1->SB1->isVisible(); }));
    QString shown;
    const auto answered = WhenMessageBoxShows([&](QMessageBox& box) {
        shown = box.text();
        Xdotool("key Return");
    });
    Xdotool("key 5");
    ASSERT_TRUE(WaitFor([&] { return *answered && QApplication::activeModalWidget() == nullptr; }));
    EXPECT_EQ(shown, "0\n0\n0\n");
    EXPECT_TRUE(WaitFor([] { return LightRig.LightingOn == 0; })) << "re-activation sends E";
    EXPECT_TRUE(WaitFor([] { return !AnyMonitorVisible(); })) << "and Backspace";
    EXPECT_TRUE(QTest::qWaitForWindowActive(Form1));
}

TEST_F(WindowTest, HelpStopsWalkingAndAReleaseInTheBoxKeepsItStopped)
{
    Xdotool("keydown w");
    ASSERT_TRUE(WaitFor([] { return MotionState.HeldW == 1; }));
    QString shown;
    uint8_t heldDuring = 9;
    double movedDuring = -1;
    const auto answered = WhenMessageBoxShows([&](QMessageBox& box) {
        shown = box.text();
        heldDuring = MotionState.HeldW;
        const double z = LockedCamera().EyeZ;
        QTest::qWait(100);
        movedDuring = std::abs(LockedCamera().EyeZ - z);
        Xdotool("keyup w");  // goes to the box, not to the main window
        Xdotool("key Return");
    });
    Xdotool("key F1");
    ASSERT_TRUE(WaitFor([&] { return *answered && QApplication::activeModalWidget() == nullptr; }));
    EXPECT_TRUE(shown.startsWith("WASD - move\nE - lighting on/off\n")) << shown.toStdString();
    EXPECT_EQ(heldDuring, 0);
    EXPECT_EQ(movedDuring, 0.0) << "no walking while the help is up";
    // The release went to the box: back in the window, nothing walks.
    QTest::qWait(300);
    EXPECT_EQ(MotionState.HeldW, 0);
    const double stoppedAt = LockedCamera().EyeZ;
    QTest::qWait(500);
    EXPECT_EQ(LockedCamera().EyeZ, stoppedAt);
}

TEST_F(WindowTest, TeardownWhileWalkingStopsTheTickFirst)
{
    Xdotool("keydown w");
    ASSERT_TRUE(WaitFor([] { return MotionState.HeldW == 1; }));
    for (int i = 0; i < 20; ++i)
        QTest::mouseMove(Form1->GLView, QPoint(900 + i, 500));
    delete Form1;
    Xdotool("keyup w");
    const TCamera frozen = LockedCamera();
    const uint8_t counter = TickCounter;
    QTest::qWait(100);  // queued repaints and re-centrings for the dead window drain here
    EXPECT_EQ(LockedCamera().EyeZ, frozen.EyeZ) << "a tick ran after teardown";
    EXPECT_EQ(TickCounter, counter);
    EXPECT_EQ(Quadric, nullptr);
    EXPECT_EQ(Form1, nullptr);
}

}  // namespace
