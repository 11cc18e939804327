// Program entry: the command line first (no window-system connection), then
// one snapshot written without a display, the offscreen benchmark, or the
// application with the main window (flying the benchmark, or for the user)
// and the message loop.
#include <QApplication>
#include <QCoreApplication>

#include <cstdio>

#include "app/Benchmark.h"
#include "app/CommandLine.h"
#include "app/Snapshot.h"
#include "app/Unit1.h"
#include "app/XDisplay.h"
#include "app/core/RuntimeDir.h"

int main(int argc, char** argv)
{
    QCoreApplication::setApplicationName("streetscene");
    QCoreApplication::setApplicationVersion(STREETSCENE_VERSION);
    TCommandLine commandLine;
    {
        // Only for the parser (program name, arguments); it opens no display.
        const QCoreApplication core(argc, argv);
        commandLine = ParseCommandLine(QCoreApplication::arguments());
        if (commandLine.Action == TStartAction::Snapshot)
            return RunSnapshot(commandLine.Snapshot);
    }
    if (commandLine.Action == TStartAction::Exit)
        return commandLine.ExitCode;
    const bool benchmark = commandLine.Action == TStartAction::Benchmark;
    if (benchmark && commandLine.Benchmark.Offscreen)
        return RunOffscreenBenchmark(argc, argv, commandLine.Benchmark);

    // Pointer warping needs X11: under Wayland the program runs through XWayland.
    qputenv("QT_QPA_PLATFORM", "xcb");
    if (const std::string problem = XDisplayProblem(); !problem.empty()) {
        std::fprintf(stderr, "streetscene: %s\n", problem.c_str());
        return kExitFailure;
    }
    EnsureRuntimeDir();

    PrepareApplication();
    QApplication app(argc, argv);
    if (benchmark)
        return RunWindowBenchmark(commandLine.Benchmark);
    CreateMainWindow();
    const int result = QApplication::exec();
    delete Form1;  // the teardown: timer, context, quadric
    return result;
}
