// SPDX-License-Identifier: MIT
// The program's command line, run as a process with no display: help and
// version print and succeed, every mistake is named on one line of standard
// error with a pointer to --help after it, and a plain start without a
// display says which display it tried (or that XWayland is missing) instead
// of aborting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli/RunProgram.h"

namespace {

// The text with each line break and the indentation after it as one space.
std::string Flowing(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n') {
            out += text[i];
            continue;
        }
        while (i + 1 < text.size() && text[i + 1] == ' ')
            ++i;
        if (!out.empty() && out.back() != ' ')
            out += ' ';
    }
    return out;
}

TEST(CommandLine, HelpListsEveryOptionAndSucceeds)
{
    for (const char* flag : {"--help", "-h"}) {
        const TProgramRun run = RunProgram({flag});
        EXPECT_EQ(run.status, 0) << flag;
        EXPECT_EQ(run.err, "") << flag;
        EXPECT_EQ(run.out.rfind("Usage: ", 0), 0u) << run.out;
        for (const char* option :
             {"--help", "--version", "--snapshot <file>", "--size <WxH>", "--view <view>", "--lamps <on|off>",
              "--sun <N>", "--hide <groups>", "--smooth", "--literal", "--benchmark", "--offscreen",
              "--benchmark-json <file>", "--benchmark-plot <file.png>", "--benchmark-plot-size <WxH>"})
            EXPECT_NE(run.out.find(option), std::string::npos) << option << " missing from:\n" << run.out;
        // The short flight is for tests only.
        EXPECT_EQ(run.out.find("--benchmark-frames"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("\nExit status:\n  0  "), std::string::npos) << run.out;
        for (const char* status : {"\n  1  ", "\n  2  "})
            EXPECT_NE(run.out.find(status), std::string::npos) << status << " missing from:\n" << run.out;
        // Each valued option's range and the formats, wherever the help wraps its lines.
        const std::string flowing = Flowing(run.out);
        for (const char* text : {"from -1000 to 1000", "1, 2, 3, 4 or R", "buildings, grass, road, kiosk",
                                 ".png, .jpg, .jpeg, .bmp or .ppm", "- writes PNG to standard output",
                                 "default 1920x1080", "default 1280x720"})
            EXPECT_NE(flowing.find(text), std::string::npos) << text << " missing from:\n" << run.out;
    }
}

TEST(CommandLine, VersionIsTheProjectVersion)
{
    for (const char* flag : {"--version", "-v"}) {
        const TProgramRun run = RunProgram({flag});
        EXPECT_EQ(run.status, 0) << flag;
        EXPECT_EQ(run.out, std::string("streetscene ") + STREETSCENE_VERSION + "\n");
        EXPECT_EQ(run.err, "");
    }
}

TEST(CommandLine, MistakesAreNamedOnOneLineWithAPointerToHelpAndAStatusOfTwo)
{
    const struct {
        std::vector<std::string> args;
        std::string firstLine;
    } cases[] = {
        {{"--bogus"}, "streetscene: Unknown option 'bogus'."},
        {{"-x"}, "streetscene: Unknown option 'x'."},
        {{"--help-all"}, "streetscene: Unknown option 'help-all'."},
        {{"extra"}, "streetscene: unexpected argument 'extra'."},
        {{"--snapshot"}, "streetscene: Missing value after '--snapshot'."},
        {{"--snapshot", ""}, "streetscene: --snapshot: a file name is needed."},
        {{"--snapshot", "/tmp/never.gif"},
         "streetscene: --snapshot: cannot tell the picture format of '/tmp/never.gif': the name must end in "
         ".png, .jpg, .jpeg, .bmp or .ppm, or be - for standard output."},
        {{"--view", "2"}, "streetscene: --view applies only to --snapshot."},
        {{"--smooth"}, "streetscene: --smooth applies only to --snapshot."},
        {{"--snapshot", "/tmp/never.png", "--size", "0x0"},
         "streetscene: --size: invalid size '0x0': expected WIDTHxHEIGHT in pixels, both above 0, as 1920x1080."},
    };
    for (const auto& c : cases) {
        const TProgramRun run = RunProgram(c.args);
        EXPECT_EQ(run.status, 2) << c.firstLine;
        EXPECT_EQ(run.err, c.firstLine + "\nTry 'streetscene --help' for more information.\n");
        EXPECT_EQ(run.out, "");
    }
}

TEST(CommandLine, WithoutADisplayAPlainStartSaysWhichItTried)
{
    const struct {
        std::vector<std::string> env;
        std::string names;
    } cases[] = {
        {{}, "DISPLAY is not set"},
        {{"DISPLAY=:97"}, "cannot open the X display ':97'"},
        // The user's own X11 choice is kept, and still checked before Qt would abort.
        {{"DISPLAY=:97", "QT_QPA_PLATFORM=xcb:foo=1"}, "cannot open the X display ':97'"},
        // Named Wayland on an X session: X11, so the X display is what is checked.
        {{"DISPLAY=:97", "QT_QPA_PLATFORM=wayland"}, "cannot open the X display ':97'"},
        {{"QT_QPA_PLATFORM=Wayland-EGL"}, "DISPLAY is not set"},
    };
    for (const auto& c : cases) {
        const TProgramRun run = RunProgram({}, c.env);
        EXPECT_EQ(run.status, 1) << c.names;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line expected: " << run.err;
        EXPECT_EQ(run.err.rfind("streetscene: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.names), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("Xvfb"), std::string::npos) << "how to start one: " << run.err;
        EXPECT_EQ(run.out, "");
    }
}

// A Wayland display that cannot be reached, and no X display to fall back
// to: one line that says both.
TEST(CommandLine, AnUnreachableWaylandDisplayWithoutAnXDisplayIsNamed)
{
    for (const char* platform : {"", "wayland", "wayland;xcb"}) {
        SCOPED_TRACE(platform);
        // Empty is the same as unset, and replaces what the test run may have set.
        const std::vector<std::string> env = {"WAYLAND_DISPLAY=streetscene-no-such-display", "XDG_SESSION_TYPE=wayland",
                                              std::string("QT_QPA_PLATFORM=") + platform};
        const TProgramRun run = RunProgram({}, env);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line expected: " << run.err;
        EXPECT_NE(run.err.find("'streetscene-no-such-display' cannot be reached"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("DISPLAY is not set"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("Xvfb"), std::string::npos) << "a virtual server does not help here: " << run.err;
    }
}

// X11 asked for in a Wayland session that has no X display: the line says
// how to run natively instead, and does not call the compositor unreachable.
TEST(CommandLine, X11AskedForInAWaylandSessionWithoutAnXDisplayIsNamed)
{
    const TProgramRun run = RunProgram({}, {"WAYLAND_DISPLAY=streetscene-no-such-display", "QT_QPA_PLATFORM=xcb"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line expected: " << run.err;
    EXPECT_NE(run.err.find("QT_QPA_PLATFORM asks for X11"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("leave QT_QPA_PLATFORM unset"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("cannot be reached"), std::string::npos) << run.err;
}

// A platform the user chose that is not X11 is theirs: the program does not
// check for an X display then, and the toolkit starts on that platform.
TEST(CommandLine, AUsersNonX11PlatformIsKept)
{
    const TProgramRun run = RunProgram({}, {"QT_QPA_PLATFORM=streetscene-no-such-platform"});
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(run.err.find("DISPLAY is not set"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("streetscene-no-such-platform"), std::string::npos)
        << "Qt was not asked for it: " << run.err;
}

}  // namespace
