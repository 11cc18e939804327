// SPDX-License-Identifier: MIT
// The texts of the read-outs: the camera on the status bar, the look-circle
// multipliers on the first monitor button, the probe message and the frames
// per second on the fourth button. Every number goes through FloatText; the
// window puts the texts on its controls.
#pragma once

#include <string>

#include "navigation/Navigation.h"

// "EyeX = ... | EyeY = ... | ... | UpZ = ..."
std::string CameraReadout(const TCamera& cam);
// "mnojX1 = 1 | mnojZ1 = -1"
std::string MultiplierReadout(const TLookState& look);
// Each probe value on a line of its own, every line ended by CR LF.
std::string ProbeMessageText(const float (&values)[3]);
std::string FpsReadout(float framesPerSecond);
