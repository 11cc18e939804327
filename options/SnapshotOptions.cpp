// SPDX-License-Identifier: MIT
// Parsers of the snapshot options; see SnapshotOptions.h.
#include "options/SnapshotOptions.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>

#include "commands/KeyTable.h"
#include "commands/VirtualKeys.h"

// Turns the text of each snapshot option into a value, or into a one-line refusal that quotes the
// text. The parsers work in locals and write their output parameters only once the whole text is
// accepted, so a refused option leaves the caller's values as they were. The size and sun parsers
// share the strict number reader below, while the file, view and hidden-group parsers look the
// text up in small tables.
bool WholeNumber(std::string_view text, int& value)
{
    if (text.empty() || text.front() == '+')
        return false;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // A number followed by anything else is refused: "12px" stops at "p", short of the end. By
    // then value already holds 12, so callers must not use it after false.
    return ec == std::errc() && ptr == end;
}

namespace {

std::string Quoted(std::string_view text)
{
    return "'" + std::string(text) + "'";
}

// The scene groups the snapshot can hide, by the menu item that switches each.
struct GroupItem {
    const char* group;
    const char* menuItem;
};
// The refusal in ParseSnapshotHidden spells these group names out again, so a change here needs
// one there.
constexpr GroupItem kGroups[] = {
    {"buildings", "Buildings1"}, {"grass", "Grass1"}, {"road", "RoadOnOff1"}, {"kiosk", "KioskOnOff1"}};

int MenuItemIndex(const char* name)
{
    for (int i = 0; i < kMenuItemCount; ++i)
        if (std::strcmp(PopupMenuItems[i].Name, name) == 0)
            return i;
    return -1;
}

struct SuffixFormat {
    const char* suffix;
    TPictureFormat format;
};
// Suffixes must be in lower case, since only the file name's side is lowered when they are
// compared.
constexpr SuffixFormat kSuffixes[] = {{".png", TPictureFormat::Png},
                                      {".jpg", TPictureFormat::Jpeg},
                                      {".jpeg", TPictureFormat::Jpeg},
                                      {".bmp", TPictureFormat::Bmp},
                                      {".ppm", TPictureFormat::Ppm}};

bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix)
{
    // Without this test the unsigned subtraction below would wrap for a text shorter than the
    // suffix.
    if (text.size() < suffix.size())
        return false;
    const std::string_view tail = text.substr(text.size() - suffix.size());
    // The cast matters because std::tolower is undefined for negative char values other than EOF.
    return std::equal(tail.begin(), tail.end(), suffix.begin(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

}  // namespace

std::string ParseSnapshotFile(std::string_view text, std::string& file, TPictureFormat& format)
{
    if (text.empty())
        return "a file name is needed";
    if (text == "-") {
        file = text;
        format = TPictureFormat::Png;
        return {};
    }
    // The suffix belongs to the last path component: "shots.png/" or
    // "a.png/b" name no picture file of that type.
    const size_t slash = text.rfind('/');
    const std::string_view base = slash == std::string_view::npos ? text : text.substr(slash + 1);
    // The strict size comparison demands something before the suffix, so "shots/.png", whose last
    // component is ".png", is refused.
    for (const SuffixFormat& s : kSuffixes)
        if (base.size() > std::strlen(s.suffix) && EndsWithIgnoringCase(base, s.suffix)) {
            file = text;
            format = s.format;
            return {};
        }
    return "cannot tell the picture format of " + Quoted(text) +
           ": the name must end in .png, .jpg, .jpeg, .bmp or .ppm, or be - for standard output";
}

const char* PictureFormatName(TPictureFormat format)
{
    switch (format) {
    case TPictureFormat::Jpeg:
        return "jpeg";
    case TPictureFormat::Bmp:
        return "bmp";
    case TPictureFormat::Ppm:
        return "ppm";
    // Png leaves the switch for the final return, which also answers for a value outside the
    // enumeration.
    case TPictureFormat::Png:
        break;
    }
    return "png";
}

std::string ParseSnapshotSize(std::string_view text, int& width, int& height)
{
    std::string refusal =
        "invalid size " + Quoted(text) + ": expected WIDTHxHEIGHT in pixels, both above 0, as 1920x1080";
    // The split is at the first lower-case x: "1920x1080x2" leaves "1080x2" for the height, which
    // WholeNumber refuses.
    const size_t x = text.find('x');
    int w = 0, h = 0;
    // The npos test has to come first: npos + 1 wraps to 0, so a plain "1920" would otherwise be
    // read as both width and height.
    if (x == std::string_view::npos || !WholeNumber(text.substr(0, x), w) || !WholeNumber(text.substr(x + 1), h) ||
        w <= 0 || h <= 0)
        return refusal;
    width = w;
    height = h;
    return {};
}

std::string ParseSnapshotView(std::string_view text, uint16_t& key)
{
    constexpr std::pair<std::string_view, uint16_t> kViews[] = {{"1", vkKey1}, {"2", vkKey2}, {"3", vkKey3},
                                                                {"4", vkKey4}, {"R", vkR},    {"r", vkR}};
    for (const auto& [name, vk] : kViews)
        if (text == name) {
            key = vk;
            return {};
        }
    return "invalid view " + Quoted(text) + ": expected 1, 2, 3, 4 or R";
}

std::string ParseSnapshotLamps(std::string_view text, bool& on)
{
    if (text == "on" || text == "off") {
        on = text == "on";
        return {};
    }
    return "invalid lamps setting " + Quoted(text) + ": expected on or off";
}

std::string ParseSnapshotSun(std::string_view text, int& presses)
{
    int n = 0;
    // Both bounds are accepted: 1000 and -1000 pass, 1001 does not.
    if (!WholeNumber(text, n) || n < -kMaxSunPresses || n > kMaxSunPresses)
        return "invalid sun steps " + Quoted(text) + ": expected a whole number from " +
               std::to_string(-kMaxSunPresses) + " to " + std::to_string(kMaxSunPresses);
    presses = n;
    return {};
}

std::string ParseSnapshotHidden(std::string_view text, std::vector<int>& menuItems)
{
    std::vector<int> items;
    size_t start = 0;
    while (true) {
        // Taking the smaller of the two turns npos into the text's end, so the last name needs no
        // special case. In "grass,road" the first comma is at 5, then start is 6 and the end is
        // 10.
        const size_t comma = std::min(text.find(',', start), text.size());
        const std::string_view name = text.substr(start, comma - start);
        const auto group =
            std::find_if(std::begin(kGroups), std::end(kGroups), [&](const GroupItem& g) { return name == g.group; });
        // An empty name matches no group, so an empty text, a doubled comma and a trailing comma
        // are all refused.
        if (group == std::end(kGroups))
            return "invalid group " + Quoted(name) + " in " + Quoted(text) +
                   ": expected a comma-separated list of buildings, grass, road, kiosk";
        // Naming a group twice still hides it: each menu item is clicked once.
        const int item = MenuItemIndex(group->menuItem);
        if (std::find(items.begin(), items.end(), item) == items.end())
            items.push_back(item);
        if (comma == text.size())
            break;
        start = comma + 1;
    }
    // Sorting by menu index makes the result independent of the order in which the groups were
    // typed.
    std::sort(items.begin(), items.end());
    menuItems = items;
    return {};
}
