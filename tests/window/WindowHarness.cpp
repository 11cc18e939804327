// Window test harness; see WindowHarness.h.
#include "tests/window/WindowHarness.h"

#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "app/core/Tick.h"
#include "commands/ProgramState.h"
#include "lighting/LightRig.h"
#include "scene/Frame.h"

std::future<int> XdotoolAsync(const std::string& args)
{
    const std::string command = "xdotool " + args;
    return std::async(std::launch::async, [command] { return std::system(command.c_str()); });
}

int Xdotool(const std::string& args)
{
    std::future<int> done = XdotoolAsync(args);
    while (done.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QTest::qWait(5);
    return done.get();
}

bool WaitFor(const std::function<bool()>& cond, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!cond() && timer.elapsed() < timeoutMs)
        QTest::qWait(10);
    return cond();
}

std::shared_ptr<bool> WhenMessageBoxShows(std::function<void(QMessageBox& box)> act)
{
    auto done = std::make_shared<bool>(false);
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, done, act] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || QApplication::activeWindow() != box)
            return;
        poll->stop();
        poll->deleteLater();
        act(*box);
        *done = true;
    });
    poll->start(20);
    return done;
}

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

std::string WaitForFocusedForm(qint64 pid)
{
    std::string window =
        Capture("timeout 10 xdotool search --sync --onlyvisible --pid " + std::to_string(pid) + " --name '^Form1$'");
    window = window.substr(0, window.find('\n') + 1);  // the first match: the form's own window
    if (window.empty())
        return {};
    for (int i = 0; i < 200; ++i) {
        if (Capture("xdotool getwindowfocus -f") == window)
            return window;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return {};
}

QImage GrabFrame()
{
    // grabFramebuffer returns the last frame rendered: wait until a frame
    // requested now, after whatever the test just changed, is on the screen.
    bool swapped = false;
    const QMetaObject::Connection c =
        QObject::connect(Form1->GLView, &QOpenGLWindow::frameSwapped, [&swapped] { swapped = true; });
    Form1->GLView->update();
    WaitFor([&swapped] { return swapped; }, 5000);
    QObject::disconnect(c);
    return Form1->GLView->grabFramebuffer();
}

void WindowTest::SetUp()
{
    // Program-start state for every test, as a new process would have it.
    ResetProgramState();
    TickCounter = 0;
    CreateMainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1)) << "the window never became active";
    // The activation's E press lights the lamps.
    ASSERT_TRUE(WaitFor([] { return LightRig.LightingOn == 1; }));
    QTest::qWait(100);
}

void WindowTest::TearDown()
{
    delete Form1;
    QTest::qWait(20);
}
