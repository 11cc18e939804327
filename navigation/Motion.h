// SPDX-License-Identifier: MIT
// Walking and climbing: held-key flags and step vectors, and the motion step
// the tick applies.
//
// StartWalking, StopWalking, StopAllWalking and ApplyMotion
// take NavLock themselves; the "Locked" functions expect the caller to hold it.
#pragma once

#include <cstdint>

#include "navigation/Navigation.h"

// The four ways of walking, in the order every per-walk loop runs them
// (the keys W, S, A and D).
enum class TWalk { Forward, Back, Left, Right };

// A walking key pressed: its held flag set, its step computed from the view.
void StartWalking(TWalk walk);
// A walking key released: its held flag cleared.
void StopWalking(TWalk walk);

// Every walk stops: the help is shown, or the window lost the focus and
// with it the keys' releases.
void StopAllWalking();

// The step of one walk from the camera as it stands.
TStepVector StepFor(TWalk walk, const TCamera& cam);

// Refresh the step vector of every held key (mouse look calls this).
void RecomputeStepsLocked();

// One tick's motion: W, S, A, D in order, each followed by its climb.
void ApplyMotion();

void FollowPitchForwardLocked();
void FollowPitchBackwardLocked();
