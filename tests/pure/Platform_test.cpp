// SPDX-License-Identifier: MIT
// The Qt platform the window asks for: X11 unless the user chose something
// other than Wayland.
#include <gtest/gtest.h>

#include "options/Platform.h"

namespace {

TEST(Platform, UnsetOrWaylandBecomesX11AndAnyOtherChoiceIsKept)
{
    const struct {
        const char* user;  // nullptr: unset
        const char* used;
    } cases[] = {
        {nullptr, "xcb"},
        {"", "xcb"},
        {"wayland", "xcb"},
        {"Wayland", "xcb"},
        {"wayland-egl", "xcb"},
        {"wayland;xcb", "xcb"},
        {"xcb;wayland", "xcb"},
        {"xcb", "xcb"},
        {"xcb:foo=1", "xcb:foo=1"},
        {"offscreen", "offscreen"},
        {"vnc:size=800x600", "vnc:size=800x600"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QpaPlatformToUse(c.user), c.used) << (c.user ? c.user : "(unset)");
}

TEST(Platform, OnlyTheXcbPluginIsX11)
{
    EXPECT_TRUE(IsX11Platform("xcb"));
    EXPECT_TRUE(IsX11Platform("xcb:foo=1"));
    for (const char* other : {"offscreen", "xcbx", "vnc", "eglfs", ""})
        EXPECT_FALSE(IsX11Platform(other)) << other;
}

}  // namespace
