// Walking and climbing: held-key flags and step vectors, and the motion step
// the tick applies.
//
// MovementKeyDown/Up and ApplyMotion take NavLock themselves; the "Locked"
// functions expect the caller to hold it.
#pragma once

#include <cstdint>

#include "navigation/Navigation.h"

// W, S, A, D by virtual-key code; false for any other key.
bool MovementKeyDown(unsigned Key);
bool MovementKeyUp(unsigned Key);

// The step of one movement key from the camera as it stands.
TStepVector StepFor(unsigned Key, const TCamera& cam);

// Refresh the step vector of every held key (mouse look calls this).
void RecomputeStepsLocked();

// One tick's motion: W, S, A, D in order, each followed by its climb.
void ApplyMotion();

void FollowPitchForwardLocked();
void FollowPitchBackwardLocked();
