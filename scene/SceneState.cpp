// SPDX-License-Identifier: MIT
// The frame's plain records and the fps monitor; see SceneState.h.
#include "scene/SceneState.h"

TSceneToggles SceneToggles = {1, 1, 1, 1};
TFpsCounter FpsCounter = {0, 0, 0.0f};
TModelOffset ModelOffset;

void ResetFrameRecords()
{
    SceneToggles = {1, 1, 1, 1};
    FpsCounter = {0, 0, 0.0f};
    ModelOffset = {};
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
