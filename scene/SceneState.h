// SPDX-License-Identifier: MIT
// The frame's plain records: the scene switches, the frames-per-second
// monitor and the model offset. No GL here, so the commands and their tests
// use them without a context.
//
// Ownership: window thread only. SceneToggles change only through the popup
// menu, FpsCounter after each frame's swap, ModelOffset once at creation.
#pragma once

#include <cstdint>

struct TSceneToggles {
    uint8_t ShowBuildings;
    uint8_t ShowGrass;
    uint8_t ShowRoad;
    uint8_t ShowKiosk;
};

struct TFpsCounter {
    int32_t FrameCount;
    uint32_t WindowStart;
    float FramesPerSecond;
};

struct TModelOffset {
    float TX, TY, TZ;
    float RotX, RotY, RotZ;
};

// What creation sets: a translation of -7 along Z, no rotation.
inline constexpr TModelOffset kStartModelOffset = {0, 0, -7, 0, 0, 0};

extern TSceneToggles SceneToggles;  // flipped by the popup menu
extern TFpsCounter FpsCounter;
extern TModelOffset ModelOffset;  // set once at window creation

// The frames-per-second monitor, fed the millisecond tick count after each
// frame's swap.
void UpdateFpsCounter(TFpsCounter& fps, uint32_t nowMs);

// Program-start values of these records (ModelOffset zero until creation).
void ResetFrameRecords();
