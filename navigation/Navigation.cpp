// SPDX-License-Identifier: MIT
// Definitions of the navigation records and their lock; see Navigation.h.
#include "navigation/Navigation.h"

TCamera Camera;
TLookState LookState;
TMotionState MotionState;
std::mutex NavLock;

void ResetNavigationRecords()
{
    Camera = {};
    LookState = {0, 0, 0.0f, 0.0f};
    MotionState = {};
}
