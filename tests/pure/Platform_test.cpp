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
        int probes;         // how often the compositor is to be asked
        bool x11OnWayland;  // the X display check is told the user asked for X11
    } cases[] = {
        // An X session, whatever the user's value names.
        {nullptr, false, true, kFull, "xcb", true, 0, false},
        {"", false, true, kFull, "xcb", true, 0, false},
        {"wayland", false, true, kFull, "xcb", true, 0, false},
        // A Wayland session whose compositor offers all three.
        {nullptr, true, true, kFull, "wayland;xcb", true, 1, false},
        {nullptr, true, false, kFull, "wayland", true, 1, false},
        {"", true, false, kFull, "wayland", true, 1, false},
        {"wayland", true, false, kFull, "wayland", true, 1, false},
        {"Wayland-EGL", true, true, kFull, "wayland;xcb", true, 1, false},
        {"wayland;xcb", true, false, kFull, "wayland", true, 1, false},
        // One of them missing: XWayland where there is one, else native
        // without mouse look.
        {nullptr, true, true, kNoLock, "xcb", true, 1, false},
        {nullptr, true, true, kNoRelative, "xcb", true, 1, false},
        {nullptr, true, true, kNoXdgShell, "xcb", true, 1, false},
        {nullptr, true, false, kNoLock, "wayland", false, 1, false},
        {nullptr, true, false, kNoRelative, "wayland", false, 1, false},
        // A compositor that cannot be reached: the X display check speaks.
        {nullptr, true, true, kUnreachable, "xcb", true, 1, false},
        {nullptr, true, false, kUnreachable, "xcb", true, 1, false},
        // The user's own choice, also on a Wayland session: nothing asked.
        {"xcb", true, true, kFull, "xcb", true, 0, true},
        {"xcb", true, false, kFull, "xcb", true, 0, true},
        {"xcb:foo=1", true, true, kFull, "xcb:foo=1", true, 0, true},
        {"xcb;wayland", true, true, kFull, "xcb;wayland", true, 0, true},
        {"xcb", false, true, kFull, "xcb", true, 0, false},
        {"offscreen", true, false, kFull, "offscreen", true, 0, false},
        {"vnc:size=800x600", false, false, kFull, "vnc:size=800x600", true, 0, false},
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
        EXPECT_EQ(asked, c.probes) << what;
        EXPECT_EQ(choice.UserChoseX11OnWayland, c.x11OnWayland) << what;
    }
}

// The note names what the compositor lacks.
TEST(Platform, TheNoteNamesWhatIsMissing)
{
    const TPlatformChoice choice = ChoosePlatform(nullptr, true, false, [] {
        return TWaylandOffer{true, true, false, false};
    });
    EXPECT_NE(choice.Note.find("pointer-constraints, relative-pointer"), std::string::npos) << choice.Note;
    EXPECT_EQ(choice.Note.find("xdg-shell"), std::string::npos) << choice.Note;
}

TEST(Platform, OnlyTheXcbPluginIsX11)
{
    EXPECT_TRUE(IsX11Platform("xcb"));
    EXPECT_TRUE(IsX11Platform("xcb:foo=1"));
    for (const char* other : {"offscreen", "xcbx", "vnc", "eglfs", "", "wayland;xcb"})
        EXPECT_FALSE(IsX11Platform(other)) << other;
}

}  // namespace
