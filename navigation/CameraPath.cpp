// SPDX-License-Identifier: MIT
// The camera path; see CameraPath.h.
//
// Mouse look is driven as the window drives it: InitNavigation leaves the
// look reference at (320, 240), and a mouse event dy pixels below it lowers
// the look-at point by dy / kMouseScale (raises it for dy < 0). Walking is
// the tick's motion step with W held, one call per tick.
#include "navigation/CameraPath.h"

#include "navigation/Look.h"
#include "navigation/Motion.h"

namespace {

void Start()
{
    InitNavigation([](int, int) {});
}

// One mouse event dy pixels below the look reference, which then moves there.
void TiltBy(int dy)
{
    MouseLook(320, static_cast<int>(LookState.LastMouseY) + dy);
}

void Walk(int ticks)
{
    StartWalking(TWalk::Forward);
    for (int i = 0; i < ticks; ++i)
        ApplyMotion();
    StopWalking(TWalk::Forward);
}

TCamera Here()
{
    return CameraSnapshot();
}

}  // namespace

std::vector<TPathView> CameraPath()
{
    const TCamera savedCamera = Camera;
    const TLookState savedLook = LookState;
    const TMotionState savedMotion = MotionState;

    std::vector<TPathView> path;
    Start();
    path.push_back({"start", Here()});
    // The look keys 1 to 4.
    const struct {
        const char* name;
        int dirX, dirZ;
    } lookKeys[] = {{"key 1 (toward -Z)", 0, -1},
                    {"key 2 (toward +X)", +1, 0},
                    {"key 3 (toward +Z)", 0, +1},
                    {"key 4 (toward -X)", -1, 0}};
    for (const auto& k : lookKeys) {
        Start();
        LookAlong(k.dirX, k.dirZ);
        path.push_back({k.name, Here()});
    }

    // The start view looks slightly up, so walking also climbs a little.
    Start();
    Walk(20);
    path.push_back({"20 steps forward", Here()});

    // Level the view (its look-at point one unit above the eye at the start),
    // walk down the road along Z to its far end, turn and look back.
    Start();
    TiltBy(200);
    LookAlong(0, +1);  // key 3
    Walk(350);
    LookAlong(0, -1);  // key 1
    path.push_back({"far end of the road, looking back", Here()});

    // Look up steeply and walk: each step climbs with the pitch; then look
    // down onto the junction.
    Start();
    TiltBy(-400);
    Walk(100);
    TiltBy(1600);
    path.push_back({"high above after climbing", Here()});

    // Look down at the ground in front of the start position.
    Start();
    TiltBy(1000);
    path.push_back({"looking at the ground", Here()});

    Camera = savedCamera;
    LookState = savedLook;
    MotionState = savedMotion;
    return path;
}
