// SPDX-License-Identifier: MIT
// The window as a native Wayland client, on a compositor with no X server at
// all, driven by the tests' hand as relative motion and keys through the
// compositor's own input protocols: full screen and still at the start with
// the pointer locked, a sweep and the sweep back, the popup menu closed by
// Escape, by an item and by a click outside, a message box, walking, and the
// program as a process ending with 0 on Escape. Run by window/sway.sh and
// window/kwin.sh with "native"; skipped elsewhere. Also, in their XWayland
// runs, which platform the program chooses on a Wayland session.
#include "tests/window/WindowHarness.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "commands/ProgramState.h"
#include "navigation/Look.h"
#include "navigation/Motion.h"
#include "navigation/PointerLock.h"
#include "scene/SceneState.h"

namespace {

bool Native()
{
    return QGuiApplication::platformName() == "wayland";
}

TLockPhase Phase()
{
    return PointerLockState.Phase;
}

// What the window knows of the hold, for a failure's message.
std::string HoldFacts()
{
    const TPointerLockState& s = PointerLockState;
    return std::string("started ") + (s.Started ? "yes" : "no") + ", focused " + (s.Focused ? "yes" : "no") +
           ", inside " + (s.Inside ? "yes" : "no") + ", own window open " + (s.OwnWindowOpen ? "yes" : "no") +
           ", lock " +
           (s.Phase == TLockPhase::Locked      ? "locked"
            : s.Phase == TLockPhase::Requested ? "asked for"
                                               : "none");
}

// For 1.5 s nothing moves the view, and the pointer stays locked.
std::string StillnessWhileLocked()
{
    if (!WaitFor([] { return Phase() == TLockPhase::Locked; }, 5000))
        return "the pointer was never locked (" + HoldFacts() + ")";
    const TCamera before = LockedCamera();
    QElapsedTimer still;
    still.start();
    while (still.elapsed() < 1500) {
        QTest::qWait(20);
        const TCamera now = LockedCamera();
        if (std::memcmp(&now, &before, sizeof now) != 0)
            return "the view moved by itself after " + std::to_string(still.elapsed()) + " ms";
        if (Phase() != TLockPhase::Locked)
            return "the lock ended by itself";
    }
    return {};
}

class NativeTest : public WindowTest {
protected:
    void SetUp() override
    {
        if (!Native())
            GTEST_SKIP() << "runs on a Wayland compositor as a native client (window/sway.sh native)";
        WindowTest::SetUp();
        WakeStep();
        ASSERT_EQ(StillnessWhileLocked(), "");
        Xdotool("key 1");  // straight along -Z: a few hundred pixels stay inside the look circle
        ASSERT_TRUE(WaitFor([] {
            const TCamera c = LockedCamera();
            return c.CenterX == c.EyeX;
        }));
    }
    // The first step after the pointer's surface changed: the compositor may
    // send it to the surface it leaves, so it turns by its own travel or by
    // nothing; then the lock is on.
    void WakeStep()
    {
        const TCamera before = LockedCamera();
        ASSERT_EQ(Xdotool("mousemove_relative -- 4 0"), 0);
        ASSERT_TRUE(WaitFor([] { return Phase() == TLockPhase::Locked; }, 5000))
            << "the pointer was never locked (" << HoldFacts() << ")";
        QTest::qWait(200);
        const double turned = (LockedCamera().CenterX - before.CenterX) * kMouseScale;
        EXPECT_TRUE(std::abs(turned) < 1e-6 || std::abs(turned - 4) < 1e-6) << "turned by " << turned << " px";
    }
    void ExpectASweepAndItsSweepBackReturn(int moves, int dx, int dy)
    {
        const TCamera from = LockedCamera();
        ASSERT_EQ(Xdotool(RelativeMoves(moves, dx, dy, 20)), 0);
        WaitUntilStill();
        EXPECT_NEAR((LockedCamera().CenterX - from.CenterX) * kMouseScale, moves * dx, 1e-6) << "the sweep";
        ASSERT_EQ(Xdotool(RelativeMoves(moves, -dx, -dy, 20)), 0);
        WaitUntilStill();
        ExpectSameView(LockedCamera(), from, "the sweep back");
    }
    // After something of ours held the pointer: nothing of the travel made
    // over it turned the view, the lock comes back, the view rests, and a
    // sweep and the sweep back return exactly.
    void ExpectNothingTakenAndASweepReturns(const TCamera& before)
    {
        QTest::qWait(1000);
        ExpectSameView(LockedCamera(), before, "the travel over it turned the view");
        WakeStep();
        EXPECT_EQ(StillnessWhileLocked(), "");
        ExpectASweepAndItsSweepBackReturn(20, 6, 0);
    }
    void OpenMenu()
    {
        ASSERT_EQ(Xdotool("click 3"), 0);
        ASSERT_TRUE(WaitFor([] { return Form1->PopupMenu1->isVisible(); }));
        EXPECT_EQ(Phase(), TLockPhase::None) << "the lock is given up while the menu is open";
    }
};

TEST_F(NativeTest, StartsFullScreenWithThePointerLockedAndStill)
{
    EXPECT_EQ(std::getenv("DISPLAY"), nullptr) << "no X display is offered";
    EXPECT_TRUE(Form1->isFullScreen());
    const QSize screen = QGuiApplication::primaryScreen()->size();
    EXPECT_EQ(Form1->size(), screen);
    EXPECT_EQ(Form1->GLView->size(), screen);
    EXPECT_EQ(StillnessWhileLocked(), "");
}

// The samples of a screenshot that differ from the frame, over the whole
// frame, and every pixel around the pointer's place at the centre.
struct TScreenDiff {
    int Samples, Differ, AroundPointer;
};
TScreenDiff DiffFromFrame(const QImage& frame, const QImage& screen)
{
    TScreenDiff d{0, 0, 0};
    for (int y = 5; y < frame.height(); y += 37)
        for (int x = 3; x < frame.width(); x += 41, ++d.Samples)
            if (frame.pixel(x, y) != screen.pixel(x, y))
                ++d.Differ;
    const QPoint centre(frame.width() / 2, frame.height() / 2);
    for (int y = -48; y < 48; ++y)
        for (int x = -48; x < 48; ++x)
            if (frame.pixel(centre + QPoint(x, y)) != screen.pixel(centre + QPoint(x, y)))
                ++d.AroundPointer;
    return d;
}

TEST_F(NativeTest, TheCompositorShowsTheFrame)
{
    const QImage frame = GrabFrame().convertToFormat(QImage::Format_RGB32);
    // The compositor shows a committed frame at its next repaint, which a
    // loaded machine may delay.
    QImage screen;
    TScreenDiff diff{0, 0, 0};
    QElapsedTimer waited;
    waited.start();
    do {
        QTest::qWait(200);
        screen = CompositorScreenshot().convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(screen.isNull()) << "no screenshot";
        ASSERT_GE(screen.width(), frame.width());
        ASSERT_GE(screen.height(), frame.height());
        diff = DiffFromFrame(frame, screen);
    } while ((diff.Differ > diff.Samples / 100 || diff.AroundPointer > 0) && waited.elapsed() < 5000);
    EXPECT_LE(diff.Differ, diff.Samples / 100) << diff.Differ << " of " << diff.Samples << " samples differ";
    // No cursor over the picture.
    EXPECT_EQ(diff.AroundPointer, 0) << "pixels around the pointer differ from the frame";
}

TEST_F(NativeTest, SweepsAndTheirSweepsBackReturn)
{
    ExpectASweepAndItsSweepBackReturn(20, 6, 0);
    ExpectASweepAndItsSweepBackReturn(13, 7, -3);
}

TEST_F(NativeTest, MenuClosedWithEscape)
{
    const TCamera before = LockedCamera();
    OpenMenu();
    ASSERT_EQ(Xdotool(RelativeMoves(8, 15, 9, 20)), 0);
    QTest::qWait(200);
    ASSERT_EQ(Xdotool("key Escape"), 0);
    ASSERT_TRUE(WaitFor([] { return !Form1->PopupMenu1->isVisible(); }));
    // KWin 5.27 gives the keyboard focus to nobody when a menu that had it
    // closes, and a click on the window it still counts active does not
    // give it back: the window then does not hold the pointer, so the lock
    // stays off and the hand's travel turns nothing. sway gives the focus
    // back to the form.
    QTest::qWait(1000);  // the compositor's focus events for the closed menu, on a loaded machine too
    if (!PointerLockState.Focused) {
        EXPECT_STREQ(std::getenv("STREETSCENE_COMPOSITOR"), "kwin") << "the form did not get the focus back";
        QTest::qWait(1000);
        ExpectSameView(LockedCamera(), before, "the travel over it turned the view");
        ASSERT_EQ(Xdotool(RelativeMoves(10, 6, 0, 20)), 0);
        QTest::qWait(500);
        ExpectSameView(LockedCamera(), before, "travel without the focus turned the view");
        EXPECT_NE(Phase(), TLockPhase::Locked) << "the pointer was locked without the focus";
        return;
    }
    ExpectNothingTakenAndASweepReturns(before);
}

TEST_F(NativeTest, MenuClosedByAnItem)
{
    const TCamera before = LockedCamera();
    OpenMenu();
    QMenu* menu = Form1->PopupMenu1;
    const QPoint item = menu->mapToGlobal(menu->actionGeometry(Form1->MenuActions[0]).center());  // Buildings On/Off
    const qreal ratio = Form1->devicePixelRatio();
    ASSERT_EQ(Xdotool(RelativeMoves(4, 10, 5, 20) +
                      MoveTo({static_cast<int>(item.x() * ratio), static_cast<int>(item.y() * ratio)}) +
                      " sleep 0.2 click 1"),
              0);
    ASSERT_TRUE(WaitFor([] { return SceneToggles.ShowBuildings == 0; })) << "the item was chosen";
    ASSERT_TRUE(WaitFor([] { return !Form1->PopupMenu1->isVisible(); }));
    ExpectNothingTakenAndASweepReturns(before);
}

TEST_F(NativeTest, MenuClosedByAClickOutsideIt)
{
    const TCamera before = LockedCamera();
    OpenMenu();
    // Up and to the left of where it opened: off the menu, over the form.
    ASSERT_EQ(Xdotool(RelativeMoves(6, -30, -20, 20) + " sleep 0.2 click 1"), 0);
    ASSERT_TRUE(WaitFor([] { return !Form1->PopupMenu1->isVisible(); }));
    EXPECT_EQ(SceneToggles.ShowBuildings, 1) << "the click outside chose nothing";
    ExpectNothingTakenAndASweepReturns(before);
}

// sway 1.7 leaves the keyboard focus on the full-screen form when the box
// appears (it only marks the box urgent), so the hand clicks the box first,
// as a sway user does: both compositors centre it over the form.
TEST_F(NativeTest, MessageBoxClickedAndClosedWithReturnAfterTheHandMovedOverIt)
{
    const TCamera before = LockedCamera();
    std::future<int> hand;
    TLockPhase whileOpen = TLockPhase::Locked;
    bool acted = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (acted || !box || !box->isVisible())
            return;
        acted = true;
        whileOpen = Phase();
        const QSize screen = QGuiApplication::primaryScreen()->size() * Form1->devicePixelRatio();
        hand = XdotoolAsync(RelativeMoves(4, -15, 22, 20) + MoveTo({screen.width() / 2, screen.height() / 2}) +
                            " sleep 0.3 click 1 sleep 0.3 key Return");
    });
    poll.start(20);
    ASSERT_EQ(Xdotool("key 5"), 0);
    ASSERT_TRUE(WaitFor([&] { return acted && QApplication::activeModalWidget() == nullptr; }, 8000));
    EXPECT_EQ(whileOpen, TLockPhase::None) << "the lock is given up while the box is open";
    ASSERT_TRUE(WaitFor([] { return Form1->isActiveWindow(); }));
    EXPECT_EQ(hand.get(), 0);
    ExpectNothingTakenAndASweepReturns(before);
}

