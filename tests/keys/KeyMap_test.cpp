// Key identities from the toolkit's key events.
#include <gtest/gtest.h>

#include "app/KeyMap.h"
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
    };
    for (const Case& c : cases)
        EXPECT_EQ(VirtualKeyFromQt(c.qtKey, c.modifiers, c.scanCode), c.expected)
            << "Qt key 0x" << std::hex << c.qtKey << " scan code " << std::dec << c.scanCode;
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
