// SPDX-License-Identifier: MIT
// The Qt platform the window asks for: native Wayland where the compositor
// can lock the pointer, X11 through XWayland where it cannot, X11 whenever
// the user asks for it, and any other choice of the user's kept.
#include <gtest/gtest.h>

#include "options/Platform.h"

namespace {

constexpr TWaylandOffer kFull{true, true, true, true};
constexpr TWaylandOffer kNoLock{true, true, false, true};
constexpr TWaylandOffer kNoRelative{true, true, true, false};
constexpr TWaylandOffer kNoXdgShell{true, false, true, true};
constexpr TWaylandOffer kUnreachable{};

TEST(Platform, TheChoiceByWhatTheSessionOffers)
{
    const struct {
        const char* user;  // nullptr: unset
        bool wayland, x;
        TWaylandOffer offer;
        const char* used;
        bool look;
    } cases[] = {
        // An X session, whatever the user's value names.
        {nullptr, false, true, kFull, "xcb", true},
        {"", false, true, kFull, "xcb", true},
        {"wayland", false, true, kFull, "xcb", true},
        // A Wayland session whose compositor offers all three.
        {nullptr, true, true, kFull, "wayland;xcb", true},
        {nullptr, true, false, kFull, "wayland", true},
        {"", true, false, kFull, "wayland", true},
        {"wayland", true, false, kFull, "wayland", true},
        {"Wayland-EGL", true, true, kFull, "wayland;xcb", true},
        {"wayland;xcb", true, false, kFull, "wayland", true},
        // One of them missing: XWayland where there is one, else native
        // without mouse look.
        {nullptr, true, true, kNoLock, "xcb", true},
        {nullptr, true, true, kNoRelative, "xcb", true},
        {nullptr, true, true, kNoXdgShell, "xcb", true},
        {nullptr, true, false, kNoLock, "wayland", false},
        {nullptr, true, false, kNoRelative, "wayland", false},
        // A compositor that cannot be reached: the X display check speaks.
        {nullptr, true, true, kUnreachable, "xcb", true},
        {nullptr, true, false, kUnreachable, "xcb", true},
        // The user's own choice, also on a Wayland session.
        {"xcb", true, true, kFull, "xcb", true},
        {"xcb:foo=1", true, true, kFull, "xcb:foo=1", true},
        {"xcb;wayland", true, true, kFull, "xcb;wayland", true},
        {"offscreen", true, false, kFull, "offscreen", true},
        {"vnc:size=800x600", false, false, kFull, "vnc:size=800x600", true},
    };
    for (const auto& c : cases) {
        int asked = 0;
        const TPlatformChoice choice = ChoosePlatform(c.user, c.wayland, c.x, [&] {
            ++asked;
            return c.offer;
        });
        const std::string what = std::string(c.user ? c.user : "(unset)") + (c.wayland ? " wayland" : "") +
                                 (c.x ? " x" : "") + (c.offer.PointerConstraints ? " lock" : "");
        EXPECT_EQ(choice.Platform, c.used) << what;
        EXPECT_EQ(choice.MouseLook, c.look) << what;
        // Said once, and only when something is lost.
        EXPECT_EQ(choice.Note.empty(), c.look) << what;
        // The compositor is asked only on a Wayland session, and at most once.
        EXPECT_LE(asked, c.wayland ? 1 : 0) << what;
    }
}

TEST(Platform, OnlyTheXcbPluginIsX11)
{
    EXPECT_TRUE(IsX11Platform("xcb"));
    EXPECT_TRUE(IsX11Platform("xcb:foo=1"));
    for (const char* other : {"offscreen", "xcbx", "vnc", "eglfs", "", "wayland;xcb"})
        EXPECT_FALSE(IsX11Platform(other)) << other;
}

}  // namespace
