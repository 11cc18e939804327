// SPDX-License-Identifier: MIT
// The frame renderer: one complete frame from nothing on every paint, the
// fixed GL state of creation, and the light upload.
//
// Ownership: Quadric belongs to the window thread (the thread on which the GL
// context is current), like the records of SceneState.h. The camera is
// passed in as a copy the caller took under NavLock, so nothing here touches
// shared state.
#pragma once

#include <cstdint>

#include <GL/glu.h>

#include "navigation/Navigation.h"
#include "scene/SceneState.h"

extern GLUquadric* Quadric;  // the one quadric: SetCreationGLState makes it, ReleaseQuadric deletes it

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

enum class TFrameOutcome { Drawn, NoClientArea, UnbalancedMatrixStack };

// One whole frame up to the buffer swap, for a client area of width x height
// pixels seen from cam: SetupFrameMatrices then DrawFrameContents, and a
// check that the groups left the model-view stack as deep as they found it.
TFrameOutcome RenderFrame(int width, int height, const TCamera& cam);

// Deletes the quadric (teardown); the next SetCreationGLState makes a new one.
void ReleaseQuadric();

// The light rig to GL: sixty glLightfv calls under the current matrix, the
// sun's colours rebuilt first from its strength of the moment.
void UploadLights();

// The smoothing switch on the current context: polygon then line smoothing.
void SetPolygonAndLineSmoothing(bool on);
