// SPDX-License-Identifier: MIT
// The frame's lower bound: the literal frame reduced to the tiles and GLU
// objects that win at least one pixel of its picture, drawn in the same
// order with the same matrices, vertices, normals and colours. What the
// program's frame may leave out is measured against it (frame_bench), and a
// GL test holds it to the literal picture, colour and depth, bit for bit.
//
// How the winners are found: the literal frame is drawn once, which leaves
// its final depth buffer; then drawn again with nothing written (colour and
// depth masks off, so its clear clears nothing) and the depth test
// GL_EQUAL, every tile and object alone in an occlusion query of its own. A
// thing whose query counts a sample has a fragment at exactly the final
// depth there: every winner does (the same vertices under the same matrices
// rasterize the same), so the set holds every winner, and at most adds
// coplanar twins drawn later, which lose to the first and change nothing.
// Lines (the lamps' arms) are always drawn.
#pragma once

#include <cstdint>
#include <vector>

#include "navigation/Navigation.h"

struct TLowerBound {
    std::vector<uint8_t> Wins;        // per thing, in the literal frame's order
    int64_t Things = 0, Objects = 0;  // drawn by the literal frame; of them GLU objects
    int64_t WinningThings = 0, WinningObjects = 0;
};

// Draws the literal frame of the view twice as described above and returns
// the winners; the picture left behind is the literal frame's.
TLowerBound FindLowerBound(int width, int height, const TCamera& cam);

// What the program's own frame draws of the view, in the same form: the
// things its rule keeps, as places in the literal frame. Drawn with
// DrawLowerBoundFrame, they give the program's picture at the cost of
// drawing alone, without the planning that chose them.
TLowerBound FindProgramSet(int width, int height, const TCamera& cam);

// The frame that draws only the winners (the literal frame's switches, so
// the order and matrices are its own). Leaves TileSkipping.On as it found it.
void DrawLowerBoundFrame(int width, int height, const TCamera& cam, const TLowerBound& bound);
