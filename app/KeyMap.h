// Translation of the toolkit's keys into our virtual-key codes, by identity:
// the main-keyboard digits and the keypad digits (Num Lock on) are different
// keys; a key we have no identity for becomes vkNone.
#pragma once

#include <QtCore/qglobal.h>
#include <QtCore/qnamespace.h>

#include <cstdint>

uint16_t VirtualKeyFromQt(int qtKey, Qt::KeyboardModifiers modifiers, quint32 nativeScanCode);

// The menu shortcut a key press stands for: F1 to F6 pressed alone (no Shift,
// Ctrl, Alt or Meta) as the virtual-key code, anything else vkNone.
uint16_t MenuShortcutFromQt(int qtKey, Qt::KeyboardModifiers modifiers);
