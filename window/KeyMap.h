// SPDX-License-Identifier: MIT
// Translation of the toolkit's keys into our virtual-key codes, by identity:
// the main-keyboard digits and the keypad digits (Num Lock on) are different
// keys; the letters the key table uses are found by their place on the
// keyboard when the active layout puts no Latin letter there (a Russian or
// Greek layout); a key we have no identity for becomes vkNone.
#pragma once

#include <QtCore/qglobal.h>
#include <QtCore/qnamespace.h>

#include <array>
#include <cstdint>

uint16_t VirtualKeyFromQt(int qtKey, Qt::KeyboardModifiers modifiers, quint32 nativeScanCode);

// The menu shortcut a key press stands for: F1 to F6 pressed alone (no Shift,
// Ctrl, Alt or Meta) as the virtual-key code, anything else vkNone.
uint16_t MenuShortcutFromQt(int qtKey, Qt::KeyboardModifiers modifiers);

// Which virtual key each physical key's press started, so that its release
// ends the same thing even when the layout changed in between. Keys without
// a place (scan code 0, such as the activation's posted keys) keep the key
// their release names.
class TPressedKeys {
public:
    void Press(quint32 scanCode, uint16_t vk);
    // The key to release for a physical key's release now named vk.
    uint16_t Release(quint32 scanCode, uint16_t vk);
    void Clear() { started_.fill(0); }

private:
    std::array<uint16_t, 256> started_{};  // by X key code; 0 = nothing started
};
