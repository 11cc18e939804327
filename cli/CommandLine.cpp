// SPDX-License-Identifier: MIT
// The command line; see CommandLine.h.
#include "cli/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace {

// Encodes the text in the locale's 8-bit encoding and writes exactly that many bytes. Both the
// help and version text on standard output and the error lines on standard error go through here.
void Print(FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    // Flushed at once, so the text has left the stdio buffer when the caller goes on to return its
    // Exit result.
    std::fflush(stream);
}

// A mistake is one line naming it and where to read more, as command-line
// tools do: the whole option list would push the line off a small terminal.
TCommandLine UsageError(const QString& line)
{
    // Callers pass the line without the program name or a line break but with its closing full
    // stop, which is why they append "." to the problem text of a value parser.
    Print(stderr, "streetscene: " + line + "\nTry 'streetscene --help' for more information.\n");
    // A fresh record, filled in member order: Action, ExitCode, Snapshot, Benchmark. Nothing
    // parsed before the mistake survives, so callers can return this from any point, however much
    // they have already stored.
    return {TStartAction::Exit, kExitUsage, {}, {}};
}

// Appended to Qt's generated help text, which knows nothing of exit statuses. Keep it in step with
// the codes the program returns.
const QString kExitStatuses = "\nExit status:\n"
                              "  0  the window was closed (Escape, or the signals TERM, INT or HUP), or\n"
                              "     the picture, the help or the version was written, or the benchmark\n"
                              "     flew every leg\n"
                              "  1  no X display, no OpenGL context, the picture or a benchmark result\n"
                              "     could not be written, or the benchmark was stopped early (Escape)\n"
                              "  2  an unknown option or a bad value\n";

// Option name and parser of each valued snapshot option, applied to the options record.
using ValueParser = std::string (*)(const std::string& text, TSnapshotOptions& o);
// The parser stores into the record and returns an empty string on success, or otherwise the
// problem as text for the error line.
struct ValueOption {
    const char* name;
    ValueParser parse;
};
// The names must match those registered in ParseCommandLine, since isSet() is false for a name the
// parser does not know. The order here decides which mistake is reported when several values are
// bad: with both --size and --sun wrong, only --size is named.
const ValueOption kValueOptions[] = {
    {"size", [](const std::string& t, TSnapshotOptions& o) { return ParseSnapshotSize(t, o.Width, o.Height); }},
    {"view", [](const std::string& t, TSnapshotOptions& o) { return ParseSnapshotView(t, o.ViewKey); }},
    {"lamps", [](const std::string& t, TSnapshotOptions& o) { return ParseSnapshotLamps(t, o.LampsOn); }},
    {"sun", [](const std::string& t, TSnapshotOptions& o) { return ParseSnapshotSun(t, o.SunPresses); }},
    {"hide", [](const std::string& t, TSnapshotOptions& o) { return ParseSnapshotHidden(t, o.HiddenItems); }},
};

// The benchmark's options, once --benchmark is known to be set.
// Whether two file names reach the same place, also through a linked
// folder ("a/x" and "b/x" with b a link to a); a file that is itself a link
// is refused as a target anyway.
bool SameFileName(const std::string& a, const std::string& b)
{
    const auto place = [](const std::string& name) {
        const QFileInfo file(QString::fromStdString(name));
        // canonicalPath() resolves links but gives an empty string for a folder that does not
        // exist. The next line then falls back to the cleaned absolute path, so "new/../new/x.png"
        // and "new/x.png" still compare equal while "new" is missing.
        const QString folder = file.absoluteDir().canonicalPath();
        return folder.isEmpty() ? QDir::cleanPath(file.absoluteFilePath()) : folder + "/" + file.fileName();
    };
    return place(a) == place(b);
}

