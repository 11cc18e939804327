// The building model and the placement table of its seventeen copies.
//
// One model, drawn by DrawBuilding at each row of BuildingPlacements with its
// own position, rotation about X, Y and Z, and colour: six pillars, a recessed
// ground floor, the underside, walls and roof of the upper block. The model
// is data below (parts of walls), so the drawing code is one loop; every wall
// is a DrawTiledFace call in its own matrix bracket.
#include <GL/gl.h>

#include <span>

#include "scene/Groups.h"
#include "scene/Primitives.h"

// Y 0.5 puts every building on the sidewalk level.
const TBuildingPlacement BuildingPlacements[kBuildingCount] = {
    {20, 0.5f, -48, 0, -90, 0, 0.5f, 0.5f, 0},
    {20, 0.5f, 0, 0, -90, 0, 0, 0.5f, 0},
    {60, 0.5f, 0, 0, -90, 0, 0.75f, 0.5f, 0.25f},
    {20, 0.5f, 48, 0, -90, 0, 0.5f, 0.5f, 0.5f},
    {80, 0.5f, -48, 0, 180, 0, 0.5f, 0.75f, 0.25f},
    {125, 0.5f, -48, 0, 180, 0, 0.25f, 0, 0.75f},
    {-27, 0.5f, -48, 0, 180, 0, 0.5f, 0, 0.5f},
    {-72, 0.5f, -48, 0, 180, 0, 0, 0.5f, 1},
    {-27, 0.5f, 15, 0, 90, 0, 0, 0.5f, 0.5f},
    {-27, 0.5f, 65, 0, 90, 0, 0, 0.25f, 0.75f},
    {-60, 0.5f, 90, 0, 90, 0, 0.65f, 0.2f, 0.6f},
    {-60, 0.5f, 0, 0, 180, 0, 0.5f, 0.75f, 0.25f},
    {-75, 0.5f, -95, 0, 0, 0, 0.65f, 0.65f, 0.25f},
    {-25, 0.5f, -95, 0, 0, 0, 0.25f, 0.75f, 0},
    {25, 0.5f, -95, 0, 0, 0, 0.75f, 0.25f, 0},
    {-25, 0.5f, -125, 0, 90, 0, 0.35f, 0.35f, 0.35f},
    {15, 0.5f, -165, 0, -90, 0, 0.25f, 0.25f, 0.75f},
};

namespace {

// One DrawTiledFace call at a translation from its part's origin.
struct TWall {
    float X, Y, Z;
    int32_t Rows, PerRow, Face;
    float Size;
};

// A part of the model: its origin and its walls.
struct TPart {
    float X, Y, Z;
    std::span<const TWall> Walls;
};

// A 2 x 2 pillar, 8 high, from its front left corner's origin.
constexpr TWall kPillar[] = {
    {0, 0, 0, 2, 8, fcFront, 1},
    {1.5f, 0, -1.5f, 2, 8, fcRight, 1},
    {0, 0, -2, 2, 8, fcBack, 1},
    {-0.5f, 0, -1.5f, 2, 8, fcLeft, 1},
};

// Once around the ground floor's outline, every wall facing outwards.
constexpr TWall kGroundFloor[] = {
    {2.5f, 0, -4, 4, 4, fcFront, 2},   {9.5f, 0, -5, 1, 4, fcRight, 2},
    {10.5f, 0, -6, 8, 4, fcFront, 2},  {25.5f, 0, -5, 1, 4, fcLeft, 2},
    {26.5f, 0, -4, 6, 4, fcFront, 2},  {37.5f, 0, -9, 3, 4, fcRight, 2},
    {26.5f, 0, -10, 6, 4, fcBack, 2},  {25.5f, 0, -13, 2, 4, fcRight, 2},
    {10.5f, 0, -14, 8, 4, fcBack, 2},  {9.5f, 0, -13, 2, 4, fcLeft, 2},
    {2.5f, 0, -10, 4, 4, fcBack, 2},   {1.5f, 0, -9, 3, 4, fcLeft, 2},
};

// Three overlapping panels covering the upper block's plan, recess included.
constexpr TWall kUnderside[] = {
    {0, 0, 0, 8, 7, fcBottom, 2},
    {12.5f, 0, 0, 5, 7, fcBottom, 2},
    {26, 0, 0, 8, 8, fcBottom, 2},
};
constexpr TWall kRoof[] = {
    {0, 0, 0, 8, 7, fcTop, 2},
    {12.5f, 0, 0, 5, 7, fcTop, 2},
    {26, 0, 0, 8, 8, fcTop, 2},
};

// The upper block's walls, 24 tiles high, with the recess in the front.
constexpr TWall kUpperWalls[] = {
    {0, 0, 0, 7, 24, fcFront, 2},     {13, 0, -5, 3, 24, fcRight, 2},
    {14, 0, -6, 6, 24, fcFront, 2},   {25, 0, -5, 3, 24, fcLeft, 2},
    {26, 0, 0, 8, 24, fcFront, 2},    {41, 0, -15, 8, 24, fcRight, 2},
    {0, 0, -16, 21, 24, fcBack, 2},   {-1, 0, -15, 8, 24, fcLeft, 2},
};

// Drawing order: four front pillars, two back pillars, ground floor,
// underside, upper walls, roof.
constexpr TPart kModel[] = {
    {0, 0, 0, kPillar},      {10, 0, 0, kPillar},        {28, 0, 0, kPillar},
    {38, 0, 0, kPillar},     {38, 0, -12, kPillar},      {0, 0, -12, kPillar},
    {0, 0, 0, kGroundFloor}, {-1, 8, -14, kUnderside},   {0, 8, 1, kUpperWalls},
    {-1, 56, -14, kRoof},
};

void DrawPart(const TPart& part)
{
    PushM();
        TranslateM(part.X, part.Y, part.Z);
        for (const TWall& w : part.Walls) {
            PushM();
                TranslateM(w.X, w.Y, w.Z);
                DrawTiledFace(w.Rows, w.PerRow, w.Face, w.Size);
            PopM();
        }
    PopM();
}

}  // namespace

void DrawBuilding(const TBuildingPlacement& b)
{
    glPushMatrix();
        glTranslatef(b.X, b.Y, b.Z);
        glRotatef(b.RotX, 1, 0, 0);
        glRotatef(b.RotY, 0, 1, 0);
        glRotatef(b.RotZ, 0, 0, 1);
        glColor3f(b.R, b.G, b.B);
        for (const TPart& part : kModel)
            DrawPart(part);
    glPopMatrix();
}
