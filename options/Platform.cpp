// SPDX-License-Identifier: MIT
// The Qt platform choice; see Platform.h.
#include "options/Platform.h"

#include <algorithm>
#include <cctype>

namespace {

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

std::string QpaPlatformToUse(const char* userValue)
{
    if (!userValue || !*userValue)
        return "xcb";
    const std::string value = userValue;
    if (Lower(value).find("wayland") != std::string::npos)
        return "xcb";
    return value;
}

bool IsX11Platform(const std::string& platform)
{
    // "xcb" alone, or with its arguments after a colon.
    return platform == "xcb" || platform.rfind("xcb:", 0) == 0;
}
