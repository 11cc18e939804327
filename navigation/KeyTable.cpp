// The key table and the popup menu; see KeyTable.h.
#include "navigation/KeyTable.h"

#include "app/core/FloatText.h"
#include "lighting/LightRig.h"
#include "navigation/Look.h"
#include "navigation/Motion.h"
#include "navigation/Navigation.h"
#include "navigation/VirtualKeys.h"
#include "scene/Frame.h"

// Routes key presses and menu clicks to the lights, the camera, the scene switches and the host's
// controls. A press passes through a series of separate key tests and ends in a repaint request,
// while a release goes to the movement code alone. Menu shortcuts take another path:
// MenuItemForShortcut finds the row in PopupMenuItems, whose Click does the work.
float ProbeValues[3] = {0.0f, 0.0f, 0.0f};
uint8_t SmoothingOff = 1;  // the GL default: smoothing off

void ResetCommandState()
{
    ProbeValues[0] = ProbeValues[1] = ProbeValues[2] = 0.0f;
    SmoothingOff = 1;
}

namespace {

void HideMonitors(TCommandHost& host)
{
    for (int i = 0; i < kMonitorCount; ++i)
        host.SetMonitorVisible(i, false);
}

void FlipMonitors(TCommandHost& host)
{
    // Each monitor flips from its own state, so a mixed set stays mixed: if just monitor 0 is
    // hidden, afterwards just monitor 0 is visible.
    for (int i = 0; i < kMonitorCount; ++i)
        host.SetMonitorVisible(i, !host.MonitorVisible(i));
}

// The light-0 keys of the numeric keypad, tested one after the other.
struct KeypadMove {
    uint16_t key;
    TAxis axis;
    float delta;
};
constexpr KeypadMove kKeypadMoves[] = {
    {vkNumpad4, TAxis::X, -0.25f}, {vkNumpad6, TAxis::X, +0.25f},
    {vkNumpad7, TAxis::Y, -0.25f}, {vkNumpad9, TAxis::Y, +0.25f},
    {vkNumpad8, TAxis::Z, -0.25f}, {vkNumpad5, TAxis::Z, +0.25f},
};

// The single-choice stage of the table.
void DispatchMainStage(TCommandHost& host, uint16_t Key)
{
    switch (Key) {
    case vkBack: HideMonitors(host); return;
    case vkLeft: ShiftLamp0W(-0.3L); return;
    case vkRight: ShiftLamp0W(+0.3L); return;
    case vkKey5: case vkKey6: case vkKey7: case vkKey8:
        host.ShowModalMessage(ProbeMessageText());
        return;
    case vkE: ToggleLamps(); return;
    case vkH: FlipMonitors(host); return;
    default:
        // Look keys have first claim: when ApplyLookKey returns true, the key never reaches
        // MovementKeyDown.
        if (!ApplyLookKey(Key))
            MovementKeyDown(Key);
        return;
    }
}

}  // namespace

// No test ends the press early, and a return inside DispatchMainStage leaves that stage alone.
// Numpad 4, for example, first falls to the main stage's default branch and then matches its
// kKeypadMoves row, which moves light 0 by -0.25 on X.
void FormKeyDown(TCommandHost& host, uint16_t Key)
{
    // Escape closes the window; the remaining stages still see the key, and
    // of them only the repaint request does anything.
    if (Key == vkEscape)
        host.CloseMainWindow();
    if (Key == vkKey9)
        DimSun();
    if (Key == vkKey0)
        BrightenSun();
    DispatchMainStage(host, Key);
    for (const KeypadMove& m : kKeypadMoves)
        if (Key == m.key)
            MoveLamp0(m.axis, m.delta);
    host.RequestRepaint();
}

void FormKeyUp(uint16_t Key)
{
    MovementKeyUp(Key);
}

void Buildings1Click() { SceneToggles.ShowBuildings ^= 1; }
void Grass1Click() { SceneToggles.ShowGrass ^= 1; }
void RoadOnOff1Click() { SceneToggles.ShowRoad ^= 1; }
void KioskOnOff1Click() { SceneToggles.ShowKiosk ^= 1; }

void PolygonSmoothOnOff1Click(TCommandHost& host)
{
    // The flag is inverted: from the initial 1 the first click makes it 0, and the host is then
    // told true.
    SmoothingOff ^= 1;
    host.SetSmoothing(SmoothingOff == 0);
}

const char* const HelpText =
    "WASD - move\r\n"
    "E - lighting on/off\r\n"
    "H - Show/Hide StatusBar and Monitors (not Recomended)\r\n"
    "Mouse right button click for show PopUp menu";

void Help1Click(TCommandHost& host)
{
    // Walking stops while the help is up and resumes afterwards; the lock is
    // not held while the modal message waits.
    uint8_t TMotionState::* const flags[] = {&TMotionState::HeldW, &TMotionState::HeldS,
                                             &TMotionState::HeldA, &TMotionState::HeldD};
    bool wasSet[4] = {};
    {
        // Testing and clearing share one hold of the lock, so no other holder of NavLock sees the
        // four flags half cleared.
        std::lock_guard lock(NavLock);
        for (int i = 0; i < 4; ++i)
            if (MotionState.*flags[i] != 0) {
                MotionState.*flags[i] = 0;
                wasSet[i] = true;
            }
    }
    host.ShowModalMessage(HelpText);
    std::lock_guard lock(NavLock);
    for (int i = 0; i < 4; ++i)
        if (wasSet[i])
            MotionState.*flags[i] = 1;
}

std::string ProbeMessageText()
{
    std::string text;
    for (float v : ProbeValues)
        text += FloatText(v) + "\r\n";
    return text;
}

namespace {
// Gives the handlers without parameters the signature that Click needs; F is fixed at compile
// time, so a plain function pointer is enough.
template <void (*F)()>
void Plain(TCommandHost&) { F(); }
}  // namespace

// A row's position is the index MenuItemForShortcut returns, so moving a row changes that result.
// The disabled row has a null Click, which must not be called.
const TMenuItem PopupMenuItems[kMenuItemCount] = {
    {"Buildings1", "Buildings On/Off", vkF2, true, Plain<Buildings1Click>},
    {"Grass1", "Grass On/Off", vkF3, true, Plain<Grass1Click>},
    {"RoadOnOff1", "Road On/Off", vkF4, true, Plain<RoadOnOff1Click>},
    {"KioskOnOff1", "Kiosk On/Off", vkF5, true, Plain<KioskOnOff1Click>},
    {"PolygonSmoothOnOff1", "Polygon and Line Smooth On/Off", vkF6, true, PolygonSmoothOnOff1Click},
    {"Help1", "Help", vkF1, true, Help1Click},
    {"PleaseMovewithbuttons1", "PLEASE MOVE WITH BUTTONS", vkNone, false, nullptr},
};

int MenuItemForShortcut(uint16_t Key)
{
    // vkNone marks a row without a shortcut, so it must not be looked up as a key.
    if (Key == vkNone)
        return -1;
    // vkF4 stops at row 2 and vkF1 at row 5; a disabled row is passed over even when its key
    // matches.
    for (int i = 0; i < kMenuItemCount; ++i)
        if (PopupMenuItems[i].Shortcut == Key && PopupMenuItems[i].Enabled)
            return i;
    return -1;
}
