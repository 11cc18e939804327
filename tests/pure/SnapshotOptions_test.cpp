// SPDX-License-Identifier: MIT
// The snapshot options' parsers: what each accepts, what it refuses, and
// that a refusal names the text and leaves the value alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/KeyTable.h"
#include "commands/VirtualKeys.h"
#include "options/SnapshotOptions.h"

namespace {

// Each parser gets a text and an output variable, and its returned string is empty on success or
// holds the problem message. Outputs start at a value the case does not expect, so both a missing
// write on success and a stray write on refusal show up. Hidden groups are the exception in kind:
// they come back as a list of indices into PopupMenuItems, which the Item helper looks up by name.
TEST(SnapshotOptions, SizeAcceptsWidthByHeight)
{
    // A leading zero stays decimal: "0640x480" must give 640, not the 416 that octal reading would
    // yield.
    const struct {
        const char* text;
        int w, h;
    } cases[] = {{"1920x1080", 1920, 1080}, {"1x1", 1, 1}, {"320x180", 320, 180}, {"0640x480", 640, 480}};
    for (const auto& c : cases) {
        int w = 0, h = 0;
        EXPECT_EQ(ParseSnapshotSize(c.text, w, h), "") << c.text;
        EXPECT_EQ(w, c.w) << c.text;
        EXPECT_EQ(h, c.h) << c.text;
    }
}

TEST(SnapshotOptions, SizeRefusesWhatIsNotTwoPositiveWholeNumbers)
{
    // Signs, spaces and trailing text are refused even around good numbers, and the separator is a
    // lower-case x. 2147483648 is one past the largest 32-bit int, so the height needs its own
    // range check as well as the width.
    for (const char* text : {"0x0", "0x100", "100x0", "-5x10", "10x-5", "1920", "1920x", "x1080", "", "x", "1920X1080",
                             "19.5x10", "+5x5", " 5x5", "5x5 ", "5x5x5", "axb", "99999999999x10", "10x2147483648"}) {
        // Two different values, so that a width stored before the height is rejected, as "10x-5"
        // could cause, is caught.
        int w = 7, h = 9;
        const std::string problem = ParseSnapshotSize(text, w, h);
        // The quotes are part of the searched text, so the empty string must be reported as ''.
        EXPECT_NE(problem.find("invalid size '" + std::string(text) + "'"), std::string::npos)
            << "'" << text << "' gave: " << problem;
        EXPECT_EQ(w, 7);
        EXPECT_EQ(h, 9);
    }
}

TEST(SnapshotOptions, ViewNamesTheLookKeys)
{
    // Both cases of the letter give the same key.
    const std::pair<const char*, uint16_t> cases[] = {{"1", vkKey1}, {"2", vkKey2}, {"3", vkKey3},
                                                      {"4", vkKey4}, {"R", vkR},    {"r", vkR}};
    for (const auto& [text, key] : cases) {
        uint16_t got = vkNone;
        EXPECT_EQ(ParseSnapshotView(text, got), "") << text;
        EXPECT_EQ(got, key) << text;
    }
    // "12" and "1 " start with a valid digit, so they fail unless the whole text is compared.
    for (const char* text : {"0", "5", "12", "", "up", "W", "1 "}) {
        uint16_t got = vkNone;
        EXPECT_NE(ParseSnapshotView(text, got).find("invalid view '" + std::string(text) + "'"), std::string::npos);
        EXPECT_EQ(got, vkNone) << text;
    }
}

TEST(SnapshotOptions, LampsAreOnOrOff)
{
    bool on = false;
    EXPECT_EQ(ParseSnapshotLamps("on", on), "");
    EXPECT_TRUE(on);
    EXPECT_EQ(ParseSnapshotLamps("off", on), "");
    EXPECT_FALSE(on);
    // The variable is false after the "off" case, so the check after the loop catches a refused
    // "ON", "1" or "true" that switched it on anyway.
    for (const char* text : {"", "ON", "1", "true", "dim"})
        EXPECT_NE(ParseSnapshotLamps(text, on).find("invalid lamps setting"), std::string::npos) << text;
    EXPECT_FALSE(on);
}

TEST(SnapshotOptions, SunIsABoundedWholeNumberOfPresses)
{
    // The limits are inclusive: 1000 and -1000 pass, while 1001 and -1001 are refused below.
    const std::pair<const char*, int> cases[] = {{"0", 0}, {"3", 3}, {"-2", -2}, {"1000", 1000}, {"-1000", -1000}};
    for (const auto& [text, n] : cases) {
        int got = 99;
        EXPECT_EQ(ParseSnapshotSun(text, got), "") << text;
        EXPECT_EQ(got, n) << text;
    }
    // A minus sign is allowed but a plus sign is not, and 99999999999 does not fit a 32-bit int.
    for (const char* text : {"", "1001", "-1001", "+2", "2.5", "two", "--1", "99999999999"}) {
        int got = 99;
        EXPECT_NE(ParseSnapshotSun(text, got).find("invalid sun steps '" + std::string(text) + "'"), std::string::npos);
        EXPECT_EQ(got, 99) << text;
    }
}

// Index of the first menu item with this name, or -1 when none matches. Searching by name keeps
// the expected lists right if the table is reordered.
int Item(const char* name)
{
    for (int i = 0; i < kMenuItemCount; ++i)
        if (std::string(PopupMenuItems[i].Name) == name)
            return i;
    return -1;
}

TEST(SnapshotOptions, HiddenGroupsAreTheirMenuItemsEachOnce)
{
    // The vector comparison is order-sensitive: "kiosk,grass" must give Grass1 before KioskOnOff1,
    // so the typed order does not carry through.
    const struct {
        const char* text;
        std::vector<int> items;
    } cases[] = {
        {"buildings", {Item("Buildings1")}},
        {"kiosk,grass", {Item("Grass1"), Item("KioskOnOff1")}},
        {"road,road", {Item("RoadOnOff1")}},  // twice still hides: one click
        {"buildings,grass,road,kiosk", {Item("Buildings1"), Item("Grass1"), Item("RoadOnOff1"), Item("KioskOnOff1")}},
    };
    for (const auto& c : cases) {
        std::vector<int> got;
        EXPECT_EQ(ParseSnapshotHidden(c.text, got), "") << c.text;
        EXPECT_EQ(got, c.items) << c.text;
        // An item without a click handler could not be used to hide its group.
        for (int i : got)
            EXPECT_NE(PopupMenuItems[i].Click, nullptr);
    }
}

TEST(SnapshotOptions, HiddenRefusesUnknownOrEmptyGroups)
{
    // The second text is the group the message must name. A comma at either end leaves an empty
    // group, so "road," is refused as ''.
    const std::pair<const char*, const char*> cases[] = {{"trees", "'trees'"}, {"buildings,trees", "'trees'"},
                                                         {"", "''"},           {"road,", "''"},
                                                         {",road", "''"},      {"Road", "'Road'"},
                                                         {"sun", "'sun'"}};
    for (const auto& [text, named] : cases) {
        // The marker must survive "buildings,trees" too, where a valid group precedes the bad one.
        std::vector<int> got = {42};
        const std::string problem = ParseSnapshotHidden(text, got);
        EXPECT_NE(problem.find(std::string("invalid group ") + named), std::string::npos) << text << ": " << problem;
        EXPECT_EQ(got, std::vector<int>{42}) << text;
    }
}

}  // namespace

