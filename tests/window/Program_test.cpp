// SPDX-License-Identifier: MIT
// The program as a process: it starts, covers the primary monitor, and Escape ends it
// with exit code 0.
#include "tests/window/WindowHarness.h"

#include <QProcess>

#include <string>

namespace {

TEST(Program, CoversThePrimaryMonitorAndEscapeEndsItCleanly)
{
    QProcess program;
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(STREETSCENE_EXE, {});
    ASSERT_TRUE(program.waitForStarted(5000));

    // Keys go to whichever window has the focus: the program must take it by itself.
    const std::string window = WaitForFocusedForm(program.processId());
    ASSERT_FALSE(window.empty()) << "the program's form never took the keyboard focus";
    const std::string geometry = Capture("xdotool getwindowgeometry " + window);
    const TRect primary = PrimaryDeviceRect();
    EXPECT_NE(geometry.find("Position: " + std::to_string(primary.X) + "," + std::to_string(primary.Y)),
              std::string::npos)
        << geometry;
    EXPECT_NE(geometry.find("Geometry: " + std::to_string(primary.W) + "x" + std::to_string(primary.H)),
              std::string::npos)
        << geometry;
    ASSERT_EQ(std::system("xdotool key Escape"), 0);
    ASSERT_TRUE(program.waitForFinished(5000)) << "Escape did not end the program";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    const QString console = QString::fromLocal8Bit(program.readAll());
    EXPECT_TRUE(console.isEmpty()) << "console output: " << console.toStdString();
}

}  // namespace
