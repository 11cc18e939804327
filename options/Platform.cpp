// SPDX-License-Identifier: MIT
// The Qt platform choice; see Platform.h.
#include "options/Platform.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace {

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

TPlatformChoice ChoosePlatform(const char* userValue, bool waylandSession, bool xDisplay,
                               const std::function<TWaylandOffer()>& probe)
{
    const std::string value = userValue ? userValue : "";
    // Qt tries the plugins of a list in turn: the first is the user's choice.
    const std::string first = value.substr(0, value.find(';'));
    if (!first.empty() && Lower(first).find("wayland") == std::string::npos)
        return {value, true, {}, waylandSession && IsX11Platform(first)};
    if (!waylandSession)
        return {"xcb", true, {}};
    const TWaylandOffer offer = probe();
    if (!offer.Reached)
        return {"xcb", true, {}};  // the X display check says what is wrong, if anything
    if (offer.XdgShell && offer.PointerConstraints && offer.RelativePointer)
        // Through XWayland should Qt's Wayland plugin be missing.
        return {xDisplay ? "wayland;xcb" : "wayland", true, {}};
    if (xDisplay)
        return {"xcb", true, {}};
    std::string missing;
    for (const auto& [offered, name] :
         {std::pair{offer.XdgShell, "xdg-shell"}, std::pair{offer.PointerConstraints, "pointer-constraints"},
          std::pair{offer.RelativePointer, "relative-pointer"}})
        if (!offered)
            missing += (missing.empty() ? "" : ", ") + std::string(name);
    return {"wayland", false,
            "this Wayland compositor lacks what mouse look needs (" + missing +
                ") and there is no XWayland: mouse look is off (the keys 1 to 4 and R still turn the view)"};
}

bool IsX11Platform(const std::string& platform)
{
    // "xcb" alone, or with its arguments after a colon.
    return platform == "xcb" || platform.rfind("xcb:", 0) == 0;
}
