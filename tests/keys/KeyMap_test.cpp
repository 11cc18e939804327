// SPDX-License-Identifier: MIT
// Key identities from the toolkit's key events.
#include <gtest/gtest.h>

#include "commands/VirtualKeys.h"
#include "window/KeyMap.h"

#include <random>
#include <sstream>
#include <string>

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
        {Qt::Key_4, Qt::KeypadModifier, 83, vkNumpad4},  // Num Lock on
        {Qt::Key_Left, Qt::KeypadModifier, 83, vkLeft},  // Num Lock off: the arrow
        {Qt::Key_0, Qt::NoModifier, 19, vkKey0},
        {Qt::Key_9, Qt::KeypadModifier, 81, vkNumpad9},
        {Qt::Key_ParenRight, Qt::ShiftModifier, 19, vkKey0},  // Shift+0 is still 0
        {Qt::Key_Exclam, Qt::ShiftModifier, 10, vkKey1},
        {Qt::Key_Ampersand, Qt::NoModifier, 10, vkKey1},  // a layout with symbols on the digit row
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
        {0x0426, Qt::NoModifier, 25, vkW},     // Cyrillic Tse
        {0x0424, Qt::NoModifier, 38, vkA},     // Ef
        {0x042B, Qt::NoModifier, 39, vkS},     // Yeru
        {0x0412, Qt::NoModifier, 40, vkD},     // Ve
        {0x0423, Qt::NoModifier, 26, vkE},     // U
        {0x0420, Qt::NoModifier, 43, vkH},     // Er
        {0x041A, Qt::NoModifier, 27, vkR},     // Ka
        {0x0419, Qt::NoModifier, 24, vkNone},  // Short I, at Q's place: no key of ours
        // A Greek layout.
        {0x03A3, Qt::NoModifier, 39, vkS},  // Sigma
        // A Latin letter wins over the place (French: Z where a US keyboard has W).
        {Qt::Key_Z, Qt::NoModifier, 25, 'Z'},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VirtualKeyFromQt(c.qtKey, c.modifiers, c.scanCode), c.expected)
            << "Qt key 0x" << std::hex << c.qtKey << " scan code " << std::dec << c.scanCode;
}

// A key repeated or released after the layout changed names another letter;
// its repeats and its release must stay what its press started. Times are the
// server's milliseconds.
TEST(PressedKeys, RepeatsAndReleaseStayWhatThePressStarted)
{
    TPressedKeys keys;
    EXPECT_EQ(keys.Press(25, vkW, false, 100), vkW);  // W under a US layout
    EXPECT_EQ(keys.Release(25, 'Z', 200), vkW);       // released under a French one
    EXPECT_EQ(keys.Release(25, 'Z', 300), 'Z') << "only once: a second release names itself";

    keys.Press(25, vkW, false, 400);
    EXPECT_EQ(keys.Press(25, 'Z', true, 1060), vkW) << "a repeat after the switch is still W";
    EXPECT_EQ(keys.Release(25, 'Z', 1100), vkW) << "and so is the release after it";
    EXPECT_EQ(keys.Press(25, 'Z', true, 1200), 'Z') << "a repeat with nothing started starts itself";
    EXPECT_EQ(keys.Release(25, 'Z', 1300), 'Z');

    keys.Press(25, vkW, false, 1400);
    EXPECT_EQ(keys.Press(25, 'Z', false, 1500), 'Z') << "a new press starts anew";
    EXPECT_EQ(keys.Release(25, vkW, 1600), 'Z');

    // A repeat's pair split on a busy machine: the release goes out as W,
    // and the press at the same time brings W back, not the layout's Z.
    keys.Press(25, vkW, false, 2000);
    EXPECT_EQ(keys.Release(25, 'Z', 2660), vkW);
    EXPECT_EQ(keys.Press(25, 'Z', false, 2660), vkW) << "the press of a split repeat";
    EXPECT_EQ(keys.Press(25, 'Z', true, 2700), vkW);
    EXPECT_EQ(keys.Release(25, 'Z', 2750), vkW);
    EXPECT_EQ(keys.Press(25, 'Z', false, 2800), 'Z') << "a later press is a new one";
    EXPECT_EQ(keys.Release(25, 'Z', 2900), 'Z');
    keys.Press(25, vkW, false, 3000);
    keys.Release(25, vkW, 3100);
    keys.Clear();
    EXPECT_EQ(keys.Press(25, 'Z', false, 3100), 'Z') << "the focus left in between: nothing to pair with";
    keys.Release(25, 'Z', 3200);

    EXPECT_EQ(keys.Press(0, vkE, true, 0), vkE);  // a posted key has no place
    EXPECT_EQ(keys.Release(0, vkBack, 0), vkBack);
    EXPECT_EQ(keys.Press(0, vkE, false, 0), vkE) << "time 0 pairs with nothing";
    keys.Press(38, vkA, false, 4000);
    keys.Clear();  // the focus left: its release went elsewhere
    EXPECT_EQ(keys.Release(38, vkNone, 4100), vkNone);
    EXPECT_EQ(keys.Release(300, vkD, 4200), vkD) << "a key code out of range keeps its own name";
}

