// Parsers of the snapshot options; see SnapshotOptions.h.
#include "app/core/SnapshotOptions.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "commands/KeyTable.h"
#include "commands/VirtualKeys.h"

namespace {

// A whole decimal number with an optional leading minus and nothing else
// (no plus sign, no spaces, no other base); false past the int range.
bool WholeNumber(std::string_view text, int& value)
{
    if (text.empty() || text.front() == '+')
        return false;
    const char* end = text.data() + text.size();
    // from_chars stops at the first character it cannot use, so "12a" succeeds with ptr short of
    // end and is refused by the second test. By then value already holds 12, which is why callers
    // parse into a local.
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

std::string Quoted(std::string_view text)
{
    return "'" + std::string(text) + "'";
}

// The scene groups the snapshot can hide, by the menu item that switches each.
struct GroupItem {
    // The word typed on the command line; menuItem must equal the Name of an entry in
    // PopupMenuItems.
    const char* group;
    const char* menuItem;
};
// The group names are also spelled out in the refusal text below and in the option's help, so a
// new group needs all three.
constexpr GroupItem kGroups[] = {
    {"buildings", "Buildings1"}, {"grass", "Grass1"}, {"road", "RoadOnOff1"}, {"kiosk", "KioskOnOff1"}};

int MenuItemIndex(const char* name)
{
    for (int i = 0; i < kMenuItemCount; ++i)
        if (std::strcmp(PopupMenuItems[i].Name, name) == 0)
            return i;
    return -1;
}

}  // namespace

// Splits at the first x, so "800x600x2" leaves "600x2" as the height and is refused. The outputs
// are written only when both numbers are good.
std::string ParseSnapshotSize(std::string_view text, int& width, int& height)
{
    const std::string refusal =
        "invalid size " + Quoted(text) + ": expected WIDTHxHEIGHT in pixels, both above 0, as 1920x1080";
    const size_t x = text.find('x');
    int w = 0, h = 0;
    if (x == std::string_view::npos || !WholeNumber(text.substr(0, x), w) ||
        !WholeNumber(text.substr(x + 1), h) || w <= 0 || h <= 0)
        return refusal;
    width = w;
    height = h;
    return {};
}

// Matches the whole text against a short list, with R accepted in either case; key stays as it was
// on a refusal.
std::string ParseSnapshotView(std::string_view text, uint16_t& key)
{
    constexpr std::pair<std::string_view, uint16_t> kViews[] = {
        {"1", vkKey1}, {"2", vkKey2}, {"3", vkKey3}, {"4", vkKey4}, {"R", vkR}, {"r", vkR}};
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

// The sign carries the direction: the snapshot presses 0 for a positive count and 9 for a negative
// one.
std::string ParseSnapshotSun(std::string_view text, int& presses)
{
    int n = 0;
    if (!WholeNumber(text, n) || n < -kMaxSunPresses || n > kMaxSunPresses)
        return "invalid sun steps " + Quoted(text) + ": expected a whole number from " +
               std::to_string(-kMaxSunPresses) + " to " + std::to_string(kMaxSunPresses);
    presses = n;
    return {};
}

// Collects into a local list and replaces menuItems only when every name is known, so one bad name
// changes nothing.
std::string ParseSnapshotHidden(std::string_view text, std::vector<int>& menuItems)
{
    std::vector<int> items;
    size_t start = 0;
    while (true) {
        // Without a further comma, find gives npos, which min turns into the text's length. For
        // "grass,road" comma is 5, then 10, which ends the loop. For "grass," the second name
        // starts at 6 and is empty, so a trailing comma is refused, as is an empty text.
        const size_t comma = std::min(text.find(',', start), text.size());
        const std::string_view name = text.substr(start, comma - start);
        const auto group = std::find_if(std::begin(kGroups), std::end(kGroups),
                                        [&](const GroupItem& g) { return name == g.group; });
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
    // Items are clicked in menu order, whatever order the groups were typed in.
    std::sort(items.begin(), items.end());
    menuItems = items;
    return {};
}
