// SPDX-License-Identifier: MIT
// The program's command line: the options, their help text, and what the
// program is to do with them. Parsed before any window-system connection is
// made, so --help, --version, errors and --snapshot need no display.
#pragma once

#include <QStringList>

#include "options/BenchmarkOptions.h"
#include "options/Exit.h"
#include "options/SnapshotOptions.h"

enum class TStartAction {
    Window,     // no options: the full-screen window, as always
    Snapshot,   // one picture written without a display
    Benchmark,  // the camera flies its path, timed, in the window or offscreen
    Exit,       // help, version or an error: already printed, ExitCode says how it ended
};

struct TCommandLine {
    TStartAction Action = TStartAction::Window;
    int ExitCode = 0;
    TSnapshotOptions Snapshot;
    TBenchmarkOptions Benchmark;
    bool Literal = false;  // every tile drawn as written, none left out
};

// Parses arguments (the program name first). Needs a QCoreApplication for
// the program name. Help and version go to standard output; an error goes to
// standard error as one line naming it and a line pointing to --help.
TCommandLine ParseCommandLine(const QStringList& arguments);
