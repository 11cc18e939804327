// The program's command line, run as a process with no display: help and
// version print and succeed, every mistake is named on the first line of
// standard error with the usage after it, and a plain start without a
// display says which display it tried instead of aborting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli/RunProgram.h"

namespace {

std::string FirstLine(const std::string& text)
{
    return text.substr(0, text.find('\n'));
}

TEST(CommandLine, HelpListsEveryOptionAndSucceeds)
{
    for (const char* flag : {"--help", "-h"}) {
        const TProgramRun run = RunProgram({flag});
        EXPECT_EQ(run.status, 0) << flag;
        EXPECT_EQ(run.err, "") << flag;
        EXPECT_EQ(run.out.rfind("Usage: ", 0), 0u) << run.out;
        for (const char* option : {"--help", "--version", "--snapshot <file>", "--size <WxH>", "--view <view>",
                                   "--lamps <on|off>", "--sun <N>", "--hide <groups>", "--smooth"})
            EXPECT_NE(run.out.find(option), std::string::npos) << option << " missing from:\n" << run.out;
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

TEST(CommandLine, MistakesAreNamedWithTheUsageAndAStatusOfTwo)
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
        {{"--snapshot", ""}, "streetscene: --snapshot needs a file name."},
        {{"--view", "2"}, "streetscene: --view applies only to --snapshot."},
        {{"--smooth"}, "streetscene: --smooth applies only to --snapshot."},
        {{"--snapshot", "/tmp/never.png", "--size", "0x0"},
         "streetscene: --size: invalid size '0x0': expected WIDTHxHEIGHT in pixels, both above 0, as 1920x1080."},
    };
    for (const auto& c : cases) {
        const TProgramRun run = RunProgram(c.args);
        EXPECT_EQ(run.status, 2) << c.firstLine;
        EXPECT_EQ(FirstLine(run.err), c.firstLine);
        EXPECT_NE(run.err.find("\nUsage: "), std::string::npos) << run.err;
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
        // A Wayland session without XWayland: still the X display is what it needs.
        {{"WAYLAND_DISPLAY=wayland-0", "XDG_SESSION_TYPE=wayland"}, "DISPLAY is not set"},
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

}  // namespace
