// The kiosk: a closed box of unit tiles (its right wall one tile taller)
// under a roof slab tilted 10 degrees about Z so that it rises towards +X.
//
// Every face is one DrawTiledFace call placed by translations from one of two
// frames: the box frame K (the base matrix moved to (-20, 0.5, -50)) and the
// roof frame R (K moved by (-1, -1, -1) and tilted). The frame saves and
// restores the base matrix around this group whether or not it is drawn.
#include <GL/gl.h>

#include <iterator>

#include "scene/Groups.h"
#include "scene/Primitives.h"

namespace {

struct TKioskFace {
    int32_t Rows, PerRow, Face;
    int OffsetCount;     // translations applied before the face, in order
    float Offset[2][3];
};

// Box frame K: back wall, floor (facing down), left, front and right walls.
constexpr TKioskFace kBoxFaces[] = {
    {5, 5, fcBack, 0, {}},
    {5, 5, fcBottom, 1, {{-0.5f, 0, 0.5f}}},
    {5, 5, fcLeft, 1, {{-0.5f, 0, 0.5f}}},
    {5, 5, fcFront, 1, {{0, 0, 5}}},
    {5, 6, fcRight, 2, {{-0.5f, 0, 0.5f}, {5, 0, 0}}},
};

// Roof frame R: underside, top, then the front, back, left and right edges
// of the slab x -0.5..7.5, y 5..6, z 0..7.
constexpr TKioskFace kRoofFaces[] = {
    {7, 8, fcBottom, 2, {{-0.5f, 0, 0.5f}, {0, 5, 0}}},
    {7, 8, fcTop, 2, {{-0.5f, 0, 0.5f}, {0, 6, 0}}},
    {8, 1, fcFront, 1, {{0, 5, 7}}},
    {8, 1, fcBack, 1, {{0, 5, 0}}},
    {7, 1, fcLeft, 2, {{-0.5f, 0, 0.5f}, {0, 5, 0}}},
    {7, 1, fcRight, 2, {{-0.5f, 0, 0.5f}, {8, 5, 0}}},
};

// One face from the current frame, leaving the frame as found.
void DrawKioskFace(const TKioskFace& f)
{
    glPushMatrix();
        for (int i = 0; i < f.OffsetCount; ++i)
            glTranslatef(f.Offset[i][0], f.Offset[i][1], f.Offset[i][2]);
        DrawTiledFace(f.Rows, f.PerRow, f.Face, 1);
    glPopMatrix();
}

}  // namespace

void DrawKiosk()
{
    glPushMatrix();
        glColor3f(0.3f, 0.3f, 0.6f);
        glTranslatef(-20, 0.5f, -50);
        glPushMatrix();
            DrawTiledFace(kBoxFaces[0].Rows, kBoxFaces[0].PerRow, kBoxFaces[0].Face, 1);
            for (size_t i = 1; i < std::size(kBoxFaces); ++i)
                DrawKioskFace(kBoxFaces[i]);
            glPushMatrix();
                glTranslatef(-1, -1, -1);
                glRotatef(10, 0, 0, 1);
                for (const TKioskFace& f : kRoofFaces)
                    DrawKioskFace(f);
            glPopMatrix();
        glPopMatrix();
    glPopMatrix();
}
