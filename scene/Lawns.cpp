// SPDX-License-Identifier: MIT
// The three grass lawns: upward tiles of edge 4 one unit below the road, so
// they show wherever the roads, sidewalks and buildings leave ground open.
#include <GL/gl.h>

#include "scene/Groups.h"
#include "scene/Primitives.h"

namespace {

struct TLawn {
    float X, Y, Z;
    int32_t Rows, PerRow;
};

// Beyond the -Z sidewalk of the road along X, then the blocks on either side
// of the road along Z.
constexpr TLawn kLawns[] = {
    {-100, -1, -170, 21, 50},
    {-100, -1, -60, 45, 20},
    {10, -1, -60, 45, 22},
};

}  // namespace

void DrawLawns()
{
    for (const TLawn& l : kLawns) {
        PushM();
        TranslateM(l.X, l.Y, l.Z);
        glColor3f(0.1f, 0.3f, 0.1f);
        DrawTiledFace(l.Rows, l.PerRow, fcTop, 4);
        PopM();
    }
}
