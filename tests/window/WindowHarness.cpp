// SPDX-License-Identifier: MIT
// Window test harness; see WindowHarness.h.
#include "tests/window/WindowHarness.h"

#include <QAbstractButton>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QTimer>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "commands/ProgramState.h"
#include "lighting/LightRig.h"
#include "scene/Frame.h"
#include "tick/Tick.h"
#include "window/Desktop.h"

namespace {

// Plays the user's hand and eyes for the window tests. Input goes out as shell commands on another
// thread, while the test's thread keeps Qt's event loop turning so that the form, which lives in
// this same process, can react. Results are read back from the X server, from the camera under
// NavLock, or from a kept frame. Points on the form become device pixels before they are put into
// a command. Helpers that use Form1 need the window that WindowTest::SetUp creates and TearDown
// deletes.
std::future<int> Run(const std::string& command)
{
    // The future of std::async waits in its destructor, so dropping it blocks until the command
    // ends.
    return std::async(std::launch::async, [command] { return std::system(command.c_str()); });
}

// A plain get() would block the GUI thread, and the form could not handle the input being sent.
// The zero timeout only asks whether the command has ended; events run for 5 ms between questions.
int PumpUntilDone(std::future<int> done)
{
    while (done.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QTest::qWait(5);
    return done.get();
}

}  // namespace

// The words pass through a shell: bare on the xdotool path, inside single quotes on the other, so
// args must hold no single quote. There each call makes its own reply pipe, and an empty reply
// becomes exit status 1.
std::future<int> XdotoolAsync(const std::string& args)
{
    // On a Wayland compositor the hand is a client of the compositor's own
    // input protocols (tests/hand), which takes the same words.
    if (const char* hand = std::getenv("STREETSCENE_HAND_DIR"))
        return Run(std::string("r=$(mktemp -u ") + hand +
                   "/reply.XXXXXX) && mkfifo \"$r\" && printf '%s %s\\n' \"$r\" '" + args + "' > " + hand +
                   "/in && read -r rc < \"$r\"; rm -f \"$r\"; exit \"${rc:-1}\"");
    return Run("xdotool " + args);
}

// Returning 0 means the input was sent, not that the form has handled it; callers still wait for
// the effect.
int Xdotool(const std::string& args)
{
    return PumpUntilDone(XdotoolAsync(args));
}

const char* HostDisplay()
{
    return std::getenv("STREETSCENE_HOST_DISPLAY");
}

int HostXdotool(const std::string& args)
{
    const char* host = HostDisplay();
    if (!host)
        return -1;
    return PumpUntilDone(Run("DISPLAY='" + std::string(host) + "' xdotool " + args));
}

// The condition is asked once more after the loop, so one that comes true during the last wait
// still counts. It therefore runs at least twice and must bear repeating.
bool WaitFor(const std::function<bool()>& cond, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!cond() && timer.elapsed() < timeoutMs)
        QTest::qWait(10);
    return cond();
}

// Call this before opening the box: a modal box holds its caller in a nested event loop, and the
// timer still fires inside it. The returned flag turns true only after act has returned.
std::shared_ptr<bool> WhenMessageBoxShows(std::function<void(QMessageBox& box)> act)
{
    auto done = std::make_shared<bool>(false);
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, done, act = std::move(act)] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || QApplication::activeWindow() != box)
            return;
        // Stopped before act runs, since act may turn the event loop and would otherwise be
        // entered again. deleteLater, because the timer is still emitting.
        poll->stop();
        poll->deleteLater();
        act(*box);
        *done = true;
    });
    poll->start(20);
    return done;
}

// Sends approach before the first click only, then clicks OK up to the given number of times. With
// clicks = 2, the second comes at least 1 s after the first, and the box is rejected at least 1 s
// after the second.
std::shared_ptr<TBoxHand> ClickOkWhenMessageBoxShows(const std::string& approach, int clicks)
{
    auto hand = std::make_shared<TBoxHand>();
    auto* poll = new QTimer;
    auto lastClick = std::make_shared<QElapsedTimer>(), armed = std::make_shared<QElapsedTimer>();
    armed->start();
    QObject::connect(poll, &QTimer::timeout, [poll, hand, lastClick, armed, approach, clicks] {
        if (hand->Clicks == 0 && armed->elapsed() > 15000) {
            poll->stop();  // no box came: do not wait for a later test's
            poll->deleteLater();
            return;
        }
        const bool busy =
            hand->Running.valid() && hand->Running.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready;
        if (busy)
            return;
        // get() leaves the future invalid, so each command's result is counted once.
        if (hand->Running.valid())
            hand->Failures += hand->Running.get() != 0 ? 1 : 0;
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || QApplication::activeWindow() != box) {
            // A box that is merely inactive is still there; only its absence after a click counts
            // as closed.
            if (hand->Clicks > 0 && !box) {
                hand->Closed = true;
                poll->stop();
                poll->deleteLater();
            }
            return;
        }
        if (hand->Clicks > 0 && lastClick->elapsed() < 1000)
            return;  // a click may take a moment to close the box
        // Rejecting frees the test from the box's event loop. Closed stays unset, which tells this
        // end from a click that worked.
        if (hand->Clicks >= clicks) {
            box->reject();
            poll->stop();
            poll->deleteLater();
            return;
        }
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        const QPoint formPoint = Form1->mapFromGlobal(ok->mapToGlobal(ok->rect().center()));
        hand->Running = XdotoolAsync((hand->Clicks == 0 ? approach : std::string()) + " " +
                                     MoveTo(DeviceOfFormPoint(formPoint)) + " sleep 0.2 click 1");
        ++hand->Clicks;
        lastClick->start();
    });
    poll->start(20);
    return hand;
}

