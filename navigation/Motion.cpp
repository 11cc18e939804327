// SPDX-License-Identifier: MIT
// Walking and climbing; see Motion.h.
//
// Steps are single precision and the camera double precision, as the motion
// is counted in ticks: each tick applies one whole step whatever its timing.
#include "navigation/Motion.h"

#include <mutex>

namespace {

struct TWalkFields {
    uint8_t TMotionState::*held;
    TStepVector TMotionState::*step;
};

// Indexed by TWalk: W, S, A, D.
constexpr TWalkFields kWalks[] = {
    {&TMotionState::HeldW, &TMotionState::StepW},
    {&TMotionState::HeldS, &TMotionState::StepS},
    {&TMotionState::HeldA, &TMotionState::StepA},
    {&TMotionState::HeldD, &TMotionState::StepD},
};
constexpr TWalk kWalkOrder[] = {TWalk::Forward, TWalk::Back, TWalk::Left, TWalk::Right};

const TWalkFields& FieldsOf(TWalk walk)
{
    return kWalks[static_cast<int>(walk)];
}

}  // namespace

TStepVector StepFor(TWalk walk, const TCamera& c)
{
    // Back walks away from the look-at point; forward, left and right share
    // the forward vector, and left and right apply it crosswise.
    const double sign = walk == TWalk::Back ? -1.0 : 1.0;
    return {static_cast<float>(sign * (c.EyeX - c.CenterX) / 10), static_cast<float>(sign * (c.EyeZ - c.CenterZ) / 10)};
}

void StartWalking(TWalk walk)
{
    std::lock_guard lock(NavLock);
    MotionState.*(FieldsOf(walk).held) = 1;
    MotionState.*(FieldsOf(walk).step) = StepFor(walk, Camera);
}

void StopWalking(TWalk walk)
{
    std::lock_guard lock(NavLock);
    MotionState.*(FieldsOf(walk).held) = 0;
}

void StopAllWalking()
{
    std::lock_guard lock(NavLock);
    for (TWalk walk : kWalkOrder)
        MotionState.*(FieldsOf(walk).held) = 0;
}

void RecomputeStepsLocked()
{
    for (TWalk walk : kWalkOrder)
        if (MotionState.*(FieldsOf(walk).held) == 1)
            MotionState.*(FieldsOf(walk).step) = StepFor(walk, Camera);
}

namespace {

// The same horizontal change to the eye and the look-at point, so the view
// direction never changes while walking.
void MoveLocked(double changeX, double changeZ)
{
    Camera.EyeZ = Camera.EyeZ + changeZ;
    Camera.EyeX = Camera.EyeX + changeX;
    Camera.CenterZ = Camera.CenterZ + changeZ;
    Camera.CenterX = Camera.CenterX + changeX;
}

}  // namespace

void ApplyMotion()
{
    std::lock_guard lock(NavLock);
    const TMotionState& m = MotionState;
    if (m.HeldW == 1) {
        MoveLocked(-static_cast<double>(m.StepW.X), -static_cast<double>(m.StepW.Z));
        FollowPitchForwardLocked();
    }
    if (m.HeldS == 1) {
        MoveLocked(-static_cast<double>(m.StepS.X), -static_cast<double>(m.StepS.Z));
        FollowPitchBackwardLocked();
    }
    if (m.HeldA == 1)
        MoveLocked(-static_cast<double>(m.StepA.Z), static_cast<double>(m.StepA.X));
    if (m.HeldD == 1)
        MoveLocked(static_cast<double>(m.StepD.Z), -static_cast<double>(m.StepD.X));
}

namespace {

float ClimbStepLocked()
{
    return static_cast<float>((Camera.CenterY - Camera.EyeY) / 10);
}

}  // namespace

void FollowPitchForwardLocked()
{
    if (Camera.CenterY == Camera.EyeY)
        return;
    const double t = ClimbStepLocked();
    Camera.EyeY = Camera.EyeY + t;
    Camera.CenterY = Camera.CenterY + t;
}

void FollowPitchBackwardLocked()
{
    if (Camera.CenterY == Camera.EyeY)
        return;
    const double t = ClimbStepLocked();
    Camera.EyeY = Camera.EyeY - t;
    Camera.CenterY = Camera.CenterY - t;
}
