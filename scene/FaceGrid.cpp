// SPDX-License-Identifier: MIT
// Where the tiling primitive lays its tiles; see FaceGrid.h.
#include "scene/FaceGrid.h"

#include <cmath>

// Opposite faces share their axes and differ only in Sign; upright faces run their tiles along Y.
// An unknown code leaves out untouched.
bool FaceAxesOf(int32_t face, TFaceAxes& out)
{
    switch (face) {
    case fcBottom:
        out = {1, 2, 0, -1.0f, false};
        return true;
    case fcTop:
        out = {1, 2, 0, 1.0f, false};
        return true;
    case fcFront:
        out = {2, 0, 1, 1.0f, true};
        return true;
    case fcBack:
        out = {2, 0, 1, -1.0f, true};
        return true;
    case fcLeft:
        out = {0, 2, 1, -1.0f, true};
        return true;
    case fcRight:
        out = {0, 2, 1, 1.0f, true};
        return true;
    default:
        return false;
    }
}

bool ExactGrid(const TFaceGrid& g)
{
    const double s = g.Size;
    const double scaled = s * 256;
    // Half-tile steps are multiples of 1/512, so below 2^14 they fit a float's 24-bit significand.
    // Size 0.1 scales to about 25.6 and fails. Summing the counts as doubles avoids integer
    // overflow.
    return s > 0 && scaled == std::floor(scaled) && g.Rows >= 0 && g.PerRow >= 0 &&
           (double(g.Rows) + double(g.PerRow) + 2) * s < 16384;
}
