// SPDX-License-Identifier: MIT
// Tiling primitives: every surface of the street except the sun and lamps is
// a grid of flat square tiles laid by DrawTiledFace or DrawFloorGrid; the lamp
// bases are glutSolidCube (our own routine, not freeglut's).
//
// All of these are called only while a frame is drawn, on the window thread,
// and set no colour: each tile takes the current colour. The two tiling
// primitives leave out the tiles that lie wholly outside the clip volume of
// the current matrices (see TileVisibility.h, which also holds the switch).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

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

// Which tiles of one DrawTiledFace call are proven hidden: tile c of row r
// when Hidden[r * PerRow + c] is set (1 for a face its own solid hides, 2
// for a tile behind another building).
struct TTileMask {
    int32_t Rows = 0, PerRow = 0;
    std::vector<uint8_t> Hidden;
    bool HiddenAt(int32_t r, int32_t c) const { return Hidden[static_cast<size_t>(r) * PerRow + c] != 0; }
};

// DrawTiledFace leaving out the tiles the mask marks hidden, counted in
// TileSkipping.HiddenTiles; no mask, or one of another size, hides nothing.
// The tiles it draws are exactly those DrawTiledFace draws.
void DrawTiledFaceHiding(int32_t Rows, int32_t PerRow, int32_t Face, float TileSize, const TTileMask* mask);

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