// Reads the benchmark's values in a fixed order and stops at the first mistake. Options not given
// keep the defaults of TBenchmarkOptions. It leaves Literal alone; the caller fills that in.
TCommandLine ParseBenchmark(const QCommandLineParser& parser)
{
    TCommandLine result;
    TBenchmarkOptions& o = result.Benchmark;
    o.Offscreen = parser.isSet("offscreen");
    if (parser.isSet("size")) {
        const std::string problem = ParseSnapshotSize(parser.value("size").toStdString(), o.Width, o.Height);
        if (!problem.empty())
            return UsageError("--size: " + QString::fromStdString(problem) + ".");
    }
    if (parser.isSet("benchmark-frames")) {
        const std::string problem = ParseFramesPerLeg(parser.value("benchmark-frames").toStdString(), o.FramesPerLeg);
        if (!problem.empty())
            return UsageError("--benchmark-frames: " + QString::fromStdString(problem) + ".");
    }
    // An empty name has to be refused here because the checks below take an empty PlotFile or
    // JsonFile to mean that the option was not given.
    for (const char* name : {"benchmark-json", "benchmark-plot"}) {
        if (!parser.isSet(name))
            continue;
        const QString file = parser.value(name);
        // Standard output carries the table.
        if (file.isEmpty() || file == "-")
            return UsageError(QString("--") + name + " needs a file name.");
        (QString(name) == "benchmark-json" ? o.JsonFile : o.PlotFile) = file.toStdString();
    }
    // The suffix is compared without regard to case, so "flight.PNG" passes and "flight.jpg" does
    // not.
    if (!o.PlotFile.empty() && !QString::fromStdString(o.PlotFile).endsWith(".png", Qt::CaseInsensitive))
        return UsageError("--benchmark-plot: the plot is a PNG picture; its file name ends in .png.");
    // The plot is written last and would replace the figures.
    if (!o.PlotFile.empty() && !o.JsonFile.empty() && SameFileName(o.PlotFile, o.JsonFile))
        return UsageError("--benchmark-json and --benchmark-plot name the same file.");
    // Comes after the file loop because it depends on PlotFile being filled in already.
    if (parser.isSet("benchmark-plot-size")) {
        if (o.PlotFile.empty())
            return UsageError("--benchmark-plot-size applies only to --benchmark-plot.");
        const std::string problem =
            ParseSnapshotSize(parser.value("benchmark-plot-size").toStdString(), o.PlotWidth, o.PlotHeight);
        if (!problem.empty())
            return UsageError("--benchmark-plot-size: " + QString::fromStdString(problem) + ".");
        // Each side is checked by itself, after the general size check. The message takes the
        // limit from kMaxPlotSide, but the help text spells it out as 16384x16384, so a change to
        // the constant has to be made there too.
        if (o.PlotWidth > kMaxPlotSide || o.PlotHeight > kMaxPlotSide)
            return UsageError(QString("--benchmark-plot-size: at most %1 pixels each way.").arg(kMaxPlotSide));
    }
    // Set only once every check has passed; each earlier return carries Exit instead.
    result.Action = TStartAction::Benchmark;
    return result;
}

}  // namespace

