// The command line; see CommandLine.h.
#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace {

// Turns the argument list into a TCommandLine: open the window, take a snapshot, or exit with a
// given status. ParseCommandLine declares the options to Qt's parser, answers help and version
// itself, and runs the snapshot values through a table of parsers that fill one options record.
// Mistakes leave through UsageError, which prints to standard error and returns the exit action,
// so the process is not ended here. The order of the checks decides which message the user sees
// when several apply.
void Print(FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fflush(stream);
}

// A mistake is one line naming it and where to read more, as command-line
// tools do: the whole option list would push the line off a small terminal.
TCommandLine UsageError(const QString& line)
{
    // The line must arrive as a finished sentence, since only the prefix and the hint are added
    // around it.
    Print(stderr, "streetscene: " + line + "\nTry 'streetscene --help' for more information.\n");
    return {TStartAction::Exit, kExitUsage, {}};
}

// Appended to Qt's help text, so this table has to be kept in step by hand with the statuses the
// program returns.
const QString kExitStatuses =
    "\nExit status:\n"
    "  0  the window was closed (Escape, or the signals TERM, INT or HUP), or\n"
    "     the picture, the help or the version was written\n"
    "  1  no X display, no OpenGL context, or the picture could not be written\n"
    "  2  an unknown option or a bad value\n";

// Option name and parser of each valued snapshot option, applied to the options record.
using ValueParser = std::string (*)(const std::string& text, TSnapshotOptions& o);
// A parser returns an empty string on success, otherwise the reason for the refusal without a
// closing full stop, which the caller adds.
struct ValueOption {
    const char* name;
    ValueParser parse;
};
// Each name must match an option declared in ParseCommandLine, because it is used to look the
// option up there. The order here decides which bad value is reported when there are several. The
// lambdas capture nothing, which lets them convert to plain function pointers.
const ValueOption kValueOptions[] = {
    {"size", [](const std::string& t, TSnapshotOptions& o) { return ParseSnapshotSize(t, o.Width, o.Height); }},
    {"view", [](const std::string& t, TSnapshotOptions& o) { return ParseSnapshotView(t, o.ViewKey); }},
    {"lamps", [](const std::string& t, TSnapshotOptions& o) { return ParseSnapshotLamps(t, o.LampsOn); }},
    {"sun", [](const std::string& t, TSnapshotOptions& o) { return ParseSnapshotSun(t, o.SunPresses); }},
    {"hide", [](const std::string& t, TSnapshotOptions& o) { return ParseSnapshotHidden(t, o.HiddenItems); }},
};

}  // namespace

TCommandLine ParseCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "A first-person walk through a small street scene at night.\n"
        "Without options it opens the full-screen window (on X11). With --snapshot it\n"
        "writes the view seen right after start as a picture and needs no display;\n"
        "the other options change that picture as the keys and menu items would.");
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
        {"size", "Picture size in pixels, each from 1 to what OpenGL can render (default 1920x1080).", "WxH"},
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
    });

    // Unlike process(), parse() neither prints nor exits on an error, which leaves the wording and
    // the status to UsageError. It runs before the help check, so an unknown option beside --help
    // is still a usage error.
    if (!parser.parse(arguments))
        return UsageError(parser.errorText());
    if (parser.isSet(help)) {
        Print(stdout, parser.helpText() + kExitStatuses);
        return {TStartAction::Exit, 0, {}};
    }
    if (parser.isSet(version)) {
        Print(stdout, QCoreApplication::applicationName() + " " + QCoreApplication::applicationVersion() + "\n");
        return {TStartAction::Exit, 0, {}};
    }
    if (!parser.positionalArguments().isEmpty())
        return UsageError("unexpected argument '" + parser.positionalArguments().first() + "'.");

    // Without --snapshot this goes back as constructed; Action is changed only at the very end,
    // once every value has been accepted.
    TCommandLine result;
    const bool snapshot = parser.isSet("snapshot");
    // Refused rather than ignored: --size 800x600 alone gives "--size applies only to --snapshot."
    for (const char* name : {"size", "view", "lamps", "sun", "hide", "smooth"})
        if (parser.isSet(name) && !snapshot)
            return UsageError(QString("--") + name + " applies only to --snapshot.");
    if (!snapshot)
        return result;

    TSnapshotOptions& o = result.Snapshot;
    if (const std::string problem = ParseSnapshotFile(parser.value("snapshot").toStdString(), o.File, o.Format);
        !problem.empty())
        return UsageError("--snapshot: " + QString::fromStdString(problem) + ".");
    // Options not given are skipped, so their fields in the record keep their defaults.
    for (const ValueOption& v : kValueOptions) {
        if (!parser.isSet(v.name))
            continue;
        // For an option given twice Qt returns the last value: --sun 2 --sun 5 parses 5.
        const std::string problem = v.parse(parser.value(v.name).toStdString(), o);
        if (!problem.empty())
            return UsageError("--" + QString(v.name) + ": " + QString::fromStdString(problem) + ".");
    }
    // A switch without a value has nothing to refuse, hence no entry in the table.
    o.Smooth = parser.isSet("smooth");
    result.Action = TStartAction::Snapshot;
    return result;
}
