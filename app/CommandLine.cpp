// The command line; see CommandLine.h.
#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace {

void Print(FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fflush(stream);
}

TCommandLine UsageError(const QCommandLineParser& parser, const QString& line)
{
    Print(stderr, "streetscene: " + line + "\n\n" + parser.helpText());
    return {TStartAction::Exit, kExitUsage, {}};
}

// Option name and parser of each valued snapshot option, applied to the options record.
using ValueParser = std::string (*)(const std::string& text, TSnapshotOptions& o);
struct ValueOption {
    const char* name;
    ValueParser parse;
};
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
        "writes the view seen right after start as a PNG picture and needs no display;\n"
        "the other options change that picture as the keys and menu items would.");
    // Qt's own help option would also offer --help-all with Qt's options,
    // which this program does not take.
    const QCommandLineOption help({"h", "help"}, "Print these options and exit.");
    const QCommandLineOption version({"v", "version"}, "Print the version and exit.");
    parser.addOptions({
        help,
        version,
        {"snapshot", "Render the start view without a display and write it to <file> as PNG.", "file"},
        {"size", "Picture size in pixels (default 1920x1080).", "WxH"},
        {"view", "Look as look key 1, 2, 3, 4 or R does.", "view"},
        {"lamps", "Street lamps on (the start state) or off.", "on|off"},
        {"sun", "Presses of 0 (brighter) or, negative, of 9 (dimmer) from the start strength.", "N"},
        {"hide", "Hide scene groups, comma-separated: buildings, grass, road, kiosk.", "groups"},
        {"smooth", "Polygon and line smoothing on, as the menu item (F6) does."},
    });

    if (!parser.parse(arguments))
        return UsageError(parser, parser.errorText());
    if (parser.isSet(help)) {
        Print(stdout, parser.helpText());
        return {TStartAction::Exit, 0, {}};
    }
    if (parser.isSet(version)) {
        Print(stdout, QCoreApplication::applicationName() + " " + QCoreApplication::applicationVersion() + "\n");
        return {TStartAction::Exit, 0, {}};
    }
    if (!parser.positionalArguments().isEmpty())
        return UsageError(parser, "unexpected argument '" + parser.positionalArguments().first() + "'.");

    TCommandLine result;
    const bool snapshot = parser.isSet("snapshot");
    for (const char* name : {"size", "view", "lamps", "sun", "hide", "smooth"})
        if (parser.isSet(name) && !snapshot)
            return UsageError(parser, QString("--") + name + " applies only to --snapshot.");
    if (!snapshot)
        return result;

    TSnapshotOptions& o = result.Snapshot;
    o.File = parser.value("snapshot").toStdString();
    if (o.File.empty())
        return UsageError(parser, "--snapshot needs a file name.");
    for (const ValueOption& v : kValueOptions) {
        if (!parser.isSet(v.name))
            continue;
        const std::string problem = v.parse(parser.value(v.name).toStdString(), o);
        if (!problem.empty())
            return UsageError(parser, "--" + QString(v.name) + ": " + QString::fromStdString(problem) + ".");
    }
    o.Smooth = parser.isSet("smooth");
    result.Action = TStartAction::Snapshot;
    return result;
}