TEST_F(NativeTest, HoldingWWalksAndReleasingStops)
{
    const double startZ = LockedCamera().EyeZ;
    ASSERT_EQ(Xdotool("keydown w"), 0);
    QTest::qWait(1200);  // past the compositor's key-repeat delay
    EXPECT_EQ(MotionState.HeldW, 1);
    ASSERT_EQ(Xdotool("keyup w"), 0);
    ASSERT_TRUE(WaitFor([] { return MotionState.HeldW == 0; }));
    const double stoppedZ = LockedCamera().EyeZ;
    EXPECT_LT(stoppedZ, startZ - 3.0) << "about 0.3 per tick toward -Z";
    QTest::qWait(200);
    EXPECT_EQ(LockedCamera().EyeZ, stoppedZ);
}

// Which of Qt's platform plugins a running program has loaded.
std::string PlatformOf(qint64 pid)
{
    QFile maps(QString("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly))
        return "gone";
    const QByteArray text = maps.readAll();
    if (text.contains("libqwayland"))
        return "wayland";
    if (text.contains("libqxcb"))
        return "xcb";
    return "";
}

// Whether the program has made its GL context (llvmpipe's threads run).
bool Rendering(qint64 pid)
{
    const QDir tasks(QString("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + "/comm"));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith("llvmpipe"))
            return true;
    }
    return false;
}

// Starts the program as a user would on this session (QT_QPA_PLATFORM as
// given, unset when null), waits until it draws, reads which platform it
// runs on, and ends it with Escape, pressed until it has the focus, or with
// a TERM signal.
struct TRun {
    std::string Platform;
    bool Ended;
    int ExitCode;
    bool Crashed;
    std::string Console;
    std::string Said() const
    {
        return "platform '" + Platform + "', " + (Ended ? "ended" : "did not end") + (Crashed ? " by a crash" : "") +
               " with " + std::to_string(ExitCode) + ", console: " + Console;
    }
};
TRun RunTheProgram(const char* platform, bool bySignal = false)
{
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (platform)
        env.insert("QT_QPA_PLATFORM", platform);
    else
        env.remove("QT_QPA_PLATFORM");
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(STREETSCENE_EXE, {});
    TRun run{"", false, -1, false, ""};
    if (!program.waitForStarted(5000))
        return run;
    WaitFor([&] { return Rendering(program.processId()); }, 20000);
    run.Platform = PlatformOf(program.processId());
    if (bySignal) {
        QTest::qWait(1000);
        ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
        run.Ended = EndsWithin(program, 2000);
    }
    for (int i = 0; i < 10 && !run.Ended && !bySignal; ++i) {
        Xdotool("key Escape");
        run.Ended = EndsWithin(program, 2000);
    }
    if (!run.Ended) {
        program.kill();
        program.waitForFinished(2000);
    }
    run.ExitCode = program.exitCode();
    run.Crashed = program.exitStatus() == QProcess::CrashExit;
    run.Console = QString::fromLocal8Bit(program.readAll()).toStdString();
    return run;
}

TEST(NativeProgram, RunsNativelyWithoutAnXServerAndEscapeEndsItWithZero)
{
    if (!Native())
        GTEST_SKIP() << "runs on a Wayland compositor as a native client (window/sway.sh native)";
    const TRun run = RunTheProgram(nullptr);
    EXPECT_EQ(run.Platform, "wayland");
    ASSERT_TRUE(run.Ended) << "Escape did not end the program";
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Console, "");
}

TEST(NativeProgram, ATermSignalEndsItWithZero)
{
    if (!Native())
        GTEST_SKIP() << "runs on a Wayland compositor as a native client (window/sway.sh native)";
    const TRun run = RunTheProgram(nullptr, true);
    EXPECT_EQ(run.Platform, "wayland");
    ASSERT_TRUE(run.Ended) << "the signal did not end the program within 2 s";
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Console, "");
}

// On a Wayland session with XWayland: native by itself, through XWayland
// when the user asks for X11.
TEST(PlatformChoice, NativeByItselfAndThroughXWaylandWhenAskedFor)
{
    if (!std::getenv("STREETSCENE_COMPOSITOR") || !std::getenv("WAYLAND_DISPLAY") || Native())
        GTEST_SKIP() << "runs through XWayland on a Wayland compositor (window/sway.sh)";
    QTest::qWait(500);
    const TRun native = RunTheProgram(nullptr);
    EXPECT_EQ(native.Platform, "wayland");
    EXPECT_TRUE(native.Ended && native.ExitCode == 0 && !native.Crashed) << native.Said();
    const TRun x11 = RunTheProgram("xcb");
    EXPECT_EQ(x11.Platform, "xcb");
    EXPECT_TRUE(x11.Ended && x11.ExitCode == 0 && !x11.Crashed) << x11.Said();
}

}  // namespace