// Works in stages: syntax, help and version, stray arguments, options that do not belong together,
// and last the values of the chosen mode. A misplaced option is therefore reported before a bad
// value: "--benchmark --size 0 --view 1" complains about --view.
TCommandLine ParseCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription("A first-person walk through a small street scene at night.\n"
                                     "Without options it opens the full-screen window (on X11, or natively on a\n"
                                     "Wayland compositor that can lock the pointer; QT_QPA_PLATFORM=xcb forces X11).\n"
                                     "With --snapshot it writes the view seen right after start as a picture and\n"
                                     "needs no display; the other options change that picture as the keys and\n"
                                     "menu items would.\n"
                                     "With --benchmark the camera flies along a fixed path and the frame times are\n"
                                     "printed (in the window, or with --offscreen without any display).");
    // Qt's own help option would also offer --help-all with Qt's options,
    // which this program does not take.
    const QCommandLineOption help({"h", "help"}, "Print these options and exit.");
    const QCommandLineOption version({"v", "version"}, "Print the version and exit.");
    parser.addOptions({
        help,
        version,
        {"snapshot",
         "Render the start view without a display and write it to <file>; the name's suffix chooses the "
         "format: .png, .jpg, .jpeg, .bmp or .ppm; - writes PNG to standard output. An existing "
         "<file> must be a regular file (not a link, folder, device, FIFO or socket).",
         "file"},
        {"size",
         "Picture size, or the benchmark's window or offscreen surface size, in pixels, each from 1 to what "
         "OpenGL can render (default 1920x1080; the benchmark's window otherwise fills its monitor).",
         "WxH"},
        {"view", "Look as look key 1, 2, 3, 4 or R does.", "view"},
        {"lamps", "Street lamps on (the start state) or off.", "on|off"},
        {"sun",
         QString("Presses of 0 (brighter) or, negative, of 9 (dimmer) from the start strength, from %1 to %2 "
                 "(default 0).")
             .arg(-kMaxSunPresses)
             .arg(kMaxSunPresses),
         "N"},
        {"hide", "Hide scene groups, comma-separated, any of: buildings, grass, road, kiosk.", "groups"},
        {"smooth", "Polygon and line smoothing on, as the menu item (F6) does."},
        {"literal", "Draw every tile as written, leaving out none (neither those outside the view nor those behind "
                    "something nearer): the same picture, drawn more slowly. In the window, with --snapshot or with "
                    "--benchmark."},
        {"benchmark", "Fly the camera along its path in the full-screen window and print the frame times."},
        {"offscreen", "With --benchmark: fly on the headless context, without any display."},
        {"benchmark-json", "With --benchmark: also write the figures to <file> as JSON.", "file"},
        {"benchmark-plot", "With --benchmark: also draw every frame time to <file.png>.", "file.png"},
        {"benchmark-plot-size", "The plot's size in pixels, at most 16384x16384 (default 1280x720).", "WxH"},
    });
    // For tests: a short flight.
    QCommandLineOption framesPerLeg("benchmark-frames", "Frames per leg of the flight (default 60).", "N");
    // Hidden means only left out of the help text; the option is parsed and checked like the
    // others.
    framesPerLeg.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(framesPerLeg);

    // parse() reports failure to the caller, where process() would print and end the program
    // itself. An unknown option fails here, so "--help --bogus" is an error and prints no help.
    if (!parser.parse(arguments))
        return UsageError(parser.errorText());
    // Tested before the combination checks, so "--help --snapshot a.png --benchmark" still prints
    // the help and exits with 0. Help also wins over --version.
    if (parser.isSet(help)) {
        Print(stdout, parser.helpText() + kExitStatuses);
        return {TStartAction::Exit, 0, {}, {}};
    }
    if (parser.isSet(version)) {
        Print(stdout, QCoreApplication::applicationName() + " " + QCoreApplication::applicationVersion() + "\n");
        return {TStartAction::Exit, 0, {}, {}};
    }
    if (!parser.positionalArguments().isEmpty())
        return UsageError("unexpected argument '" + parser.positionalArguments().first() + "'.");

    TCommandLine result;
    const bool snapshot = parser.isSet("snapshot");
    const bool benchmark = parser.isSet("benchmark");
    if (snapshot && benchmark)
        return UsageError("--snapshot and --benchmark cannot be combined.");
    // Asks whether the option was given, not what it says: "--lamps on" is refused without
    // --snapshot although it names the start state.
    for (const char* name : {"view", "lamps", "sun", "hide", "smooth"})
        if (parser.isSet(name) && !snapshot)
            return UsageError(QString("--") + name + " applies only to --snapshot.");
    for (const char* name :
         {"offscreen", "benchmark-json", "benchmark-plot", "benchmark-plot-size", "benchmark-frames"})
        if (parser.isSet(name) && !benchmark)
            return UsageError(QString("--") + name + " applies only to --benchmark.");
    if (parser.isSet("size") && !snapshot && !benchmark)
        return UsageError("--size applies only to --snapshot and --benchmark.");
    // Valid in all three modes, so it has no combination check.
    result.Literal = parser.isSet("literal");
    if (benchmark) {
        // ParseBenchmark returns a record of its own, so Literal must be carried over or the
        // flight would ignore --literal.
        TCommandLine flight = ParseBenchmark(parser);
        flight.Literal = result.Literal;
        return flight;
    }
    // Neither mode was asked for: the result keeps its default action, Window, and carries only
    // Literal.
    if (!snapshot)
        return result;

    TSnapshotOptions& o = result.Snapshot;
    if (const std::string problem = ParseSnapshotFile(parser.value("snapshot").toStdString(), o.File, o.Format);
        !problem.empty())
        return UsageError("--snapshot: " + QString::fromStdString(problem) + ".");
    // For "--snapshot a.png --size 800x600" only the first entry runs, and the other settings keep
    // their defaults.
    for (const ValueOption& v : kValueOptions) {
        if (!parser.isSet(v.name))
            continue;
        const std::string problem = v.parse(parser.value(v.name).toStdString(), o);
        if (!problem.empty())
            return UsageError("--" + QString(v.name) + ": " + QString::fromStdString(problem) + ".");
    }
    // A plain switch with no value to check, hence not in the table.
    o.Smooth = parser.isSet("smooth");
    result.Action = TStartAction::Snapshot;
    return result;
}
