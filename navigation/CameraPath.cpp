// The camera path; see CameraPath.h.
//
// Mouse look is driven as the window drives it: InitNavigation leaves the
// look reference at (320, 240), and a mouse event dy pixels below it lowers
// the look-at point by dy / kMouseScale (raises it for dy < 0). Walking is
// the tick's motion step with W held, one call per tick.
#include "navigation/CameraPath.h"

#include "navigation/Look.h"
#include "navigation/Motion.h"
#include "navigation/VirtualKeys.h"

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
    MovementKeyDown(vkW);
    for (int i = 0; i < ticks; ++i)
        ApplyMotion();
    MovementKeyUp(vkW);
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
    const struct {
        const char* name;
        unsigned key;
    } lookKeys[] = {{"key 1 (toward -Z)", vkKey1}, {"key 2 (toward +X)", vkKey2},
                    {"key 3 (toward +Z)", vkKey3}, {"key 4 (toward -X)", vkKey4}};
    for (const auto& k : lookKeys) {
        Start();
        ApplyLookKey(k.key);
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
    ApplyLookKey(vkKey3);
    Walk(350);
    ApplyLookKey(vkKey1);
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
