// SPDX-License-Identifier: MIT
// The key table and the popup menu's handlers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "commands/KeyTable.h"
#include "commands/ProgramState.h"
#include "commands/VirtualKeys.h"
#include "lighting/LightRig.h"
#include "navigation/Look.h"
#include "navigation/Motion.h"
#include "scene/Frame.h"

namespace {

// Stands in for the window behind the commands: it counts or lists each request so that a test can
// check what was asked for and in what order. Only monitor visibility is also read back by the
// commands, through MonitorVisible.
class RecordingHost : public TCommandHost {
public:
    void CloseMainWindow() override { ++closes; }
    bool MonitorVisible(int i) const override { return visible[i]; }
    void SetMonitorVisible(int i, bool v) override
    {
        visible[i] = v;
        visibilityOrder.push_back(i);
    }
    void ShowModalMessage(const std::string& text) override
    {
        // The text is stored before the callback runs, and the callback runs before this returns.
        // That imitates a modal box, during which timer ticks go on while the key or menu handler
        // is still waiting.
        messages.push_back(text);
        if (duringMessage)
            duringMessage();
    }
    void SetSmoothing(bool on) override { smoothing.push_back(on); }
    void RequestRepaint() override { ++repaints; }

    int closes = 0, repaints = 0;
    bool visible[kMonitorCount] = {};
    std::vector<int> visibilityOrder;
    std::vector<std::string> messages;
    std::vector<bool> smoothing;
    std::function<void()> duringMessage;
};

// The commands work on global state (Camera, LightRig, MotionState, SceneToggles), which would
// carry over from one test to the next without the reset. The host needs none, as each test gets a
// new fixture object.
class KeyTableTest : public ::testing::Test {
protected:
    void SetUp() override { ResetProgramState(); }
    RecordingHost host;
};

// Each key's one visible effect, and that every key requests a repaint.
TEST_F(KeyTableTest, EachKeyHasItsEffectAndRepaints)
{
    struct Case {
        const char* name;
        uint16_t key;
        std::function<bool()> effect;
    };
    // The expected values follow from the state after a reset: the eye at x 0.1 and z 1 with the
    // centre put 3 units away, so key 1 gives z -2 and key 2 gives x 3.1; the sun at 32, halved or
    // doubled; lamp 0 at (2, 8, 0) with w 1. Steps of 0.25 are exact in binary and compared with
    // ==, while steps of 0.3 and 0.1 need a tolerance.
    const Case cases[] = {
        {"Escape closes", vkEscape, [&] { return host.closes == 1; }},
        {"9 dims the sun", vkKey9, [] { return LightRig.SunIntensity == 16.0f; }},
        {"0 brightens the sun", vkKey0, [] { return LightRig.SunIntensity == 64.0f; }},
        {"Left lowers w", vkLeft, [] { return std::abs(LightRig.LightPos[0][3] - 0.7f) < 1e-6f; }},
        {"Right raises w", vkRight, [] { return std::abs(LightRig.LightPos[0][3] - 1.3f) < 1e-6f; }},
        {"Up tilts", vkUp, [] { return std::abs(Camera.UpX - 0.1) < 1e-12; }},
        {"Down tilts", vkDown, [] { return std::abs(Camera.UpX + 0.1) < 1e-12; }},
        {"1 looks -Z", vkKey1, [] { return Camera.CenterZ == -2.0 && Camera.CenterX == 0.1; }},
        {"2 looks +X", vkKey2, [] { return Camera.CenterX == 3.1 && Camera.CenterZ == 1.0; }},
        {"3 looks +Z", vkKey3, [] { return Camera.CenterZ == 4.0 && Camera.CenterX == 0.1; }},
        {"4 looks -X", vkKey4, [] { return Camera.CenterX == -2.9 && Camera.CenterZ == 1.0; }},
        {"E toggles lamps", vkE, [] { return LightRig.LightingOn == 1; }},
        {"R resets centre", vkR, [] { return Camera.CenterX == 0 && Camera.CenterY == 0; }},
        {"W holds", vkW, [] { return MotionState.HeldW == 1 && MotionState.StepW.Z == 0.3f; }},
        {"S holds", vkS, [] { return MotionState.HeldS == 1; }},
        {"A holds", vkA, [] { return MotionState.HeldA == 1; }},
        {"D holds", vkD, [] { return MotionState.HeldD == 1; }},
        {"keypad 4", vkNumpad4, [] { return LightRig.LightPos[0][0] == 1.75f; }},
        {"keypad 6", vkNumpad6, [] { return LightRig.LightPos[0][0] == 2.25f; }},
        {"keypad 7", vkNumpad7, [] { return LightRig.LightPos[0][1] == 7.75f; }},
        {"keypad 9", vkNumpad9, [] { return LightRig.LightPos[0][1] == 8.25f; }},
        {"keypad 8", vkNumpad8, [] { return LightRig.LightPos[0][2] == -0.25f; }},
        {"keypad 5", vkNumpad5, [] { return LightRig.LightPos[0][2] == 0.25f; }},
        {"H shows monitors", vkH, [&] { return host.visible[0] && host.visible[4]; }},
    };
    for (const Case& c : cases) {
        // Each row starts afresh, or effects would add up: 9 and then 0 would leave the sun at 32,
        // not the 64 its row expects.
        SetUp();
        // Assigned in place, not replaced by another object, because the effects above hold a
        // reference to this host.
        host = RecordingHost{};
        FormKeyDown(host, c.key);
        EXPECT_TRUE(c.effect()) << c.name;
        EXPECT_EQ(host.repaints, 1) << c.name;
        EXPECT_TRUE(host.messages.empty()) << c.name;
    }
}

TEST_F(KeyTableTest, KeysOutsideTheTableOnlyRepaint)
{
    const TCamera camera = Camera;
    const TLightRig rig = LightRig;
    for (uint16_t key : {uint16_t(vkQ), uint16_t(vkF7), uint16_t(vkNone), uint16_t(vkNumpad0)}) {
        FormKeyDown(host, key);
        // Comparing the whole struct also compares any padding, so a member that brings padding
        // into TCamera would call for the member by member form used for the rig.
        EXPECT_EQ(std::memcmp(&Camera, &camera, sizeof camera), 0) << key;
        // Member by member, bit for bit: the rig has padding after LightingOn.
        EXPECT_EQ(std::memcmp(LightRig.Lights, rig.Lights, sizeof rig.Lights), 0) << key;
        EXPECT_EQ(std::memcmp(LightRig.LightPos, rig.LightPos, sizeof rig.LightPos), 0) << key;
        EXPECT_EQ(LightRig.LightingOn, rig.LightingOn) << key;
        EXPECT_EQ(std::memcmp(&LightRig.SunIntensity, &rig.SunIntensity, sizeof rig.SunIntensity), 0) << key;
    }
    // The host is not renewed inside the loop, so this is one repaint for each of the four keys,
    // vkNone among them.
    EXPECT_EQ(host.repaints, 4);
    EXPECT_EQ(host.closes, 0);
    EXPECT_EQ(MotionState.HeldW + MotionState.HeldS + MotionState.HeldA + MotionState.HeldD, 0);
}

TEST_F(KeyTableTest, MonitorsShowAndHideTogetherInOrder)
{
    FormKeyDown(host, vkH);
    // Each monitor is set exactly once, in ascending order.
    EXPECT_EQ(host.visibilityOrder, (std::vector<int>{0, 1, 2, 3, 4}));
    for (bool v : host.visible)
        EXPECT_TRUE(v);
    FormKeyDown(host, vkH);
    for (bool v : host.visible)
        EXPECT_FALSE(v);
    // Backspace hides whatever the state, H flips each on its own.
    host.visible[2] = true;
    // With only monitor 2 showing, H hides that one and shows the other four: it inverts each
    // state and does not bring them into line.
    FormKeyDown(host, vkH);
    EXPECT_FALSE(host.visible[2]);
    EXPECT_TRUE(host.visible[0]);
    FormKeyDown(host, vkBack);
    for (bool v : host.visible)
        EXPECT_FALSE(v);
    // A second Backspace finds everything hidden already and must not bring anything back.
    FormKeyDown(host, vkBack);
    for (bool v : host.visible)
        EXPECT_FALSE(v);
}

TEST_F(KeyTableTest, ProbeKeysShowThreeZeros)
{
    for (uint16_t key : {vkKey5, vkKey6, vkKey7, vkKey8})
        FormKeyDown(host, key);
    ASSERT_EQ(host.messages.size(), 4u);
    for (const std::string& m : host.messages)
        EXPECT_EQ(m, "0\r\n0\r\n0\r\n");
}

TEST_F(KeyTableTest, ProbeMessageLeavesWalkingOn)
{
    FormKeyDown(host, vkW);
    // W steps 0.3 along -Z, so one tick during the box takes the eye from z 1 to 0.7. A probe key
    // that cleared the held flags, as the help item does, would leave it at 1.
    host.duringMessage = [] { ApplyMotion(); };  // a tick while the box is up
    FormKeyDown(host, vkKey5);
    EXPECT_NEAR(Camera.EyeZ, 0.7, 1e-6);
}

TEST_F(KeyTableTest, EscapeHasNoOtherEffect)
{
    FormKeyDown(host, vkEscape);
    EXPECT_EQ(host.closes, 1);
    EXPECT_EQ(host.repaints, 1);
    EXPECT_EQ(LightRig.LightingOn, 0);
    EXPECT_TRUE(host.visibilityOrder.empty());
}

TEST_F(KeyTableTest, KeyUpClearsOnlyItsOwnFlag)
{
    for (uint16_t key : {vkW, vkS, vkA, vkD})
        FormKeyDown(host, key);
    FormKeyUp(vkS);
    // E has no held flag, so its release must change nothing.
    FormKeyUp(vkE);
    EXPECT_EQ(MotionState.HeldW, 1);
    EXPECT_EQ(MotionState.HeldS, 0);
    EXPECT_EQ(MotionState.HeldA, 1);
    EXPECT_EQ(MotionState.HeldD, 1);
}

TEST_F(KeyTableTest, SceneMenuItemsFlipTheirFlag)
{
    struct Case {
        uint16_t shortcut;
        uint8_t TSceneToggles::*flag;
    };
    const Case cases[] = {{vkF2, &TSceneToggles::ShowBuildings},
                          {vkF3, &TSceneToggles::ShowGrass},
                          {vkF4, &TSceneToggles::ShowRoad},
                          {vkF5, &TSceneToggles::ShowKiosk}};
    for (const Case& c : cases) {
        const int index = MenuItemForShortcut(c.shortcut);
        // A shortcut without an item gives -1, which must stop the test before it is used as an
        // index.
        ASSERT_GE(index, 0);
        const TMenuItem* item = &PopupMenuItems[index];
        item->Click(host);
        // The flags start at 1, so the first click hides the part and the second shows it again.
        EXPECT_EQ(SceneToggles.*c.flag, 0) << item->Name;
        item->Click(host);
        EXPECT_EQ(SceneToggles.*c.flag, 1) << item->Name;
    }
    EXPECT_EQ(host.repaints, 0) << "menu items leave the repaint to the tick";
}

TEST_F(KeyTableTest, SmoothingSwitchesOnThenOff)
{
    const int index = MenuItemForShortcut(vkF6);
    ASSERT_GE(index, 0);
    const TMenuItem* item = &PopupMenuItems[index];
    item->Click(host);
    // The flag has the opposite sense to the host call: 0 goes with SetSmoothing(true). Smoothing
    // is off after a reset, so the first click turns it on.
    EXPECT_EQ(SmoothingOff, 0);
    item->Click(host);
    EXPECT_EQ(SmoothingOff, 1);
    EXPECT_EQ(host.smoothing, (std::vector<bool>{true, false}));
}

TEST_F(KeyTableTest, HelpStopsHeldKeysAndTheyStayStopped)
{
    FormKeyDown(host, vkW);
    FormKeyDown(host, vkD);
    // The 9s are a value no flag takes, so the checks for 0 below also prove that the callback ran
    // while the box was up.
    uint8_t heldDuring[4] = {9, 9, 9, 9};
    host.duringMessage = [&] {
        heldDuring[0] = MotionState.HeldW;
        heldDuring[1] = MotionState.HeldS;
        heldDuring[3] = MotionState.HeldD;
        const TCamera before = Camera;
        ApplyMotion();  // ticks go on, nothing moves
        EXPECT_EQ(Camera.EyeX, before.EyeX);
    };
    const int helpIndex = MenuItemForShortcut(vkF1);
    ASSERT_GE(helpIndex, 0);
    const TMenuItem* help = &PopupMenuItems[helpIndex];
    // The help item must clear the held flags before it shows the box; clearing them afterwards
    // would let the tick inside the callback still walk.
    help->Click(host);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], "WASD - move\r\nE - lighting on/off\r\n"
                                "H - Show/Hide StatusBar and Monitors (not Recomended)\r\n"
                                "Mouse right button click for show PopUp menu");
    EXPECT_EQ(heldDuring[0], 0);
    EXPECT_EQ(heldDuring[3], 0);
    // The keys' releases went to the box: only a new press walks again.
    EXPECT_EQ(MotionState.HeldW, 0);
    EXPECT_EQ(MotionState.HeldS, 0);
    EXPECT_EQ(MotionState.HeldD, 0);
    FormKeyDown(host, vkW);
    EXPECT_EQ(MotionState.HeldW, 1);
}

