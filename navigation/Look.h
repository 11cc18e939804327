// SPDX-License-Identifier: MIT
// The camera and mouse-look model: InitNavigation, the mouse-look rule and
// the look keys.
//
// Every function here takes NavLock itself for its whole run unless its name
// ends in "Locked", in which case the caller holds it.
#pragma once

#include <functional>

#include "navigation/Navigation.h"

inline constexpr double kLookRadius = 3.0;
inline constexpr double kMouseScale = 200.0;
inline constexpr double kVerticalBand = 5.0;

// Initial camera and look state; moveCursor puts the cursor at (320, 240) first.
void InitNavigation(const std::function<void(int x, int y)>& moveCursor);

// FormMouseMove's rule for a cursor position in client pixels: look update
// and step refresh. True when the view turned (horizontal movement), which is
// when the multiplier read-out changes. The caller requests the repaint and
// writes the read-outs.
bool MouseLook(int X, int Y);

// The look keys. 1 to 4: the look-at point 3 units from the eye along
// (dirX, dirZ), one of them 0 and the other +1 or -1.
void LookAlong(int dirX, int dirZ);
// R: CenterX and CenterY become 0, wherever the eye is.
void LookAtOriginLine();
// Up and Down arrows: UpX grows by delta and UpZ shrinks by it.
void TiltUp(double delta);

// One consistent copy of the camera, for the frame and the read-out.
TCamera CameraSnapshot();
// One consistent copy of the look state, for the multiplier read-out.
TLookState LookSnapshot();
