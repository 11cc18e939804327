// SPDX-License-Identifier: MIT
// What every key and menu item does: one table from key to stage to action,
// key-up, and the popup menu's items and handlers. The table's rows are
// kKeyTable in KeyTable.cpp, one row a key; the menu's are PopupMenuItems.
//
// The window layer implements TCommandHost (closing, the five monitor
// controls, modal messages, the GL smoothing switch, repaint requests) so the
// table itself runs, and is tested, without a toolkit.
#pragma once

#include <cstdint>
#include <span>
#include <string>

class TCommandHost {
public:
    virtual ~TCommandHost() = default;
    virtual void CloseMainWindow() = 0;
    // Monitor controls by index: 0 is SB1, 1 to 4 are Button1 to Button4.
    virtual bool MonitorVisible(int index) const = 0;
    virtual void SetMonitorVisible(int index, bool visible) = 0;
    virtual void ShowModalMessage(const std::string& text) = 0;  // returns when closed
    virtual void SetSmoothing(bool on) = 0;                      // polygon then line smoothing
    virtual void RequestRepaint() = 0;
};

inline constexpr int kMonitorCount = 5;

// Window-thread state of the commands.
extern float ProbeValues[3];  // what the probe message shows; nothing writes them after start
extern uint8_t SmoothingOff;  // 1 while smoothing is off (the GL default), 0 while on
void ResetCommandState();

// The stages of a key press, in the order they run. A key has one row, so
// the order only says where each effect stands among the others; the menu's
// shortcut keys are not dispatched by FormKeyDown but trigger their item.
enum class TKeyStage : uint8_t { Close, Sun, Main, Keypad, Menu };

struct TKeyCommand {
    uint16_t Key;  // virtual-key code
    TKeyStage Stage;
    void (*Press)(TCommandHost& host);  // key down; null for a menu shortcut
    void (*Release)();                  // key up; null when the release does nothing
    int MenuItem;                       // index into PopupMenuItems for a shortcut, else -1
};
extern const std::span<const TKeyCommand> KeyCommands;

void FormKeyDown(TCommandHost& host, uint16_t Key);
void FormKeyUp(uint16_t Key);

void Buildings1Click();
void Grass1Click();
void RoadOnOff1Click();
void KioskOnOff1Click();
void PolygonSmoothOnOff1Click(TCommandHost& host);
void Help1Click(TCommandHost& host);

extern const char* const HelpText;

// PopupMenu1's items, top to bottom; the window layer builds the menu from this.
struct TMenuItem {
    const char* Name;
    const char* Caption;
    bool Enabled;
    void (*Click)(TCommandHost& host);  // null for the disabled item
};
inline constexpr int kMenuItemCount = 7;
extern const TMenuItem PopupMenuItems[kMenuItemCount];

// Index of the enabled menu item whose shortcut is Key, or -1.
int MenuItemForShortcut(uint16_t Key);
// The shortcut key of a menu item, vkNone for none.
uint16_t ShortcutOfMenuItem(int item);
