// SPDX-License-Identifier: MIT
// The road network: two roads meeting in a T-junction, dashed centre lines,
// edge lines, and raised sidewalks closed by kerb faces on both sides of both
// roads.
//
// Every element sits in its own matrix bracket at an origin reached by a
// group translation and a translation inside the group, so the brackets nest
// at most five deep below the base matrix (counting DrawTiledFace's own).
// Elements with a plain group/offset shape are tables; the road surfaces, the
// dash rows and the slab rows of the sidewalks along Z are short loops.
#include <GL/gl.h>

#include <span>

#include "scene/FramePlan.h"
#include "scene/Groups.h"
#include "scene/Primitives.h"

namespace {

struct TRgb {
    float R, G, B;
};

constexpr TRgb kRoadSurface{0.1f, 0.1f, 0.1f};
constexpr TRgb kCentreDash{0.6f, 0.6f, 0.6f};
constexpr TRgb kEdgeLine{0.4f, 0.4f, 0};
constexpr TRgb kKerb{0.2f, 0.2f, 0.2f};
constexpr TRgb kSidewalk{0.3f, 0.3f, 0.2f};

void SetColour(const TRgb& c)
{
    glColor3f(c.R, c.G, c.B);
}

// One DrawTiledFace call at an offset from its group's origin.
struct TElement {
    const TRgb* Colour;
    float X, Y, Z;
    int32_t Rows, PerRow, Face;
    float Size;
};

struct TGroup {
    float X, Y, Z;
    std::span<const TElement> Elements;
};

void DrawElement(const TElement& e)
{
    SetColour(*e.Colour);
    PushM();
    TranslateM(e.X, e.Y, e.Z);
    DrawTiledFace(e.Rows, e.PerRow, e.Face, e.Size);
    PopM();
}

void DrawGroup(const TGroup& g)
{
    PushM();
    TranslateM(g.X, g.Y, g.Z);
    for (const TElement& e : g.Elements)
        DrawElement(e);
    PopM();
}

// Road along X (X -99..101, Z -81..-61), then road along Z (X -14..6,
// Z -81..119) overlapping it in the junction. DrawFloorGrid leaves the matrix
// moved, hence the brackets.
struct TRoadSurface {
    float X, Z;
    int32_t Rows, PerRow;
};
constexpr TRoadSurface kRoadSurfaces[] = {{-100, -80, 10, 100}, {-15, -80, 100, 10}};
constexpr float kRoadTile = 2;

void DrawRoadSurfaces()
{
    for (const TRoadSurface& r : kRoadSurfaces) {
        SetColour(kRoadSurface);
        PushM();
        TranslateM(r.X, 0, r.Z);
        DrawFloorGrid(kRoadTile, static_cast<float>(r.Rows), static_cast<float>(r.PerRow));
        PopM();
    }
}

// A dashed centre line: one tiled dash, then a step to the next, Count times.
struct TDashLine {
    float X, Y, Z;
    int32_t Rows, PerRow, Count;
    float StepX, StepZ;
};

constexpr TDashLine kDashLines[] = {
    {-100, 0.05f, -71, 1, 5, 12, 7, 0},  // road along X, -X part
    {12, 0.05f, -71, 1, 5, 14, 7, 0},    // road along X, +X part (past the road's end)
    {-4, 0.05f, -50, 5, 1, 25, 0, 7},    // road along Z, the last dash centred on its end
};

void DrawDashLine(const TDashLine& d)
{
    SetColour(kCentreDash);
    PushM();
    TranslateM(d.X, d.Y, d.Z);
    for (int32_t i = 0; i < d.Count; ++i) {
        DrawTiledFace(d.Rows, d.PerRow, fcTop, 0.5f);
        TranslateM(d.StepX, 0, d.StepZ);
    }
    PopM();
}

// Edge lines about one unit inside the kerbs; the +Z side of the road along X
// leaves the gap where the road along Z joins.
constexpr TElement kEdgeLinesAlongX[] = {
    {&kEdgeLine, 0, 0, 0, 1, 800, fcTop, 0.25f},
    {&kEdgeLine, 0, 0, 18, 1, 350, fcTop, 0.25f},
    {&kEdgeLine, 105.5f, 0, 18, 1, 370, fcTop, 0.25f},
};
constexpr TElement kEdgeLinesAlongZ[] = {
    {&kEdgeLine, 0, 0, 0, 700, 1, fcTop, 0.25f},
    {&kEdgeLine, -18.25f, 0, 0, 700, 1, fcTop, 0.25f},
};
constexpr TGroup kEdgeLineGroups[] = {
    {-100.5f, 0.05f, -80, kEdgeLinesAlongX},
    {5, 0.05f, -62, kEdgeLinesAlongZ},
};

// Sidewalks along the road along X: a kerb face, the walking surface 0.5 up,
// and the second kerb face 10 further along -Z.
constexpr TElement kSidewalkMinusZ[] = {
    {&kKerb, 0, 0, 0, 400, 1, fcFront, 0.5f},
    {&kSidewalk, -0.25f, 0.5f, -9, 5, 100, fcTop, 2},
    {&kKerb, 0, 0, -10, 400, 1, fcBack, 0.5f},
};
constexpr TElement kSidewalkPlusZWest[] = {
    {&kKerb, 0, 0, 0, 150, 1, fcFront, 0.5f},
    {&kSidewalk, -0.25f, 0.5f, -9, 5, 38, fcTop, 2},
    {&kKerb, 0, 0, -10, 170, 1, fcBack, 0.5f},
};
constexpr TElement kSidewalkPlusZEast[] = {
    {&kKerb, 0, 0, 0, 172, 1, fcFront, 0.5f},
    {&kSidewalk, -0.25f, 0.5f, -9, 5, 43, fcTop, 2},
    {&kKerb, -9, 0, -10, 190, 1, fcBack, 0.5f},
};
constexpr TGroup kSidewalksAlongX[] = {
    {-98.75f, 0, -81, kSidewalkMinusZ},
    {-98.75f, 0, -51, kSidewalkPlusZWest},
    {15.25f, 0, -51, kSidewalkPlusZEast},
};

// The two kerb faces of a sidewalk along the road along Z, 10 apart.
constexpr TElement kKerbAlongZ[] = {
    {&kKerb, 0, 0, 0, 360, 1, fcLeft, 0.5f},
    {&kKerb, 10, 0, 0, 360, 1, fcRight, 0.5f},
};

// A sidewalk along the road along Z, from its -X kerb: 90 rows of five 2 x 2
// slabs between two kerb faces 10 apart.
// Where the sidewalks along the road along Z start: their -X kerbs' x, and z.
constexpr float kSidewalksAlongZ[] = {6, -24};
constexpr float kSidewalkAlongZStart = -60.75f;

void DrawSidewalkAlongZ(float x)
{
    PushM();
    TranslateM(x, 0, kSidewalkAlongZStart);
    DrawElement(kKerbAlongZ[0]);
    PushM();
    TranslateM(0, 0.5f, 0.75f);
    for (int row = 0; row < 90; ++row) {
        for (int slab = 0; slab < 5; ++slab) {
            SetColour(kSidewalk);
            DrawTiledFace(1, 1, fcTop, 2);
            TranslateM(2, 0, 0);
        }
        TranslateM(-10, 0, 2);
    }
    PopM();
    DrawElement(kKerbAlongZ[1]);
    PopM();
}

}  // namespace

