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

enum TFaceCode : int32_t {
    fcBottom = 0,  // faces -Y
    fcFront = 1,   // faces +Z
    fcLeft = 2,    // faces -X
    fcTop = 3,     // faces +Y
    fcBack = 4,    // faces -Z
    fcRight = 5,   // faces +X
};

// Rows x PerRow tiles of edge TileSize in one of six orientations; leaves the
// model-view matrix as found. Counts <= 0 or a face code outside 0..5 draw nothing.
void DrawTiledFace(int32_t Rows, int32_t PerRow, int32_t Face, float TileSize);

// Where DrawTiledFace lays its tiles, the one description that the drawing,
// the hidden-face planning and the tests share. From the call's origin, with
// s the tile size, tile c of row r covers [c s, (c + 1) s] along TileAxis and
// [(r - 1/2) s, (r + 1/2) s] along RowAxis, in the plane Normal = 0; its
// normal points Sign along Normal. A tile's first corner is its low corner on
// both axes; the second lies a row step from it when RowFirst, else a tile
// step, and the other two follow round the square.
struct TFaceAxes {
    int Normal, RowAxis, TileAxis;
    float Sign;
    bool RowFirst;
};
// False for a code outside 0..5.
bool FaceAxesOf(int32_t face, TFaceAxes& out);

// The tiles of one DrawTiledFace call in the coordinates of its model: the
// call's translation T from the model origin, and where the primitive puts
// the tiles relative to it.
struct TFaceGrid {
    int32_t Face, Rows, PerRow;
    float Size;
    float T[3];
};

// Where a grid's rows start along the rows' axis: the low side of its first
// row, half a tile before the call's origin (row 0 is centred on it). Along
// the tiles' axis they start at the origin itself.
inline double GridRowBase(const TFaceGrid& g, const TFaceAxes& ax)
{
    return g.T[ax.RowAxis] - g.Size / 2.0;
}

// True when the face's tiles share their corners exactly: the tile size is
// a multiple of 1/256 and the grid spans less than 2^14, so every sum of
// steps the tiling primitive makes is exact in single precision.
bool ExactGrid(const TFaceGrid& g);

// Upward grid for road surfaces; counts rounded half to even. Leaves the
// model-view matrix moved Rows x TileSize along +Z: the caller brackets it.
void DrawFloorGrid(float TileSize, float Rows, float PerRow);

// Axis-aligned solid cube of edge Size centred on the current origin.
void glutSolidCube(double Size);

// Matrix forwarding routines: every matrix call the scene makes inside a
// frame goes through them, so that the frame's record (FramePlan.h) knows
// the transforms without asking GL.
void PushM();
void PopM();
void TranslateM(float x, float y, float z);
void TranslateMd(double x, double y, double z);
void RotateM(float degrees, float x, float y, float z);