namespace {

TEST(SnapshotOptions, TheFileNamesSuffixChoosesTheFormat)
{
    // Only the last suffix of the last path component counts: "x.png.ppm" is Ppm and
    // "shots.jpg/a.bmp" is Bmp. A lone "-" has no suffix and gives Png.
    const struct {
        const char* text;
        TPictureFormat format;
    } cases[] = {
        {"a.png", TPictureFormat::Png},           {"dir/a.PNG", TPictureFormat::Png}, {"a.jpg", TPictureFormat::Jpeg},
        {"a.JpEg", TPictureFormat::Jpeg},         {"a.bmp", TPictureFormat::Bmp},     {"a.ppm", TPictureFormat::Ppm},
        {"x.png.ppm", TPictureFormat::Ppm},       {"-", TPictureFormat::Png},         {"./-.png", TPictureFormat::Png},
        {"shots.jpg/a.bmp", TPictureFormat::Bmp},
    };
    for (const auto& c : cases) {
        std::string file;
        // Start from a format other than the expected one, so a parser that never sets it fails.
        TPictureFormat format = TPictureFormat::Bmp == c.format ? TPictureFormat::Png : TPictureFormat::Bmp;
        EXPECT_EQ(ParseSnapshotFile(c.text, file, format), "") << c.text;
        EXPECT_EQ(file, c.text);
        EXPECT_EQ(format, c.format) << c.text;
    }
}

TEST(SnapshotOptions, AFileNameWithoutAKnownSuffixIsRefused)
{
    // ".png" and "dir/.jpg" have nothing before the dot, and "a.png/" ends in a separator, so none
    // of them names a file.
    for (const char* text :
         {"a", "a.gif", "a.", ".png", "dir/.jpg", "a.png/", "a.png.txt", "a.tif", "--", "a.pngx", "apng"}) {
        std::string file = "kept";
        TPictureFormat format = TPictureFormat::Ppm;
        const std::string problem = ParseSnapshotFile(text, file, format);
        EXPECT_NE(problem.find(std::string("'") + text + "'"), std::string::npos) << problem;
        EXPECT_EQ(file, "kept");
        EXPECT_EQ(format, TPictureFormat::Ppm);
    }
    // For an empty name any non-empty problem will do; its wording is left open.
    std::string file;
    TPictureFormat format{};
    EXPECT_NE(ParseSnapshotFile("", file, format), "");
}

TEST(SnapshotOptions, EachFormatHasTheImageWritersName)
{
    // The Jpeg name is "jpeg", although the suffix "jpg" selects it too.
    EXPECT_STREQ(PictureFormatName(TPictureFormat::Png), "png");
    EXPECT_STREQ(PictureFormatName(TPictureFormat::Jpeg), "jpeg");
    EXPECT_STREQ(PictureFormatName(TPictureFormat::Bmp), "bmp");
    EXPECT_STREQ(PictureFormatName(TPictureFormat::Ppm), "ppm");
}

}  // namespace
