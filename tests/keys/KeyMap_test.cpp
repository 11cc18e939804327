// SPDX-License-Identifier: MIT
// Key identities from the toolkit's key events.
#include <gtest/gtest.h>

#include "window/KeyMap.h"
#include "commands/VirtualKeys.h"

namespace {

TEST(KeyMap, KeysByIdentity)
{
    struct Case {
        int qtKey;
        Qt::KeyboardModifiers modifiers;
        quint32 scanCode;
        uint16_t expected;
    };
    const Case cases[] = {
        {Qt::Key_4, Qt::NoModifier, 13, vkKey4},
        {Qt::Key_4, Qt::KeypadModifier, 83, vkNumpad4},      // Num Lock on
        {Qt::Key_Left, Qt::KeypadModifier, 83, vkLeft},      // Num Lock off: the arrow
        {Qt::Key_0, Qt::NoModifier, 19, vkKey0},
        {Qt::Key_9, Qt::KeypadModifier, 81, vkNumpad9},
        {Qt::Key_ParenRight, Qt::ShiftModifier, 19, vkKey0},  // Shift+0 is still 0
        {Qt::Key_Exclam, Qt::ShiftModifier, 10, vkKey1},
        {Qt::Key_Ampersand, Qt::NoModifier, 10, vkKey1},      // a layout with symbols on the digit row
        {Qt::Key_W, Qt::NoModifier, 25, vkW},
        {Qt::Key_W, Qt::ShiftModifier, 25, vkW},
        {Qt::Key_E, Qt::NoModifier, 26, vkE},
        {Qt::Key_Escape, Qt::NoModifier, 9, vkEscape},
        {Qt::Key_Backspace, Qt::NoModifier, 22, vkBack},
        {Qt::Key_Up, Qt::NoModifier, 111, vkUp},
        {Qt::Key_Down, Qt::NoModifier, 116, vkDown},
        {Qt::Key_Right, Qt::NoModifier, 114, vkRight},
        {Qt::Key_F1, Qt::NoModifier, 67, vkF1},
        {Qt::Key_F6, Qt::NoModifier, 72, vkF6},
        {Qt::Key_F7, Qt::NoModifier, 73, vkF7},
        {Qt::Key_Space, Qt::NoModifier, 65, vkNone},
        {Qt::Key_Comma, Qt::NoModifier, 59, vkNone},
        {Qt::Key_Q, Qt::NoModifier, 24, vkQ},
        // A Russian layout: no Latin letter on the key, so its place names it.
        {0x0426, Qt::NoModifier, 25, vkW},   // Cyrillic Tse
        {0x0424, Qt::NoModifier, 38, vkA},   // Ef
        {0x042B, Qt::NoModifier, 39, vkS},   // Yeru
        {0x0412, Qt::NoModifier, 40, vkD},   // Ve
        {0x0423, Qt::NoModifier, 26, vkE},   // U
        {0x0420, Qt::NoModifier, 43, vkH},   // Er
        {0x041A, Qt::NoModifier, 27, vkR},   // Ka
        {0x0419, Qt::NoModifier, 24, vkNone},  // Short I, at Q's place: no key of ours
        // A Greek layout.
        {0x03A3, Qt::NoModifier, 39, vkS},   // Sigma
        // A Latin letter wins over the place (French: Z where a US keyboard has W).
        {Qt::Key_Z, Qt::NoModifier, 25, 'Z'},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VirtualKeyFromQt(c.qtKey, c.modifiers, c.scanCode), c.expected)
            << "Qt key 0x" << std::hex << c.qtKey << " scan code " << std::dec << c.scanCode;
}

// A key released after the layout changed names another letter; its
// release must end what its press started.
TEST(PressedKeys, ReleaseEndsWhatThePressStarted)
{
    TPressedKeys keys;
    keys.Press(25, vkW);                         // W under a US layout
    EXPECT_EQ(keys.Release(25, 'Z'), vkW);       // released under a French one
    EXPECT_EQ(keys.Release(25, 'Z'), 'Z') << "only once: a second release names itself";
    keys.Press(25, vkW);
    keys.Press(25, vkW);                         // auto-repeat
    EXPECT_EQ(keys.Release(25, vkW), vkW);
    keys.Press(0, vkE);                          // a posted key has no place
    EXPECT_EQ(keys.Release(0, vkBack), vkBack);
    keys.Press(38, vkA);
    keys.Clear();                                // the focus left: its release went elsewhere
    EXPECT_EQ(keys.Release(38, vkNone), vkNone);
    EXPECT_EQ(keys.Release(300, vkD), vkD) << "a key code out of range keeps its own name";
}

TEST(KeyMap, MenuShortcutsAreTheFunctionKeysPressedAlone)
{
    struct Case {
        int qtKey;
        Qt::KeyboardModifiers modifiers;
        uint16_t expected;
    };
    const Case cases[] = {
        {Qt::Key_F1, Qt::NoModifier, vkF1},
        {Qt::Key_F2, Qt::NoModifier, vkF2},
        {Qt::Key_F6, Qt::NoModifier, vkF6},
        {Qt::Key_F6, Qt::KeypadModifier, vkF6},  // Num Lock is no chosen modifier
        {Qt::Key_F2, Qt::ShiftModifier, vkNone},
        {Qt::Key_F2, Qt::ControlModifier, vkNone},
        {Qt::Key_F1, Qt::AltModifier, vkNone},
        {Qt::Key_F5, Qt::MetaModifier, vkNone},
        {Qt::Key_F3, Qt::ShiftModifier | Qt::ControlModifier, vkNone},
        {Qt::Key_F7, Qt::NoModifier, vkNone},  // no menu item
        {Qt::Key_E, Qt::NoModifier, vkNone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MenuShortcutFromQt(c.qtKey, c.modifiers), c.expected)
            << "Qt key 0x" << std::hex << c.qtKey << " modifiers 0x" << c.modifiers.toInt();
}

}  // namespace
