// SPDX-License-Identifier: MIT
// The program's start state; see ProgramState.h.
#include "commands/ProgramState.h"

#include "commands/KeyTable.h"
#include "lighting/LightRig.h"
#include "navigation/Look.h"
#include "scene/Frame.h"
#include "scene/SceneState.h"

// Builds the start state in a fixed order: the reset first restores the records and then
// initialises them, and the lit variant toggles the lamps last.
void InitProgramState(const std::function<void(int x, int y)>& moveCursor)
{
    ModelOffset = kStartModelOffset;
    InitNavigation(moveCursor);
    InitLightRig();
}

void ResetProgramState()
{
    ResetNavigationRecords();
    ResetLightRig();
    ResetFrameRecords();
    ResetCommandState();
    InitProgramState([](int, int) {});
}

void EnterLitStartState()
{
    ResetProgramState();
    SetCreationGLState();
    // The reset left LightingOn at 0, so this one toggle gives the lamps strength 1.
    ToggleLamps();
}
