// SPDX-License-Identifier: MIT
// The building model and the placement table of its seventeen copies.
//
// One model, drawn by DrawBuilding at each row of BuildingPlacements with its
// own position, rotation about X, Y and Z, and colour: six pillars, a recessed
// ground floor, the underside, walls and roof of the upper block. The model
// is data below (parts of walls), so the drawing code is one loop; every wall
// is a DrawTiledFace call in its own matrix bracket.
//
// Every wall's tiles that cannot reach a pixel are left out by the frame's
// rule (FramePlan.h); the walls of all seventeen copies are its largest
// occluders.
#include <GL/gl.h>

#include "scene/BuildingModel.h"
#include "scene/FramePlan.h"
#include "scene/Groups.h"
#include "scene/Primitives.h"

// Y 0.5 puts every building on the sidewalk level.
// Laid out by hand, one row a building, in the order they are drawn.
// clang-format off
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
// clang-format on

namespace {

// A 2 x 2 pillar, 8 high, from its front left corner's origin.
constexpr TWall kPillar[] = {
    {0, 0, 0, 2, 8, fcFront, 1},
    {1.5f, 0, -1.5f, 2, 8, fcRight, 1},
    {0, 0, -2, 2, 8, fcBack, 1},
    {-0.5f, 0, -1.5f, 2, 8, fcLeft, 1},
};

// Once around the ground floor's outline, every wall facing outwards.
// Laid out by hand, two walls a line.
// clang-format off
constexpr TWall kGroundFloor[] = {
    {2.5f, 0, -4, 4, 4, fcFront, 2},   {9.5f, 0, -5, 1, 4, fcRight, 2},
    {10.5f, 0, -6, 8, 4, fcFront, 2},  {25.5f, 0, -5, 1, 4, fcLeft, 2},
    {26.5f, 0, -4, 6, 4, fcFront, 2},  {37.5f, 0, -9, 3, 4, fcRight, 2},
    {26.5f, 0, -10, 6, 4, fcBack, 2},  {25.5f, 0, -13, 2, 4, fcRight, 2},
    {10.5f, 0, -14, 8, 4, fcBack, 2},  {9.5f, 0, -13, 2, 4, fcLeft, 2},
    {2.5f, 0, -10, 4, 4, fcBack, 2},   {1.5f, 0, -9, 3, 4, fcLeft, 2},
};
// clang-format on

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
// Laid out by hand, two walls a line.
// clang-format off
constexpr TWall kUpperWalls[] = {
    {0, 0, 0, 7, 24, fcFront, 2},     {13, 0, -5, 3, 24, fcRight, 2},
    {14, 0, -6, 6, 24, fcFront, 2},   {25, 0, -5, 3, 24, fcLeft, 2},
    {26, 0, 0, 8, 24, fcFront, 2},    {41, 0, -15, 8, 24, fcRight, 2},
    {0, 0, -16, 21, 24, fcBack, 2},   {-1, 0, -15, 8, 24, fcLeft, 2},
};
// clang-format on

// The solids, in model coordinates.
constexpr TBox kUpperBlockBoxes[] = {
    {{-1, 8, -15}, {41, 56, -5}},  // behind the recess, the whole width
    {{-1, 8, -5}, {13, 56, 1}},    // left of the recess
    {{25, 8, -5}, {41, 56, 1}},    // right of the recess
};
constexpr TBox kGroundFloorBoxes[] = {
    {{1.5f, 0, -10}, {9.5f, 8, -4}},
    {{9.5f, 0, -14}, {25.5f, 8, -6}},
    {{25.5f, 0, -10}, {37.5f, 8, -4}},
};
// A pillar's box from its origin (x, z): x - 0.5 to x + 1.5, z - 2 to z.
constexpr TBox PillarBox(float x, float z)
{
    return {{x - 0.5f, 0, z - 2}, {x + 1.5f, 8, z}};
}
constexpr TBox kPillarBoxes[6][1] = {
    {PillarBox(0, 0)},  {PillarBox(10, 0)},   {PillarBox(28, 0)},
    {PillarBox(38, 0)}, {PillarBox(38, -12)}, {PillarBox(0, -12)},
};

// Drawing order: four front pillars, two back pillars, ground floor,
// underside, upper walls, roof.
constexpr TPart kModel[] = {
    {0, 0, 0, kPillar, kPillarBoxes[0]},        {10, 0, 0, kPillar, kPillarBoxes[1]},
    {28, 0, 0, kPillar, kPillarBoxes[2]},       {38, 0, 0, kPillar, kPillarBoxes[3]},
    {38, 0, -12, kPillar, kPillarBoxes[4]},     {0, 0, -12, kPillar, kPillarBoxes[5]},
    {0, 0, 0, kGroundFloor, kGroundFloorBoxes}, {-1, 8, -14, kUnderside, kUpperBlockBoxes},
    {0, 8, 1, kUpperWalls, kUpperBlockBoxes},   {-1, 56, -14, kRoof, kUpperBlockBoxes},
};

constexpr int CountWalls()
{
    int n = 0;
    for (const TPart& part : kModel)
        n += static_cast<int>(part.Walls.size());
    return n;
}
constexpr int kWallCount = CountWalls();

// Every wall of the model in model coordinates, in drawing order.
struct TModelFaces {
    TFaceGrid Faces[kWallCount];
    TModelFaces()
    {
        int i = 0;
        for (const TPart& part : kModel)
            for (const TWall& w : part.Walls)
                Faces[i++] = {w.Face, w.Rows, w.PerRow, w.Size, {part.X + w.X, part.Y + w.Y, part.Z + w.Z}};
    }
};
const TModelFaces kModelFaces;

// One wall in its own matrix bracket.
void DrawWall(const TWall& w)
{
    PushM();
    TranslateM(w.X, w.Y, w.Z);
    DrawTiledFace(w.Rows, w.PerRow, w.Face, w.Size);
    PopM();
}

void DrawPart(const TPart& part)
{
    PushM();
    TranslateM(part.X, part.Y, part.Z);
    for (const TWall& w : part.Walls)
        DrawWall(w);
    PopM();
}

void PlaceBuilding(const TBuildingPlacement& b)
{
    TranslateM(b.X, b.Y, b.Z);
    RotateM(b.RotX, 1, 0, 0);
    RotateM(b.RotY, 0, 1, 0);
    RotateM(b.RotZ, 0, 0, 1);
}

// The walls of one copy as occluders, under the clip matrix of the base.
void AddOccludersOf(TFramePlan& plan, const TBuildingPlacement& b, const TMatrix& base)
{
    TMatrix m = base;
    m.Translate(b.X, b.Y, b.Z);
    m.Rotate(b.RotX, 1, 0, 0);
    m.Rotate(b.RotY, 0, 1, 0);
    m.Rotate(b.RotZ, 0, 0, 1);
    for (const TFaceGrid& f : kModelFaces.Faces)
        plan.AddFaceOccluder(m, f);
}

}  // namespace

const std::span<const TPart> BuildingModel = kModel;

void AddBuildingOccluders(TFramePlan& plan, const TMatrix& base)
{
    for (const TBuildingPlacement& b : BuildingPlacements)
        AddOccludersOf(plan, b, base);
}

// Outside a frame (the tests draw one building alone) the building plans
// for itself, with its own walls as the only occluders.
void DrawBuilding(const TBuildingPlacement& b)
{
    const TGroupPlan plan([&b](TFramePlan& own, const TMatrix& base) { AddOccludersOf(own, b, base); });
    PushM();
    PlaceBuilding(b);
    glColor3f(b.R, b.G, b.B);
    for (const TPart& part : kModel)
        DrawPart(part);
    PopM();
}