namespace {

TEST_F(NativeTest, TheMonitorsShowAboveThePicture)
{
    const QImage picture = GrabFrame().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(Xdotool("key h"), 0);
    ASSERT_TRUE(WaitFor([] { return Form1->SB1->isVisible() && Form1->Button1->isVisible(); }));
    QTest::qWait(500);
    GrabFrame();
    QTest::qWait(200);
    const QImage screen = CompositorScreenshot().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(screen.isNull()) << "no screenshot";
    for (QWidget* w : {static_cast<QWidget*>(Form1->SB1), static_cast<QWidget*>(Form1->Button1),
                       static_cast<QWidget*>(Form1->Button4)}) {
        const QImage own = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int same = 0, samples = 0;
        for (int y = 2; y < own.height() - 2; y += 3)
            for (int x = 2; x < own.width() - 2; x += 7, ++samples)
                if (screen.pixel(w->pos() + QPoint(x, y)) == own.pixel(x, y))
                    ++same;
        EXPECT_GE(same, samples * 8 / 10) << w->objectName().toStdString() << ": " << same << " of " << samples;
        const QPoint middle = w->pos() + QPoint(own.width() / 2, own.height() / 2);
        EXPECT_NE(screen.pixel(middle), picture.pixel(middle)) << "the picture shows where it is";
    }
}

}  // namespace