// Collects standard output with its newlines; a pipe that cannot be opened gives "". No Qt events
// run meanwhile.
std::string Capture(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buf[256];
        while (fgets(buf, sizeof buf, pipe))
            out += buf;
        pclose(pipe);
    }
    return out;
}

bool DisplayHasWindowManager()
{
    return Capture("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null").find("window id") != std::string::npos;
}

// waitForFinished returns false for a process that has already ended, so the state is asked first.
bool EndsWithin(QProcess& program, int ms)
{
    return program.state() == QProcess::NotRunning || program.waitForFinished(ms);
}

std::string WaitForFocusedForm(qint64 pid)
{
    std::string window =
        Capture("timeout 10 xdotool search --sync --onlyvisible --pid " + std::to_string(pid) + " --name '^Form1$'");
    // "12\n34\n" becomes "12\n"; without a newline, npos + 1 wraps to 0 and the string is emptied.
    // The newline is kept because the focus query below ends in one too, so a caller must put the
    // result last in a command.
    window.resize(window.find('\n') + 1);  // the first match: the form's own window
    if (window.empty())
        return {};
    for (int i = 0; i < 200; ++i) {
        if (Capture("xdotool getwindowfocus -f") == window)
            return window;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return {};
}

// Asks the server itself, so the answer is in device pixels, untouched by Qt's scaling; (-1, -1)
// if no reply comes.
TPoint PointerDevicePosition()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_query_pointer_reply_t* r = xcb_query_pointer_reply(c, xcb_query_pointer(c, root), nullptr);
    const TPoint p = r ? TPoint{r->root_x, r->root_y} : TPoint{-1, -1};
    std::free(r);
    return p;
}

TRect PrimaryDeviceRect()
{
    return MonitorDeviceRect(QGuiApplication::primaryScreen()->name());
}

TPoint PrimaryCentre()
{
    return CentreOf(PrimaryDeviceRect());
}

// Fractions are cut off: at a ratio of 1.5, x = 101 lies 151 pixels from the form's left edge.
TPoint DeviceOfFormPoint(const QPoint& formPoint)
{
    const TRect form = WindowDeviceRect(static_cast<uint32_t>(Form1->winId()));
    const qreal ratio = Form1->devicePixelRatio();
    return {form.X + static_cast<int>(formPoint.x() * ratio), form.Y + static_cast<int>(formPoint.y() * ratio)};
}

std::string MoveTo(TPoint p)
{
    return "mousemove " + std::to_string(p.X) + " " + std::to_string(p.Y);
}

// The "--" keeps a negative distance from being read as an option. A gap of 17 ms is written as
// 0.017000 s.
std::string RelativeMoves(int moves, int dx, int dy, int gapMs)
{
    std::string args;
    for (int i = 0; i < moves; ++i)
        args += "mousemove_relative -- " + std::to_string(dx) + " " + std::to_string(dy) + " sleep " +
                std::to_string(gapMs / 1000.0) + " ";
    return args;
}

// Copied under the lock, so all fields belong to the same moment.
TCamera LockedCamera()
{
    std::lock_guard lock(NavLock);
    return Camera;
}

void ExpectSameView(const TCamera& a, const TCamera& b, const char* what)
{
    EXPECT_NEAR(a.CenterX, b.CenterX, 1e-9) << what;
    EXPECT_NEAR(a.CenterY, b.CenterY, 1e-9) << what;
    EXPECT_NEAR(a.CenterZ, b.CenterZ, 1e-9) << what;
}

// Returns silently after 8 s even if the view still turns, so the caller's own checks must notice.
void WaitUntilStill()
{
    TCamera last = LockedCamera();
    QElapsedTimer still, total;
    still.start();
    total.start();
    while (total.elapsed() < 8000 && still.elapsed() < 300) {
        QTest::qWait(20);
        const TCamera now = LockedCamera();
        if (now.CenterX != last.CenterX || now.CenterY != last.CenterY)
            still.restart();
        last = now;
    }
}