// The rule in a seeded random world: three physical keys, layouts that switch
// while keys are held, repeats flagged or split, and the focus leaving. Each
// step checks that every key-down and key-up the form sees for a physical key
// names what that key's first press started (or, after the focus left while
// it was held, what its next repeat started).
std::string RunKeyboardWorld(uint32_t seed, int steps)
{
    std::mt19937 rng(seed);
    const quint32 places[] = {25, 38, 52};
    // What each place is called under three layouts.
    const uint16_t names[3][3] = {{vkW, vkA, 'Z'}, {'Z', 'Q', vkW}, {vkW, vkA, 'Z'}};
    struct Key {
        bool Held = false;
        uint16_t Started = 0;  // 0: held, but nothing started since the focus left
    };
    Key world[3];
    int layout = 0;
    quint64 now = 1000;
    TPressedKeys keys;
    auto fail = [&](int step, const char* what, int k, uint16_t got, uint16_t want) {
        std::ostringstream os;
        os << "seed " << seed << " step " << step << ": " << what << " of key " << places[k] << " gave " << got
           << ", expected " << want;
        return os.str();
    };
    for (int step = 0; step < steps; ++step) {
        now += 1 + rng() % 40;  // distinct events have distinct times
        const int k = static_cast<int>(rng() % 3);
        const quint32 sc = places[k];
        const uint16_t name = names[layout][k];
        Key& key = world[k];
        switch (rng() % 6) {
        case 0:  // a press or a release of the physical key
        case 1:
            if (!key.Held) {
                if (const uint16_t got = keys.Press(sc, name, false, now); got != name)
                    return fail(step, "press", k, got, name);
                key = {true, name};
            } else {
                const uint16_t want = key.Started ? key.Started : name;
                if (const uint16_t got = keys.Release(sc, name, now); got != want)
                    return fail(step, "release", k, got, want);
                key = {};
            }
            break;
        case 2:  // a repeat the toolkit recognised: only its press reaches the form
            if (key.Held) {
                const uint16_t want = key.Started ? key.Started : name;
                if (const uint16_t got = keys.Press(sc, name, true, now); got != want)
                    return fail(step, "flagged repeat", k, got, want);
                key.Started = want;
            }
            break;
        case 3:  // a repeat whose pair arrived split
            if (key.Held) {
                const uint16_t want = key.Started ? key.Started : name;
                if (const uint16_t got = keys.Release(sc, name, now); got != want)
                    return fail(step, "split repeat's release", k, got, want);
                if (const uint16_t got = keys.Press(sc, name, false, now); got != want)
                    return fail(step, "split repeat's press", k, got, want);
                key.Started = want;
            }
            break;
        case 4:
            layout = static_cast<int>(rng() % 3);
            break;
        case 5:
            if (rng() % 4 == 0) {  // the focus leaves: releases go elsewhere
                keys.Clear();
                for (Key& w : world)
                    w.Started = 0;
            }
            break;
        }
    }
    return "";
}

TEST(PressedKeys, EveryDownAndUpOfAHeldKeyNamesWhatItStartedInARandomWorld)
{
    for (uint32_t seed = 1; seed <= 300; ++seed)
        ASSERT_EQ(RunKeyboardWorld(seed, 400), "");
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
