// SPDX-License-Identifier: MIT
// The program's records as window creation leaves them, in one place: the
// model offset, the camera and look state (InitNavigation), the light rig
// with its lamps dark (InitLightRig), the scene switches on and the command
// state. The window, the snapshot command, the tests and the benchmark all
// start from here.
#pragma once

#include <functional>

// Creation's state; moveCursor puts the pointer where the look model expects it.
void InitProgramState(const std::function<void(int x, int y)>& moveCursor);

// Every record back to the values of a new process before creation, then
// InitProgramState with no pointer to move: a fresh program for each test.
void ResetProgramState();

// A fresh program as the window shows it once active, for frames drawn
// without the window (the benchmarks): ResetProgramState, the GL state of
// creation on the current context, and the lamps lit as the first
// activation's E leaves them.
void EnterLitStartState();
