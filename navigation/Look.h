// The camera and mouse-look model: InitNavigation, the mouse-look rule, the
// look keys and the two read-outs that mouse movement refreshes.
//
// Every function here takes NavLock itself for its whole run unless its name
// ends in "Locked", in which case the caller holds it.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "navigation/Navigation.h"

inline constexpr double kLookRadius = 3.0;
inline constexpr double kMouseScale = 200.0;
inline constexpr double kVerticalBand = 5.0;

// Initial camera and look state; moveCursor puts the cursor at (320, 240) first.
void InitNavigation(const std::function<void(int x, int y)>& moveCursor);

struct TLookReadouts {
    std::optional<std::string> Button1Caption;  // only after horizontal movement
    std::string StatusText;
};

// FormMouseMove's rule for a cursor position in client pixels: look update,
// step refresh and both read-outs. The caller requests the repaint.
TLookReadouts MouseLook(int X, int Y);

// "EyeX = ... | ... | UpZ = ..." for the status bar.
std::string CameraReadout(const TCamera& cam);
std::string MultiplierReadout(const TLookState& look);

// Keys 1-4, R, Up and Down arrow (by virtual-key code); false for other keys.
bool ApplyLookKey(unsigned Key);

// One consistent copy of the camera, for the frame.
TCamera CameraSnapshot();
