// SPDX-License-Identifier: MIT
// The building model and the placement table of its seventeen copies.
//
// One model, drawn by DrawBuilding at each row of BuildingPlacements with its
// own position, rotation about X, Y and Z, and colour: six pillars, a recessed
// ground floor, the underside, walls and roof of the upper block. The model
// is data below (parts of walls), so the drawing code is one loop; every wall
// is a DrawTiledFace call in its own matrix bracket.
//
// The model's closed solids, which let a wall seen from behind be left out
// (HiddenFaces.h):
//  - the upper block, the union of three boxes (the plan minus the recess),
//    closed by its eight walls, the three underside panels and the three roof
//    panels (the overlapping panels cover its plan exactly, at y 8 and 56);
//  - each pillar, a 2 x 2 box from y 0 to 8: its four walls, and above it the
//    underside, which covers its top (every pillar stands inside the plan);
//  - the ground floor, the union of its wings and middle part from y 0 to 8:
//    its twelve walls, and the underside above it.
// Nothing is drawn at y 0, so the pillars and the ground floor are closed only
// for an eye above that level (their boxes say OpenBelow). The proofs lean on
// the building's own faces alone, so they hold whichever groups are shown.
//
// DrawBuildings, the frame's way, also leaves out the tiles that lie behind a
// face of another building (Occlusion.h): it plans every building first,
// under the matrix each is drawn with, then draws them in the table's order.
#include <GL/gl.h>

#include <algorithm>
#include <iterator>

#include "scene/BuildingModel.h"
#include "scene/FramePlan.h"
#include "scene/Groups.h"
#include "scene/HiddenFaces.h"
#include "scene/Occlusion.h"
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
constexpr TBox PillarBox(float x, float z) { return {{x - 0.5f, 0, z - 2}, {x + 1.5f, 8, z}}; }
constexpr TBox kPillarBoxes[6][1] = {
    {PillarBox(0, 0)}, {PillarBox(10, 0)}, {PillarBox(28, 0)},
    {PillarBox(38, 0)}, {PillarBox(38, -12)}, {PillarBox(0, -12)},
};

constexpr TClosedSolid kUpperBlock{kUpperBlockBoxes, false};
constexpr TClosedSolid kGroundFloorSolid{kGroundFloorBoxes, true};
constexpr TClosedSolid kPillarSolids[6] = {
    {kPillarBoxes[0], true}, {kPillarBoxes[1], true}, {kPillarBoxes[2], true},
    {kPillarBoxes[3], true}, {kPillarBoxes[4], true}, {kPillarBoxes[5], true},
};

// Drawing order: four front pillars, two back pillars, ground floor,
// underside, upper walls, roof.
constexpr TPart kModel[] = {
    {0, 0, 0, kPillar, &kPillarSolids[0]},        {10, 0, 0, kPillar, &kPillarSolids[1]},
    {28, 0, 0, kPillar, &kPillarSolids[2]},       {38, 0, 0, kPillar, &kPillarSolids[3]},
    {38, 0, -12, kPillar, &kPillarSolids[4]},     {0, 0, -12, kPillar, &kPillarSolids[5]},
    {0, 0, 0, kGroundFloor, &kGroundFloorSolid},  {-1, 8, -14, kUnderside, &kUpperBlock},
    {0, 8, 1, kUpperWalls, &kUpperBlock},         {-1, 56, -14, kRoof, &kUpperBlock},
};

constexpr int CountWalls()
{
    int n = 0;
    for (const TPart& part : kModel)
        n += static_cast<int>(part.Walls.size());
    return n;
}
constexpr int kWallCount = CountWalls();

// Every wall of the model with its solid, in drawing order.
struct TModelFaces {
    TModelFace Faces[kWallCount];
    TModelFaces()
    {
        int i = 0;
        for (const TPart& part : kModel)
            for (const TWall& w : part.Walls)
                Faces[i++] = {{w.Face, w.Rows, w.PerRow, w.Size, {part.X + w.X, part.Y + w.Y, part.Z + w.Z}},
                              part.Solid};
    }
};
const TModelFaces kModelFaces;
const THiddenModel kHiddenModel(kModelFaces.Faces);