void AddRoadOccluders(TFramePlan& plan, const TMatrix& base)
{
    // The road surfaces: DrawFloorGrid's tile c of row r spans x from
    // (c + 1/2) s to (c + 3/2) s and z from (r - 1/2) s to (r + 1/2) s.
    for (const TRoadSurface& r : kRoadSurfaces) {
        TMatrix m = base;
        m.Translate(r.X, 0, r.Z);
        plan.AddFaceOccluder(m, {fcTop, r.Rows, r.PerRow, kRoadTile, {kRoadTile / 2, 0, 0}});
    }
    auto element = [&plan](TMatrix m, const TElement& e) {
        m.Translate(e.X, e.Y, e.Z);
        plan.AddFaceOccluder(m, {e.Face, e.Rows, e.PerRow, e.Size, {0, 0, 0}});
    };
    for (const TGroup& g : kSidewalksAlongX) {
        TMatrix m = base;
        m.Translate(g.X, g.Y, g.Z);
        for (const TElement& e : g.Elements)
            element(m, e);
    }
    for (float x : kSidewalksAlongZ) {
        TMatrix m = base;
        m.Translate(x, 0, kSidewalkAlongZStart);
        element(m, kKerbAlongZ[0]);
        element(m, kKerbAlongZ[1]);
    }
}

void DrawRoads()
{
    PushM();
    DrawRoadSurfaces();
    // The road surfaces are most of this group's rasterizing: handed on now
    // (see the flushes in Frame.cpp), they are rasterized while the markings
    // and sidewalks are planned and issued.
    glFlush();
    PushM();
    for (const TDashLine& d : kDashLines)
        DrawDashLine(d);
    for (const TGroup& g : kEdgeLineGroups)
        DrawGroup(g);
    PopM();
    PopM();
    for (const TGroup& g : kSidewalksAlongX)
        DrawGroup(g);
    for (float x : kSidewalksAlongZ)
        DrawSidewalkAlongZ(x);
}
