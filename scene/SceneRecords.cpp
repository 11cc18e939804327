// The frame's module-level records and the fps monitor (see Frame.h): plain
// state with no GL calls, kept apart from the frame's drawing so the command
// logic and its tests link without a GL context.
#include "scene/Frame.h"

TSceneToggles SceneToggles = {1, 1, 1, 1};
TFpsCounter FpsCounter = {0, 0, 0.0f};
TModelOffset ModelOffset;
GLUquadric* Quadric = nullptr;

void ResetFrameRecords()
{
    SceneToggles = {1, 1, 1, 1};
    FpsCounter = {0, 0, 0.0f};
}

void UpdateFpsCounter(TFpsCounter& fps, uint32_t nowMs)
{
    fps.FrameCount += 1;
    const uint32_t elapsed = nowMs - fps.WindowStart;  // wraps like the 32-bit tick count
    if (elapsed > 1000) {
        const int64_t frames = static_cast<int64_t>(fps.FrameCount) * 1000;
        fps.FramesPerSecond = static_cast<float>(static_cast<double>(frames) / elapsed);
        fps.WindowStart = nowMs;
        fps.FrameCount = 0;
    }
}