QRect BoundsOfCreation()
{
    const QPoint corner = QGuiApplication::primaryScreen()->geometry().topLeft();
    return QRect(corner + QPoint(27, 94), QSize(500, 500));
}

TPoint WindowCentre()
{
    return CentreOf(WindowDeviceRect(static_cast<uint32_t>(Form1->winId())));
}

std::string StillnessAtTheCentre()
{
    return StillnessAt(PrimaryCentre());
}

// Returns "" on success and otherwise the reason, so a failed comparison prints it.
std::string StillnessAt(TPoint centre)
{
    if (!WaitFor([&] { return PointerDevicePosition() == centre; }, 5000))
        return "the pointer never came back to the centre (" + std::to_string(centre.X) + "," +
               std::to_string(centre.Y) + "); it stands at " + std::to_string(PointerDevicePosition().X) + "," +
               std::to_string(PointerDevicePosition().Y);
    QTest::qWait(100);  // the events of the last warp
    const TCamera before = LockedCamera();
    QElapsedTimer still;
    still.start();
    while (still.elapsed() < 1500) {
        QTest::qWait(20);
        const TCamera now = LockedCamera();
        // Compares the whole camera bit for bit, with no tolerance: even the smallest drift
        // counts.
        if (std::memcmp(&now, &before, sizeof now) != 0)
            return "the view moved by itself after " + std::to_string(still.elapsed()) + " ms";
        if (PointerDevicePosition() != centre)
            return "the pointer left the centre by itself";
    }
    return {};
}

// A null image means that no way was chosen or that the capture failed.
QImage CompositorScreenshot()
{
    const std::string how = std::getenv("STREETSCENE_SCREENSHOT") ? std::getenv("STREETSCENE_SCREENSHOT") : "";
    if (how == "grim") {
        const QString file =
            QDir::temp().filePath(QString("streetscene-grim-%1.png").arg(QCoreApplication::applicationPid()));
        const int rc = PumpUntilDone(Run("grim '" + file.toStdString() + "'"));
        QImage shot(file);
        QFile::remove(file);
        return rc == 0 ? shot : QImage();
    }
    if (how.rfind("host:", 0) != 0)
        return {};
    xcb_connection_t* c = xcb_connect(how.substr(5).c_str(), nullptr);
    QImage shot;
    if (!xcb_connection_has_error(c)) {
        const xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        xcb_get_image_reply_t* r = xcb_get_image_reply(
            c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, s->root, 0, 0, s->width_in_pixels, s->height_in_pixels, ~0u),
            nullptr);
        // Only 4 bytes per pixel fit Format_RGB32. copy() is needed because the QImage merely
        // wraps the reply, which is freed next.
        if (r && xcb_get_image_data_length(r) == s->width_in_pixels * s->height_in_pixels * 4)
            shot = QImage(xcb_get_image_data(r), s->width_in_pixels, s->height_in_pixels, QImage::Format_RGB32).copy();
        std::free(r);
    }
    xcb_disconnect(c);
    return shot;
}

QImage GrabFrame()
{
    // A frame requested now, after whatever the test just changed, as it
    // went to the screen.
    bool swapped = false;
    // Connected before the update is requested, so the swap cannot be missed.
    const QMetaObject::Connection c =
        QObject::connect(Form1->GLView, &QOpenGLWindow::frameSwapped, [&swapped] { swapped = true; });
    Form1->GLView->KeepNextFrame();
    Form1->GLView->update();
    WaitFor([&swapped] { return swapped; }, 5000);
    // The lambda refers to a local variable and must not outlive this call.
    QObject::disconnect(c);
    return Form1->GLView->KeptFrame();
}

void WindowTest::SetUp()
{
    // Program-start state for every test, as a new process would have it.
    ResetProgramState();
    // Reset before the window exists, so that it starts from no count left by an earlier test.
    TickCounter = 0;
    CreateMainWindow();
    // Wayland leaves activation to the compositor; Qt then has no way to ask.
    if (QGuiApplication::platformName() == "wayland")
        ASSERT_TRUE(WaitFor([] { return Form1->isActiveWindow(); }, 5000)) << "the window never became active";
    else
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form1)) << "the window never became active";
    // The activation's E press lights the lamps.
    ASSERT_TRUE(WaitFor([] { return LightRig.LightingOn == 1; }));
    QTest::qWait(100);
}

void WindowTest::TearDown()
{
    delete Form1;
    // Lets events left over from the deletion run before the next test makes its window.
    QTest::qWait(20);
}