TEST(PopupMenu, EachEnabledItemAnswersToItsOneShortcut)
{
    for (int i = 0; i < kMenuItemCount; ++i) {
        const uint16_t key = ShortcutOfMenuItem(i);
        if (!PopupMenuItems[i].Enabled) {
            EXPECT_EQ(key, vkNone) << "the disabled item cannot be chosen, not even by a key";
            EXPECT_EQ(PopupMenuItems[i].Click, nullptr);
            continue;
        }
        EXPECT_GE(key, vkF1) << PopupMenuItems[i].Name;
        EXPECT_LE(key, vkF6) << PopupMenuItems[i].Name;
        // Looking the key up must lead back to the same item. Two enabled items sharing a key
        // would fail here, since the lookup can return only one of them.
        EXPECT_EQ(MenuItemForShortcut(key), i) << PopupMenuItems[i].Name;
        EXPECT_NE(PopupMenuItems[i].Click, nullptr) << PopupMenuItems[i].Name;
    }
    EXPECT_EQ(MenuItemForShortcut(vkF7), -1);
    // The disabled item carries vkNone as its shortcut, yet a lookup of vkNone must not find it:
    // its Click is null and calling it would crash.
    EXPECT_EQ(MenuItemForShortcut(vkNone), -1);
}

// Compares each pair of rows once, so a key entered twice is reported with both row numbers.
TEST(KeyCommands, EveryKeyHasOneRow)
{
    for (size_t i = 0; i < KeyCommands.size(); ++i)
        for (size_t j = i + 1; j < KeyCommands.size(); ++j)
            EXPECT_NE(KeyCommands[i].Key, KeyCommands[j].Key) << "rows " << i << " and " << j;
}

}  // namespace
