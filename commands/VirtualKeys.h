// SPDX-License-Identifier: MIT
// Key identities as virtual-key codes. The window layer translates the
// toolkit's keys into these by identity (main-keyboard digits apart from the
// keypad digits), so the key table and its tests need no toolkit.
#pragma once

#include <cstdint>

// Laid out by hand, one line a group of keys.
// clang-format off
enum : uint16_t {
    vkNone = 0,  // a key with no identity of ours: only the repaint follows
    vkBack = 8,
    vkEscape = 27,
    vkLeft = 37,
    vkUp = 38,
    vkRight = 39,
    vkDown = 40,
    vkKey0 = 48, vkKey1, vkKey2, vkKey3, vkKey4, vkKey5, vkKey6, vkKey7, vkKey8, vkKey9,
    vkA = 65, vkD = 68, vkE = 69, vkH = 72, vkQ = 81, vkR = 82, vkS = 83, vkW = 87,
    vkNumpad0 = 96, vkNumpad1, vkNumpad2, vkNumpad3, vkNumpad4, vkNumpad5,
    vkNumpad6, vkNumpad7, vkNumpad8, vkNumpad9,
    vkF1 = 112, vkF2, vkF3, vkF4, vkF5, vkF6, vkF7,
};
// clang-format on
