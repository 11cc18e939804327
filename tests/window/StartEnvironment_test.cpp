// SPDX-License-Identifier: MIT
// The program started in sessions that differ from the test script's: with
// no runtime directory set (root, a bare X server) and in what looks like a
// Wayland session. Either way it opens its window on the X display and says
// nothing on the console.
#include "tests/window/WindowHarness.h"

#include <QProcess>

#include <cstdio>
#include <string>

namespace {

TEST(StartEnvironment, QuietOnXInEverySession)
{
    const struct {
        const char* name;
        QStringList remove;
        QStringList set;  // NAME=value
    } sessions[] = {
        {"no runtime directory", {"XDG_RUNTIME_DIR"}, {}},
        {"a Wayland session", {}, {"WAYLAND_DISPLAY=wayland-9", "XDG_SESSION_TYPE=wayland", "QT_QPA_PLATFORM=wayland"}},
    };
    for (const auto& s : sessions) {
        SCOPED_TRACE(s.name);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString& name : s.remove)
            env.remove(name);
        for (const QString& entry : s.set)
            env.insert(entry.section('=', 0, 0), entry.section('=', 1));
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(STREETSCENE_EXE, {});
        ASSERT_TRUE(program.waitForStarted(5000));

        EXPECT_FALSE(WaitForFocusedForm(program.processId()).empty()) << "no focused window on the X display";
        ASSERT_EQ(std::system("xdotool key Escape"), 0);
        if (!program.waitForFinished(5000)) {
            program.kill();
            program.waitForFinished(2000);
            FAIL() << "Escape did not end the program";
        }
        EXPECT_EQ(program.exitCode(), 0);
        EXPECT_EQ(program.readAllStandardError().toStdString(), "");
        EXPECT_EQ(program.readAllStandardOutput().toStdString(), "");
    }
}

}  // namespace
