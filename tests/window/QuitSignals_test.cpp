// SPDX-License-Identifier: MIT
// The program as a process ends on SIGTERM, SIGINT and SIGHUP as it does on
// Escape: within two seconds, with exit status 0 (not by the signal), and
// without a word on the console (a tick thread left running or a crash in
// the teardown would say so). Also while a modal message box is open. A
// signal the program was started ignoring stays ignored.
#include "tests/window/WindowHarness.h"

#include <QProcess>

#include <csignal>
#include <string>

namespace {

struct Started {
    QProcess program;
    std::string form;  // the form's X window, "" if it never took the focus
};

void Start(Started& s)
{
    s.program.setProcessChannelMode(QProcess::MergedChannels);
    s.program.start(STREETSCENE_EXE, {});
    ASSERT_TRUE(s.program.waitForStarted(5000));
    s.form = WaitForFocusedForm(s.program.processId());
    ASSERT_FALSE(s.form.empty()) << "the program's form never took the keyboard focus";
}

void ExpectCleanExitWithinTwoSeconds(QProcess& program)
{
    if (!program.waitForFinished(2000)) {
        program.kill();
        program.waitForFinished(2000);
        FAIL() << "the program did not end within 2 s";
    }
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "ended by the signal";
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(QString::fromLocal8Bit(program.readAll()).toStdString(), "");
}

TEST(QuitSignals, EachEndsTheProgramAsEscapeDoes)
{
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        Started s;
        Start(s);
        if (HasFatalFailure())
            return;
        ASSERT_EQ(::kill(static_cast<pid_t>(s.program.processId()), signal), 0);
        ExpectCleanExitWithinTwoSeconds(s.program);
    }
}

TEST(QuitSignals, SigtermEndsTheProgramWhileAMessageBoxIsOpen)
{
    Started s;
    Start(s);
    if (HasFatalFailure())
        return;
    // F1 opens the help message box, a window of its own titled with the program's name.
    ASSERT_EQ(std::system("xdotool key F1"), 0);
    const std::string box = Capture("timeout 5 xdotool search --sync --onlyvisible --pid " +
                                    std::to_string(s.program.processId()) + " --name '^streetscene$'");
    ASSERT_FALSE(box.empty()) << "the help message box did not open";
    ASSERT_EQ(::kill(static_cast<pid_t>(s.program.processId()), SIGTERM), 0);
    ExpectCleanExitWithinTwoSeconds(s.program);
}

TEST(QuitSignals, ASignalIgnoredAtStartStaysIgnored)
{
    // As nohup starts a program: the closed terminal's SIGHUP must not end it.
    Started s;
    s.program.setChildProcessModifier([] { ::signal(SIGHUP, SIG_IGN); });
    Start(s);
    if (HasFatalFailure())
        return;
    ASSERT_EQ(::kill(static_cast<pid_t>(s.program.processId()), SIGHUP), 0);
    EXPECT_FALSE(s.program.waitForFinished(1000)) << "SIGHUP ended a program started ignoring it";
    if (s.program.state() == QProcess::NotRunning)
        return;
    ASSERT_EQ(::kill(static_cast<pid_t>(s.program.processId()), SIGTERM), 0);
    ExpectCleanExitWithinTwoSeconds(s.program);
}

}  // namespace
