// The program as a process: it starts, fills the screen, and Escape ends it
// with exit code 0.
#include <gtest/gtest.h>

#include <QProcess>
#include <QThread>

#include <string>

namespace {

std::string Capture(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char buf[256];
    while (fgets(buf, sizeof buf, pipe))
        out += buf;
    pclose(pipe);
    return out;
}

TEST(Program, FillsTheScreenAndEscapeEndsItCleanly)
{
    QProcess program;
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(STREETSCENE_EXE, {});
    ASSERT_TRUE(program.waitForStarted(5000));

    const std::string pid = std::to_string(program.processId());
    std::string window =
        Capture("xdotool search --sync --onlyvisible --pid " + pid + " --name '^Form1$'");
    window = window.substr(0, window.find('\n') + 1);  // the first match: the form's own window
    ASSERT_FALSE(window.empty());
    const std::string geometry = Capture("xdotool getwindowgeometry " + window);
    EXPECT_NE(geometry.find("Position: 0,0"), std::string::npos) << geometry;
    EXPECT_NE(geometry.find("Geometry: 1920x1080"), std::string::npos) << geometry;

    // Keys go to whichever window has the focus: the program must take it by
    // itself. Wait until it has.
    bool focused = false;
    for (int i = 0; i < 200 && !focused; ++i) {
        focused = Capture("xdotool getwindowfocus -f") == window;
        if (!focused)
            QThread::msleep(50);
    }
    ASSERT_TRUE(focused) << "the program never took the keyboard focus";
    ASSERT_EQ(std::system("xdotool key Escape"), 0);
    ASSERT_TRUE(program.waitForFinished(5000)) << "Escape did not end the program";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    const QString console = QString::fromLocal8Bit(program.readAll());
    EXPECT_TRUE(console.isEmpty()) << "console output: " << console.toStdString();
}

}  // namespace
