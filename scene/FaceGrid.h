// SPDX-License-Identifier: MIT
// The face codes of the tiling primitive and where it lays the tiles of one
// call: plain geometry, shared by the drawing (Primitives.h), the frame's
// plan (FramePlan.h) and the tests.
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

// Where DrawTiledFace lays its tiles, the one description that the drawing,
// the frame's plan and the tests share. From the call's origin, with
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

// A tile that GL clips is drawn as two triangles sharing the diagonal from
// its corner 1 to its corner 3, the corners a tile step and a row step from
// its low corner (the same two whichever comes first), and the frame's cover
// leaves a crack band along that diagonal: both read it from here.
inline constexpr int kClippedDiagonal[2] = {1, 3};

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
