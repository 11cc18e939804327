// SPDX-License-Identifier: MIT
// The program as a process while GLX refuses to bind its context to the
// window (tests/preload/RefuseMakeCurrent.cpp, as a server may while a
// window is made or remade): it waits and draws once the context binds,
// at its first picture and later, instead of crashing inside Qt.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>

#include <set>
#include <string>

#include "tests/window/WindowHarness.h"

namespace {

// The colours of the primary monitor as the X server shows it: one or two
// while nothing is drawn on it, hundreds in the street scene.
size_t ColoursOnTheMonitor()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect g = screen->geometry();
    // The desktop's offsets count from the screen's own corner.
    const QImage shot =
        screen->grabWindow(0, 0, 0, g.width(), g.height()).toImage().convertToFormat(QImage::Format_RGB32);
    std::set<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 4)
        for (int x = 0; x < shot.width(); x += 4)
            colours.insert(shot.pixel(x, y));
    return colours.size();
}

constexpr size_t kSceneColours = 100;

class RefusedContext : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (STREETSCENE_SANITIZED)
            GTEST_SKIP() << "a sanitizer's runtime must be the first library loaded";
        if (std::getenv("STREETSCENE_COMPOSITOR"))
            GTEST_SKIP() << "reads the picture from the X server's root window";
        ASSERT_TRUE(dir_.isValid());
        trigger_ = dir_.filePath("refuse");
    }
    void TearDown() override
    {
        if (program_.state() != QProcess::NotRunning) {
            program_.kill();
            program_.waitForFinished(2000);
        }
    }
    void Refuse(bool on)
    {
        if (on) {
            QFile f(trigger_);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        } else {
            ASSERT_TRUE(QFile::remove(trigger_));
        }
    }
    void Start()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LD_PRELOAD", REFUSE_MAKE_CURRENT_LIB);
        env.insert("REFUSE_MAKE_CURRENT_WHILE", trigger_);
        program_.setProcessEnvironment(env);
        program_.setProcessChannelMode(QProcess::MergedChannels);
        program_.start(STREETSCENE_EXE, {});
        ASSERT_TRUE(program_.waitForStarted(5000));
        ASSERT_FALSE(WaitForFocusedForm(program_.processId()).empty()) << Said();
    }
    bool Running() const { return program_.state() == QProcess::Running; }
    void EndWithEscape()
    {
        ASSERT_EQ(Xdotool("key Escape"), 0);
        ASSERT_TRUE(EndsWithin(program_, 5000)) << "Escape did not end the program";
        EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit) << Said();
        EXPECT_EQ(program_.exitCode(), 0) << Said();
    }
    std::string Said() { return "console: " + QString::fromLocal8Bit(program_.readAll()).toStdString(); }

    QTemporaryDir dir_;
    QString trigger_;
    QProcess program_;
};

TEST_F(RefusedContext, TheFirstPictureWaitsUntilTheContextBinds)
{
    Refuse(true);
    ASSERT_NO_FATAL_FAILURE(Start());
    QTest::qWait(1500);  // many paints asked for by the tick, none possible
    ASSERT_TRUE(Running()) << Said();
    EXPECT_LT(ColoursOnTheMonitor(), kSceneColours)
        << "drawn while no context could be current (" << ColoursOnTheMonitor() << " colours)";
    Refuse(false);
    EXPECT_TRUE(WaitFor([] { return ColoursOnTheMonitor() >= kSceneColours; }, 10000))
        << "no picture once the context binds (" << ColoursOnTheMonitor() << " colours); " << Said();
    ASSERT_TRUE(Running()) << Said();
    EndWithEscape();
}

TEST_F(RefusedContext, ALaterPictureWaitsUntilTheContextBindsAgain)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(WaitFor([] { return ColoursOnTheMonitor() >= kSceneColours; }, 10000)) << Said();
    Refuse(true);
    // A switch chosen meanwhile that changes the GL state (once it bound
    // the context itself and left none current for the paints after it).
    ASSERT_EQ(Xdotool("key F6"), 0);
    QTest::qWait(1000);
    ASSERT_TRUE(Running()) << Said();
    Refuse(false);
    ASSERT_EQ(Xdotool("key w"), 0);  // a step forward: a new picture to draw
    QTest::qWait(1000);
    ASSERT_TRUE(Running()) << Said();
    EXPECT_GE(ColoursOnTheMonitor(), kSceneColours) << "colours on the monitor";
    EndWithEscape();
}

}  // namespace
