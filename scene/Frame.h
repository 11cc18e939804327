// The frame renderer: one complete frame from nothing on every paint, the
// scene switches and the frames-per-second monitor.
//
// Ownership: SceneToggles, FpsCounter, ModelOffset and Quadric belong to the
// window thread (the thread on which the GL context is current). The camera
// is passed in as a copy the caller took under NavLock, so nothing here
// touches shared state.
#pragma once

#include <cstdint>

#include <GL/glu.h>

#include "navigation/Navigation.h"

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

extern TSceneToggles SceneToggles;  // flipped by the popup menu
extern TFpsCounter FpsCounter;
extern TModelOffset ModelOffset;    // set once at window creation
extern GLUquadric* Quadric;         // the one quadric, made at window creation

// Perspective constants of every frame.
inline constexpr double kFieldOfView = 60.0;
inline constexpr double kNearPlane = 2.0;
inline constexpr double kFarPlane = 550.0;

// The fixed GL state that window creation sets once the context exists and
// nothing resets: black clear colour, white current colour, depth test,
// lighting with lights 0 to 5, colour material; and the one quadric.
void SetCreationGLState();

// Frame steps up to the paint cycle: viewport, projection with the camera on
// it, the base model-view matrix. Returns false, having done nothing, when the
// client area has no height (no usable aspect ratio).
bool SetupFrameMatrices(int width, int height, const TCamera& cam);

// Frame steps from the clear to the last scene group, under the base matrix
// that SetupFrameMatrices left current.
void DrawFrameContents();

// The frames-per-second monitor, fed the millisecond tick count after each
// frame's swap.
void UpdateFpsCounter(TFpsCounter& fps, uint32_t nowMs);

// Program-start values of the frame's own records.
void ResetFrameRecords();

// The smoothing switch on the current context: polygon then line smoothing.
void SetPolygonAndLineSmoothing(bool on);