// What the view leaves out of each wall, in drawing order over the model.
struct TBuildingView {
    bool Hidden[kWallCount] = {};
    TTileMask Mask[kWallCount];
};

// One wall in its own matrix bracket; a wall whose every tile is hidden
// goes with its bracket (it draws nothing by itself).
void DrawWall(const TWall& w, const TBuildingView* view, int index)
{
    const TTileMask* mask = view ? &view->Mask[index] : nullptr;
    if (WhollyHidden(mask, w.Rows, w.PerRow))
        return;
    PushM();
        TranslateM(w.X, w.Y, w.Z);
        DrawTiledFaceHiding(w.Rows, w.PerRow, w.Face, w.Size, mask);
    PopM();
}

void DrawPart(const TPart& part, const TBuildingView* view, int& index)
{
    PushM();
        TranslateM(part.X, part.Y, part.Z);
        for (const TWall& w : part.Walls)
            DrawWall(w, view, index++);
    PopM();
}

}  // namespace

const std::span<const TPart> BuildingModel = kModel;

namespace {

void PlaceBuilding(const TBuildingPlacement& b)
{
    TranslateM(b.X, b.Y, b.Z);
    RotateM(b.RotX, 1, 0, 0);
    RotateM(b.RotY, 0, 1, 0);
    RotateM(b.RotZ, 0, 0, 1);
}

void DrawPlaced(const TBuildingPlacement& b, const TBuildingView* view)
{
    PushM();
        PlaceBuilding(b);
        glColor3f(b.R, b.G, b.B);
        int index = 0;
        for (const TPart& part : kModel)
            DrawPart(part, view, index);
    PopM();
}

// Whether tiles behind other buildings may go now: the hidden faces'
// premises hold (the plan was made) and the frame is rendered, not fed back
// or selected, whose records would then lack tiles.
bool MayOcclude()
{
    if (FramePlan().Live())
        return FramePlan().Rendering();
    GLint mode = 0;
    glGetIntegerv(GL_RENDER_MODE, &mode);
    return mode == GL_RENDER;
}

}  // namespace

void AddBuildingOccluders(const TMatrix& base)
{
    for (const TBuildingPlacement& b : BuildingPlacements) {
        TMatrix m = base;
        m.Translate(b.X, b.Y, b.Z);
        m.Rotate(b.RotX, 1, 0, 0);
        m.Rotate(b.RotY, 0, 1, 0);
        m.Rotate(b.RotZ, 0, 0, 1);
        for (const TModelFace& f : kModelFaces.Faces)
            FramePlan().AddFaceOccluder(m, f.Grid);
    }
}

void DrawBuilding(const TBuildingPlacement& b)
{
    TBuildingView view;
    PushM();
        PlaceBuilding(b);
        const bool mayHide = kHiddenModel.PlanFromGL(view.Hidden, view.Mask);
    PopM();
    DrawPlaced(b, mayHide ? &view : nullptr);
}

void DrawBuildings()
{
    TBuildingView views[kBuildingCount];
    bool mayHide[kBuildingCount];
    TModelCopy copies[kBuildingCount];
    THiddenFaceTest test;
    bool all = true;
    for (int i = 0; i < kBuildingCount; ++i) {
        PushM();
            PlaceBuilding(BuildingPlacements[i]);
            mayHide[i] = test.LoadFromGL();
        PopM();
        if (mayHide[i]) {
            kHiddenModel.Plan(test, views[i].Hidden, views[i].Mask);
            copies[i].Faces = kModelFaces.Faces;
            std::copy(std::begin(test.Clip()), std::end(test.Clip()), copies[i].Clip);
        }
        all = all && mayHide[i];
    }
    if (all && MayOcclude()) {
        // Every building was planned under the same viewport.
        TOcclusion occlusion(test.ViewportWidth(), test.ViewportHeight());
        for (int i = 0; i < kBuildingCount; ++i)
            occlusion.AddOccluders(i, copies[i]);
        for (int i = 0; i < kBuildingCount; ++i)
            occlusion.MarkOccluded(i, copies[i], views[i].Mask);
    }
    for (int i = 0; i < kBuildingCount; ++i)
        DrawPlaced(BuildingPlacements[i], mayHide[i] ? &views[i] : nullptr);
}
