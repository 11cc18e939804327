// SPDX-License-Identifier: MIT
// Tiling primitives: every surface of the street except the sun and lamps is
// a grid of flat square tiles laid by DrawTiledFace or DrawFloorGrid; the lamp
// bases are glutSolidCube (our own routine, not freeglut's).
//
// All of these are called only while a frame is drawn, on the window thread,
// and set no colour: each tile takes the current colour. The two tiling
// primitives leave out the tiles that cannot produce a pixel, by the frame's
// one rule (FramePlan.h; TileVisibility.h holds the switch).
#pragma once

#include <cstdint>

#include "scene/FaceGrid.h"

// Rows x PerRow tiles of edge TileSize in one of six orientations; leaves the
// model-view matrix as found. Counts <= 0 or a face code outside 0..5 draw nothing.
void DrawTiledFace(int32_t Rows, int32_t PerRow, int32_t Face, float TileSize);

// Upward grid for road surfaces; counts rounded half to even. Leaves the
// model-view matrix moved Rows x TileSize along +Z: the caller brackets it.
void DrawFloorGrid(float TileSize, float Rows, float PerRow);

// Axis-aligned solid cube of edge Size centred on the current origin. Our own
// routine under GLUT's name; the program links no GLUT.
void glutSolidCube(double Size);

// Matrix forwarding routines: every matrix call the scene makes inside a
// frame goes through them, so that the frame's record (FramePlan.h) knows
// the transforms without asking GL.
void PushM();
void PopM();
void TranslateM(float x, float y, float z);
void TranslateMd(double x, double y, double z);
void RotateM(float degrees, float x, float y, float z);
