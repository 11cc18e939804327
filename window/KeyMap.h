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
//
// Invariant: while a physical key is held, its auto-repeats and its release
// all name the key its first press started, whatever the layout says now.
//
// The X server repeats a held key as a release and a press with the same
// time stamp. The toolkit marks the pair as a repeat only when the press is
// already queued as it reads the release; on a busy machine the pair can
// arrive split, as a release and a fresh press. Times are the server's
// milliseconds: a press at the very time its key was released is that
// repeat.
class TPressedKeys {
public:
    // The key a press acts on, now named vk. An auto-repeat of a key whose
    // press started something repeats that: a layout switched while W is
    // held must not turn the held W into a Z whose release then ends
    // nothing.
    uint16_t Press(quint32 scanCode, uint16_t vk, bool autoRepeat, quint64 time);
    // The key to release for a physical key's release now named vk.
    uint16_t Release(quint32 scanCode, uint16_t vk, quint64 time);
    void Clear();

private:
    struct TKeyState {
        uint16_t Started = 0;  // 0 = nothing started
        uint16_t Ended = 0;    // what the last release ended, and when
        quint64 EndedAt = 0;
    };
    std::array<TKeyState, 256> keys_{};  // by X key code
};
