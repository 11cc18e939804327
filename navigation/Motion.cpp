// Walking and climbing; see Motion.h.
//
// Steps are single precision and the camera double precision, as the motion
// is counted in ticks: each tick applies one whole step whatever its timing.
#include "navigation/Motion.h"

#include "navigation/VirtualKeys.h"

namespace {

struct MovementKey {
    unsigned key;
    uint8_t TMotionState::*held;
    TStepVector TMotionState::*step;
};

// Order matters: every per-key loop runs W, S, A, D.
constexpr MovementKey kMovementKeys[] = {
    {vkW, &TMotionState::HeldW, &TMotionState::StepW},
    {vkS, &TMotionState::HeldS, &TMotionState::StepS},
    {vkA, &TMotionState::HeldA, &TMotionState::StepA},
    {vkD, &TMotionState::HeldD, &TMotionState::StepD},
};

const MovementKey* FindMovementKey(unsigned key)
{
    for (const MovementKey& k : kMovementKeys)
        if (k.key == key)
            return &k;
    return nullptr;
}

}  // namespace

TStepVector StepFor(unsigned Key, const TCamera& c)
{
    // S walks away from the look-at point; W, A and D share W's vector and
    // A and D apply it crosswise.
    const double sign = Key == vkS ? -1.0 : 1.0;
    return {static_cast<float>(sign * (c.EyeX - c.CenterX) / 10),
            static_cast<float>(sign * (c.EyeZ - c.CenterZ) / 10)};
}

bool MovementKeyDown(unsigned Key)
{
    const MovementKey* k = FindMovementKey(Key);
    if (!k)
        return false;
    std::lock_guard lock(NavLock);
    MotionState.*(k->held) = 1;
    MotionState.*(k->step) = StepFor(Key, Camera);
    return true;
}

bool MovementKeyUp(unsigned Key)
{
    const MovementKey* k = FindMovementKey(Key);
    if (!k)
        return false;
    std::lock_guard lock(NavLock);
    MotionState.*(k->held) = 0;
    return true;
}

void RecomputeStepsLocked()
{
    for (const MovementKey& k : kMovementKeys)
        if (MotionState.*(k.held) == 1)
            MotionState.*(k.step) = StepFor(k.key, Camera);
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
