// SPDX-License-Identifier: MIT
// The key table and the popup menu; see KeyTable.h.
#include "commands/KeyTable.h"

#include "commands/Readouts.h"
#include "commands/VirtualKeys.h"
#include "lighting/LightRig.h"
#include "navigation/Look.h"
#include "navigation/Motion.h"
#include "scene/Frame.h"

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
    for (int i = 0; i < kMonitorCount; ++i)
        host.SetMonitorVisible(i, !host.MonitorVisible(i));
}

void ShowProbeMessage(TCommandHost& host)
{
    host.ShowModalMessage(ProbeMessageText(ProbeValues));
}

// Adapters from the table's one signature to the operations of the lower layers.
template <void (*F)()> void Do(TCommandHost&)
{
    F();
}
template <int X, int Z> void Look(TCommandHost&)
{
    LookAlong(X, Z);
}
template <TWalk W> void Start(TCommandHost&)
{
    StartWalking(W);
}
template <TWalk W> void Stop()
{
    StopWalking(W);
}
template <TAxis A, int QuarterSteps> void Lamp0(TCommandHost&)
{
    MoveLamp0(A, QuarterSteps * 0.25f);
}

constexpr TKeyStage kClose = TKeyStage::Close, kSun = TKeyStage::Sun, kMain = TKeyStage::Main,
                    kKeypad = TKeyStage::Keypad, kMenu = TKeyStage::Menu;

}  // namespace

constexpr TKeyCommand kKeyTable[] = {
    // Escape closes the window; the later stages still see the key, and of
    // them only the repaint request does anything.
    {vkEscape, kClose, [](TCommandHost& h) { h.CloseMainWindow(); }, nullptr, -1},
    {vkKey9, kSun, Do<DimSun>, nullptr, -1},
    {vkKey0, kSun, Do<BrightenSun>, nullptr, -1},
    {vkBack, kMain, HideMonitors, nullptr, -1},
    {vkLeft, kMain, [](TCommandHost&) { ShiftLamp0W(-0.3L); }, nullptr, -1},
    {vkUp, kMain, [](TCommandHost&) { TiltUp(+0.1); }, nullptr, -1},
    {vkRight, kMain, [](TCommandHost&) { ShiftLamp0W(+0.3L); }, nullptr, -1},
    {vkDown, kMain, [](TCommandHost&) { TiltUp(-0.1); }, nullptr, -1},
    {vkKey1, kMain, Look<0, -1>, nullptr, -1},
    {vkKey2, kMain, Look<+1, 0>, nullptr, -1},
    {vkKey3, kMain, Look<0, +1>, nullptr, -1},
    {vkKey4, kMain, Look<-1, 0>, nullptr, -1},
    {vkKey5, kMain, ShowProbeMessage, nullptr, -1},
    {vkKey6, kMain, ShowProbeMessage, nullptr, -1},
    {vkKey7, kMain, ShowProbeMessage, nullptr, -1},
    {vkKey8, kMain, ShowProbeMessage, nullptr, -1},
    {vkA, kMain, Start<TWalk::Left>, Stop<TWalk::Left>, -1},
    {vkD, kMain, Start<TWalk::Right>, Stop<TWalk::Right>, -1},
    {vkE, kMain, Do<ToggleLamps>, nullptr, -1},
    {vkH, kMain, FlipMonitors, nullptr, -1},
    {vkR, kMain, Do<LookAtOriginLine>, nullptr, -1},
    {vkS, kMain, Start<TWalk::Back>, Stop<TWalk::Back>, -1},
    {vkW, kMain, Start<TWalk::Forward>, Stop<TWalk::Forward>, -1},
    // Light 0 from the keypad's digits (Num Lock on).
    {vkNumpad4, kKeypad, Lamp0<TAxis::X, -1>, nullptr, -1},
    {vkNumpad6, kKeypad, Lamp0<TAxis::X, +1>, nullptr, -1},
    {vkNumpad7, kKeypad, Lamp0<TAxis::Y, -1>, nullptr, -1},
    {vkNumpad9, kKeypad, Lamp0<TAxis::Y, +1>, nullptr, -1},
    {vkNumpad8, kKeypad, Lamp0<TAxis::Z, -1>, nullptr, -1},
    {vkNumpad5, kKeypad, Lamp0<TAxis::Z, +1>, nullptr, -1},
    // The menu's shortcuts, by item index.
    {vkF2, kMenu, nullptr, nullptr, 0},
    {vkF3, kMenu, nullptr, nullptr, 1},
    {vkF4, kMenu, nullptr, nullptr, 2},
    {vkF5, kMenu, nullptr, nullptr, 3},
    {vkF6, kMenu, nullptr, nullptr, 4},
    {vkF1, kMenu, nullptr, nullptr, 5},
};
const std::span<const TKeyCommand> KeyCommands{kKeyTable};

void FormKeyDown(TCommandHost& host, uint16_t Key)
{
    // A key has one row, so its stage needs no ordering here; the menu's
    // shortcut rows have no press of their own.
    for (const TKeyCommand& c : KeyCommands)
        if (c.Key == Key && c.Press)
            c.Press(host);
    host.RequestRepaint();  // whatever the key
}

void FormKeyUp(uint16_t Key)
{
    for (const TKeyCommand& c : KeyCommands)
        if (c.Key == Key && c.Release)
            c.Release();
}

void Buildings1Click()
{
    SceneToggles.ShowBuildings ^= 1;
}
void Grass1Click()
{
    SceneToggles.ShowGrass ^= 1;
}
void RoadOnOff1Click()
{
    SceneToggles.ShowRoad ^= 1;
}
void KioskOnOff1Click()
{
    SceneToggles.ShowKiosk ^= 1;
}

void PolygonSmoothOnOff1Click(TCommandHost& host)
{
    SmoothingOff ^= 1;
    host.SetSmoothing(SmoothingOff == 0);
}

const char* const HelpText = "WASD - move\r\n"
                             "E - lighting on/off\r\n"
                             "H - Show/Hide StatusBar and Monitors (not Recomended)\r\n"
                             "Mouse right button click for show PopUp menu";

void Help1Click(TCommandHost& host)
{
    // Walking stops while the help is up. It does not resume by itself when
    // the box closes: a key released meanwhile sent its release to the box,
    // and a key still held resumes with its own repeated presses.
    StopAllWalking();
    host.ShowModalMessage(HelpText);
}

const TMenuItem PopupMenuItems[kMenuItemCount] = {
    {"Buildings1", "Buildings On/Off", true, Do<Buildings1Click>},
    {"Grass1", "Grass On/Off", true, Do<Grass1Click>},
    {"RoadOnOff1", "Road On/Off", true, Do<RoadOnOff1Click>},
    {"KioskOnOff1", "Kiosk On/Off", true, Do<KioskOnOff1Click>},
    {"PolygonSmoothOnOff1", "Polygon and Line Smooth On/Off", true, PolygonSmoothOnOff1Click},
    {"Help1", "Help", true, Help1Click},
    {"PleaseMovewithbuttons1", "PLEASE MOVE WITH BUTTONS", false, nullptr},
};

int MenuItemForShortcut(uint16_t Key)
{
    if (Key == vkNone)
        return -1;
    for (const TKeyCommand& c : KeyCommands)
        if (c.Key == Key && c.Stage == kMenu && PopupMenuItems[c.MenuItem].Enabled)
            return c.MenuItem;
    return -1;
}

uint16_t ShortcutOfMenuItem(int item)
{
    for (const TKeyCommand& c : KeyCommands)
        if (c.Stage == kMenu && c.MenuItem == item)
            return c.Key;
    return vkNone;
}
