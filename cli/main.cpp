// SPDX-License-Identifier: MIT
// Program entry: the command line first (no window-system connection), then
// one snapshot written without a display, the offscreen benchmark, or the
// application with the main window (flying the benchmark, or for the user)
// and the message loop, which Escape or a quitting signal ends.
#include <QApplication>
#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

#include "cli/CommandLine.h"
#include "offscreen/Benchmark.h"
#include "offscreen/Snapshot.h"
#include "offscreen/headless/RuntimeDir.h"
#include "options/Platform.h"
#include "scene/TileVisibility.h"
#include "window/QuitSignals.h"
#include "window/Unit1.h"
#include "window/WaylandPointer.h"
#include "window/XDisplay.h"

int main(int argc, char** argv)
{
    QCoreApplication::setApplicationName("streetscene");
    QCoreApplication::setApplicationVersion(STREETSCENE_VERSION);
    TCommandLine commandLine;
    {
        // Only for the parser (program name, arguments); it opens no display.
        const QCoreApplication core(argc, argv);
        commandLine = ParseCommandLine(QCoreApplication::arguments());
        TileSkipping.On = !commandLine.Literal;
        if (commandLine.Action == TStartAction::Snapshot)
            return RunSnapshot(commandLine.Snapshot);
    }
    if (commandLine.Action == TStartAction::Exit)
        return commandLine.ExitCode;
    const bool benchmark = commandLine.Action == TStartAction::Benchmark;
    if (benchmark && commandLine.Benchmark.Offscreen)
        return RunOffscreenBenchmark(argc, argv, commandLine.Benchmark);

    // Native on Wayland where the compositor can lock the pointer, else X11.
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    const TPlatformChoice choice =
        ChoosePlatform(std::getenv("QT_QPA_PLATFORM"), set("WAYLAND_DISPLAY"), set("DISPLAY"), ProbeWaylandOffer);
    if (!choice.Note.empty())
        std::fprintf(stderr, "streetscene: %s\n", choice.Note.c_str());
    const std::string& platform = choice.Platform;
    qputenv("QT_QPA_PLATFORM", platform.c_str());
    if (IsX11Platform(platform))
        if (const std::string problem = XDisplayProblem(choice.UserChoseX11OnWayland); !problem.empty())
            return Fail(problem);
    const TRuntimeDirForRun runtimeDir;
    int result = 0;
    {
        PrepareApplication();
        QApplication app(argc, argv);
        // A signal leaves every event loop (a message box's or the menu's
        // too), as closing the form would; then the teardown below runs. A
        // benchmark flight it stops as Escape does.
        QuitOnSignals([] {
            if (Form1)
                Form1->CloseMainWindow();
            QCoreApplication::exit(0);
        });
        if (benchmark) {
            result = RunWindowBenchmark(commandLine.Benchmark);
        } else {
            CreateMainWindow();
            result = QApplication::exec();
            delete Form1;  // the teardown: timer, context, quadric
        }
    }
    return result;
}
