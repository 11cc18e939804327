// SPDX-License-Identifier: MIT
// The kiosk: a closed box of unit tiles (its right wall one tile taller)
// under a roof slab tilted 10 degrees about Z so that it rises towards +X.
//
// Every face is one DrawTiledFace call placed by translations from one of two
// frames: the box frame K (the base matrix moved to (-20, 0.5, -50)) and the
// roof frame R (K moved by (-1, -1, -1) and tilted). The frame saves and
// restores the base matrix around this group whether or not it is drawn.
//
// The box is not closed: it has no top of its own, and toward the right wall
// the slab's underside rises above the five-tile walls, leaving a slit
// through which the box's inner sides show. Every face is an occluder of the
// frame's rule (FramePlan.h), which also judges each of its tiles.
#include <GL/gl.h>

#include <iterator>

#include "scene/FramePlan.h"
#include "scene/Groups.h"
#include "scene/Primitives.h"

namespace {

struct TKioskFace {
    int32_t Rows, PerRow, Face;
    int OffsetCount;  // translations applied before the face, in order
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

// Frame K from the base matrix, and frame R from K: moved, then tilted
// about Z (degrees).
constexpr float kBoxFrame[3] = {-20, 0.5f, -50};
constexpr float kRoofFrame[3] = {-1, -1, -1};
constexpr float kRoofTilt = 10;

// A face's grid in the frame it is drawn from: its translations add up to the call's.
TFaceGrid GridOf(const TKioskFace& f)
{
    TFaceGrid g{f.Face, f.Rows, f.PerRow, 1, {0, 0, 0}};
    for (int k = 0; k < f.OffsetCount; ++k)
        for (int c = 0; c < 3; ++c)
            g.T[c] += f.Offset[k][c];
    return g;
}

// One face from the current frame, leaving the frame as found.
void DrawKioskFace(const TKioskFace& f)
{
    PushM();
    for (int i = 0; i < f.OffsetCount; ++i)
        TranslateM(f.Offset[i][0], f.Offset[i][1], f.Offset[i][2]);
    DrawTiledFace(f.Rows, f.PerRow, f.Face, 1);
    PopM();
}

}  // namespace

void AddKioskOccluders(TFramePlan& plan, const TMatrix& base)
{
    TMatrix box = base;
    box.Translate(kBoxFrame[0], kBoxFrame[1], kBoxFrame[2]);
    for (const TKioskFace& f : kBoxFaces)
        plan.AddFaceOccluder(box, GridOf(f));
    TMatrix roof = box;
    roof.Translate(kRoofFrame[0], kRoofFrame[1], kRoofFrame[2]);
    roof.Rotate(kRoofTilt, 0, 0, 1);
    for (const TKioskFace& f : kRoofFaces)
        plan.AddFaceOccluder(roof, GridOf(f));
}

// Outside a frame the kiosk plans for itself (FramePlan.h, TGroupPlan).
void DrawKiosk()
{
    const TGroupPlan plan(AddKioskOccluders);
    PushM();
    glColor3f(0.3f, 0.3f, 0.6f);
    TranslateM(kBoxFrame[0], kBoxFrame[1], kBoxFrame[2]);
    PushM();
    DrawTiledFace(kBoxFaces[0].Rows, kBoxFaces[0].PerRow, kBoxFaces[0].Face, 1);
    for (size_t i = 1; i < std::size(kBoxFaces); ++i)
        DrawKioskFace(kBoxFaces[i]);
    PushM();
    TranslateM(kRoofFrame[0], kRoofFrame[1], kRoofFrame[2]);
    RotateM(kRoofTilt, 0, 0, 1);
    for (const TKioskFace& f : kRoofFaces)
        DrawKioskFace(f);
    PopM();
    PopM();
    PopM();
}
