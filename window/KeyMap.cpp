// SPDX-License-Identifier: MIT
// Toolkit key to virtual-key code; see KeyMap.h.
#include "window/KeyMap.h"

#include "commands/VirtualKeys.h"

namespace {
// X keycodes (evdev) of the main keyboard's digit row: 1 to 9, then 0.
constexpr quint32 kDigitRowFirst = 10;
constexpr quint32 kDigitRowLast = 19;

// X keycodes (evdev) of the letters the key table uses, by their place on a
// US keyboard: what Windows' virtual keys name whatever the layout.
struct LetterPlace {
    quint32 ScanCode;
    char Letter;
};
constexpr LetterPlace kLetterPlaces[] = {
    {25, 'W'}, {38, 'A'}, {39, 'S'}, {40, 'D'}, {26, 'E'}, {43, 'H'}, {27, 'R'},
};

uint16_t LetterByPlace(quint32 nativeScanCode)
{
    for (const LetterPlace& p : kLetterPlaces)
        if (p.ScanCode == nativeScanCode)
            return static_cast<uint16_t>(p.Letter);
    return 0;
}
}  // namespace

uint16_t VirtualKeyFromQt(int qtKey, Qt::KeyboardModifiers modifiers, quint32 nativeScanCode)
{
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) {
        const int digit = qtKey - Qt::Key_0;
        return static_cast<uint16_t>((modifiers & Qt::KeypadModifier) ? vkNumpad0 + digit : vkKey0 + digit);
    }
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return static_cast<uint16_t>('A' + (qtKey - Qt::Key_A));
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return static_cast<uint16_t>(vkF1 + (qtKey - Qt::Key_F1));
    switch (qtKey) {
    case Qt::Key_Escape:
        return vkEscape;
    case Qt::Key_Backspace:
        return vkBack;
    // With Num Lock off the keypad's 4, 8, 6 and 2 are these same arrows.
    case Qt::Key_Left:
        return vkLeft;
    case Qt::Key_Up:
        return vkUp;
    case Qt::Key_Right:
        return vkRight;
    case Qt::Key_Down:
        return vkDown;
    default:
        if (nativeScanCode >= kDigitRowFirst && nativeScanCode <= kDigitRowLast && !(modifiers & Qt::KeypadModifier))
            return static_cast<uint16_t>(vkKey0 + (nativeScanCode - kDigitRowFirst + 1) % 10);
        // No Latin letter here: the layout's own letter (Cyrillic, Greek).
        if (const uint16_t letter = LetterByPlace(nativeScanCode); letter != 0)
            return letter;
        return vkNone;
    }
}

uint16_t MenuShortcutFromQt(int qtKey, Qt::KeyboardModifiers modifiers)
{
    // Keypad state is no modifier a user chose.
    const Qt::KeyboardModifiers chosen =
        modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (chosen || qtKey < Qt::Key_F1 || qtKey > Qt::Key_F6)
        return vkNone;
    return static_cast<uint16_t>(vkF1 + (qtKey - Qt::Key_F1));
}

uint16_t TPressedKeys::Press(quint32 scanCode, uint16_t vk, bool autoRepeat, quint64 time)
{
    if (scanCode == 0 || scanCode >= keys_.size())
        return vk;
    TKeyState& k = keys_[scanCode];
    // Time 0 is no server time (a posted event).
    const bool splitRepeat = !autoRepeat && time != 0 && time == k.EndedAt && k.Ended != 0;
    if (splitRepeat)
        k.Started = k.Ended;
    else if (!autoRepeat || k.Started == 0)
        k.Started = vk;
    k.Ended = 0;
    return k.Started;
}

uint16_t TPressedKeys::Release(quint32 scanCode, uint16_t vk, quint64 time)
{
    if (scanCode == 0 || scanCode >= keys_.size())
        return vk;
    TKeyState& k = keys_[scanCode];
    const uint16_t ended = k.Started != 0 ? k.Started : vk;
    k.Started = 0;
    k.Ended = ended;
    k.EndedAt = time;
    return ended;
}

void TPressedKeys::Clear()
{
    keys_.fill({});
}
