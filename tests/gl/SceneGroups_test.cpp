// SPDX-License-Identifier: MIT
// The scene groups (lawns, roads, buildings, kiosk) drawn from an identity
// base matrix and read back through coloured GL_FEEDBACK, so vertices come
// back in scene coordinates: tile counts, where each element lies, its
// colour, and the matrix each group leaves behind.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "scene/Groups.h"
#include "tests/support/ColourFeedback.h"
#include "tests/support/ExpectGeometry.h"
#include "tests/support/GLTestFixture.h"
#include "tests/support/LitNormals.h"

namespace {

using SceneGroupsTest = HeadlessGLTest<1024, 1024>;

constexpr double kTol = 2e-3;  // a fraction of the smallest tile (0.25)
const Box kSceneBox{-130, 140, -5, 65, -180, 130};

struct Rgb {
    double r, g, b;
};

struct Tile {
    Extent extent;
    Rgb colour;
};

// Pairs feedback triangles into tiles (one GL_QUADS tile gives two).
std::vector<Tile> TilesOf(const std::vector<ColouredPolygon>& polys)
{
    std::vector<Tile> tiles;
    for (size_t i = 0; i + 1 < polys.size(); i += 2) {
        const Rgba& c = polys[i].colours[0];
        tiles.push_back({ExtentOfPolygons(polys, i, 2), {c.r, c.g, c.b}});
    }
    return tiles;
}

struct Drawn {
    std::vector<Tile> tiles;
    bool matrixRestored = false;
    GLenum error = GL_NO_ERROR;
};

// Whether the group leaves a non-trivial model-view matrix and the stack
// depth exactly as it found them (drawn once to the surface, not captured).
bool RestoresMatrix(const std::function<void()>& group)
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(3, -2, -7);
    glRotatef(25, 0, 1, 0);
    std::vector<float> before(16), after(16);
    GLint depthBefore = 0, depthAfter = 0;
    glGetFloatv(GL_MODELVIEW_MATRIX, before.data());
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthBefore);
    group();
    glGetFloatv(GL_MODELVIEW_MATRIX, after.data());
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthAfter);
    return before == after && depthBefore == depthAfter;
}

// Draws with lighting off, so each vertex carries the current colour.
Drawn Draw(int w, int h, const std::function<void()>& group)
{
    Drawn d;
    d.tiles = TilesOf(CaptureColouredFeedback(kSceneBox, w, h, group));
    d.matrixRestored = RestoresMatrix(group);
    d.error = glGetError();  // a stack overflow or underflow shows here
    return d;
}

Extent ExtentOfTiles(const std::vector<Tile>& tiles, size_t first = 0, size_t count = SIZE_MAX)
{
    Extent e;
    for (size_t i = first; i < tiles.size() && i - first < count; ++i) {
        e.add({tiles[i].extent.xmin, tiles[i].extent.ymin, tiles[i].extent.zmin});
        e.add({tiles[i].extent.xmax, tiles[i].extent.ymax, tiles[i].extent.zmax});
    }
    return e;
}

bool SameColour(const Rgb& a, const Rgb& b)
{
    return std::abs(a.r - b.r) < 1e-3 && std::abs(a.g - b.g) < 1e-3 && std::abs(a.b - b.b) < 1e-3;
}

std::vector<Tile> OfColour(const std::vector<Tile>& tiles, const Rgb& c)
{
    std::vector<Tile> out;
    for (const Tile& t : tiles)
        if (SameColour(t.colour, c))
            out.push_back(t);
    return out;
}

bool SameDirection(const Vec3& a, const Vec3& b)
{
    return std::abs(a.x - b.x) < 1e-3 && std::abs(a.y - b.y) < 1e-3 && std::abs(a.z - b.z) < 1e-3;
}

void ExpectRestored(const Drawn& d)
{
    EXPECT_TRUE(d.matrixRestored);
    EXPECT_EQ(d.error, static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(SceneGroupsTest, LawnsLieBelowTheGroundInTheirThreeBlocks)
{
    const Drawn d = Draw(kWidth, kHeight, DrawLawns);
    ExpectRestored(d);
    ASSERT_EQ(d.tiles.size(), 2940u);
    EXPECT_EQ(OfColour(d.tiles, {0.1, 0.3, 0.1}).size(), d.tiles.size());
    const struct {
        size_t tiles;
        Box covers;
    } lawns[] = {{1050, {-100, 100, -1, -1, -172, -88}},
                 {900, {-100, -20, -1, -1, -62, 118}},
                 {990, {10, 98, -1, -1, -62, 118}}};
    size_t first = 0;
    for (const auto& lawn : lawns) {
        SCOPED_TRACE(::testing::Message() << "lawn from tile " << first);
        ExpectExtent(ExtentOfTiles(d.tiles, first, lawn.tiles), lawn.covers, kTol);
        first += lawn.tiles;
    }
}

// The 25 steps of the network in drawing order, each with its colour, tile
// count, facing and the rectangle it covers.
TEST_F(SceneGroupsTest, RoadNetworkStepByStep)
{
    const Rgb road{0.1, 0.1, 0.1}, dash{0.6, 0.6, 0.6}, line{0.4, 0.4, 0}, kerb{0.2, 0.2, 0.2}, walk{0.3, 0.3, 0.2};
    const Vec3 up{0, 1, 0}, plusX{1, 0, 0}, minusX{-1, 0, 0}, plusZ{0, 0, 1}, minusZ{0, 0, -1};
    const struct {
        int step;
        Rgb colour;
        size_t tiles;
        Vec3 facing;
        Box covers;
    } steps[] = {
        {1, road, 1000, up, {-99, 101, 0, 0, -81, -61}},
        {2, road, 1000, up, {-14, 6, 0, 0, -81, 119}},
        {3, dash, 60, up, {-100, -20.5, 0.05, 0.05, -71.25, -70.75}},
        {4, dash, 70, up, {12, 105.5, 0.05, 0.05, -71.25, -70.75}},
        {5, dash, 125, up, {-4, -3.5, 0.05, 0.05, -50.25, 120.25}},
        {6, line, 800, up, {-100.5, 99.5, 0.05, 0.05, -80.125, -79.875}},
        {7, line, 350, up, {-100.5, -13, 0.05, 0.05, -62.125, -61.875}},
        {8, line, 370, up, {5, 97.5, 0.05, 0.05, -62.125, -61.875}},
        {9, line, 700, up, {5, 5.25, 0.05, 0.05, -62.125, 112.875}},
        {10, line, 700, up, {-13.25, -13, 0.05, 0.05, -62.125, 112.875}},
        {11, kerb, 400, plusZ, {-99, 101, 0, 0.5, -81, -81}},
        {12, walk, 500, up, {-99, 101, 0.5, 0.5, -91, -81}},
        {13, kerb, 400, minusZ, {-99, 101, 0, 0.5, -91, -91}},
        {14, kerb, 150, plusZ, {-99, -24, 0, 0.5, -51, -51}},
        {15, walk, 190, up, {-99, -23, 0.5, 0.5, -61, -51}},
        {16, kerb, 170, minusZ, {-99, -14, 0, 0.5, -61, -61}},
        {17, kerb, 172, plusZ, {15, 101, 0, 0.5, -51, -51}},
        {18, walk, 215, up, {15, 101, 0.5, 0.5, -61, -51}},
        {19, kerb, 190, minusZ, {6, 101, 0, 0.5, -61, -61}},
        {20, kerb, 360, minusX, {6, 6, 0, 0.5, -61, 119}},
        {21, walk, 450, up, {6, 16, 0.5, 0.5, -61, 119}},
        {22, kerb, 360, plusX, {16, 16, 0, 0.5, -61, 119}},
        {23, kerb, 360, minusX, {-24, -24, 0, 0.5, -61, 119}},
        {24, walk, 450, up, {-24, -14, 0.5, 0.5, -61, 119}},
        {25, kerb, 360, plusX, {-14, -14, 0, 0.5, -61, 119}},
    };
    const Drawn d = Draw(kWidth, kHeight, DrawRoads);
    ExpectRestored(d);
    ASSERT_EQ(d.tiles.size(), 9902u);
    const auto normals = CaptureNormals(kSceneBox, kWidth, kHeight, DrawRoads);
    ASSERT_EQ(normals.size(), 2 * d.tiles.size());

    size_t first = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(::testing::Message() << "step " << s.step << " from tile " << first);
        ExpectExtent(ExtentOfTiles(d.tiles, first, s.tiles), s.covers, kTol);
        for (size_t t = first; t < first + s.tiles; ++t) {
            ASSERT_TRUE(SameColour(d.tiles[t].colour, s.colour)) << "tile " << t;
            ASSERT_TRUE(SameDirection(normals[2 * t][0], s.facing)) << "tile " << t;
        }
        first += s.tiles;
    }
}

TEST_F(SceneGroupsTest, KioskBoxAndTiltedRoof)
{
    const Drawn d = Draw(kWidth, kHeight, DrawKiosk);
    ExpectRestored(d);
    ASSERT_EQ(d.tiles.size(), 272u);
    EXPECT_EQ(OfColour(d.tiles, {0.3, 0.3, 0.6}).size(), d.tiles.size());

    // The box comes first: 130 wall and floor tiles, its right wall one higher.
    ExpectExtent(ExtentOfTiles(d.tiles, 0, 130), {-20.5, -15.5, 0.5, 6.5, -50, -45}, kTol);

    // The roof slab x -0.5..7.5, y 5..6, z 0..7 of a frame at (-21, -0.5, -51)
    // tilted 10 degrees about Z: its extent in the scene from its corners.
    const double c = std::cos(10 * M_PI / 180), s = std::sin(10 * M_PI / 180);
    Extent roof;
    for (double x : {-0.5, 7.5})
        for (double y : {5.0, 6.0})
            for (double z : {0.0, 7.0})
                roof.add({-21 + x * c - y * s, -0.5 + x * s + y * c, -51 + z});
    ExpectExtent(ExtentOfTiles(d.tiles, 130), {roof.xmin, roof.xmax, roof.ymin, roof.ymax, roof.zmin, roof.zmax}, kTol);

    // Every face looks out of the solid it bounds: the box, or the roof slab.
    const Vec3 boxCentre{-18, 3, -47.5};
    const Vec3 slabCentre{-21 + 3.5 * c - 5.5 * s, -0.5 + 3.5 * s + 5.5 * c, -47.5};
    const auto normals = CaptureNormals(kSceneBox, kWidth, kHeight, DrawKiosk);
    ASSERT_EQ(normals.size(), 2 * d.tiles.size());
    for (size_t t = 0; t < d.tiles.size(); ++t) {
        const Extent& e = d.tiles[t].extent;
        const Vec3& solid = t < 130 ? boxCentre : slabCentre;
        const Vec3& n = normals[2 * t][0];
        const double out = n.x * ((e.xmin + e.xmax) / 2 - solid.x) + n.y * ((e.ymin + e.ymax) / 2 - solid.y) +
                           n.z * ((e.zmin + e.zmax) / 2 - solid.z);
        EXPECT_GT(out, 0.0) << "tile " << t;
    }
}

TEST_F(SceneGroupsTest, BuildingModelAndRotationOrder)
{
    const struct {
        const char* name;
        TBuildingPlacement at;
        Box covers;
    } cases[] = {
        {"model at the origin", {0, 0, 0, 0, 0, 0, 1, 1, 1}, {-1, 41, 0, 56, -15, 1}},
        // T.Rx.Ry.Rz: turned about Y first, then about X.
        {"RotX 90 after RotY 90", {0, 0, 0, 90, 90, 0, 0.2f, 0.4f, 0.6f}, {-15, 1, -1, 41, 0, 56}},
        {"RotZ 90", {0, 0, 0, 0, 0, 90, 0.9f, 0.1f, 0.3f}, {-56, 0, -1, 41, -15, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TBuildingPlacement& b = c.at;
        const Drawn d = Draw(kWidth, kHeight, [&] { DrawBuilding(b); });
        ExpectRestored(d);
        EXPECT_EQ(d.tiles.size(), 2422u);
        EXPECT_EQ(OfColour(d.tiles, {b.R, b.G, b.B}).size(), d.tiles.size());
        ExpectExtent(ExtentOfTiles(d.tiles), c.covers, kTol);
    }
}

TEST_F(SceneGroupsTest, PlacedBuildingsStandWhereTheTableSays)
{
    // Rows 1, 6, 9, 13 and 17: every rotation, and one reaching past the road's end.
    const struct {
        int row;
        Box ground;  // X and Z; Y is the sidewalk level up to the roof
        Vec3 front;  // the way the model's +Z front faces in the scene
    } rows[] = {{1, {19, 35, 0.5, 56.5, -49, -7}, {-1, 0, 0}},
                {6, {84, 126, 0.5, 56.5, -49, -33}, {0, 0, -1}},
                {9, {-42, -26, 0.5, 56.5, -26, 16}, {1, 0, 0}},
                {13, {-76, -34, 0.5, 56.5, -110, -94}, {0, 0, 1}},
                {17, {14, 30, 0.5, 56.5, -166, -124}, {-1, 0, 0}}};
    // The upper block's first wall, its front left of the recess, follows the
    // pillars (384 tiles), the ground floor (192) and the underside (155).
    constexpr size_t kFrontWall = 384 + 192 + 155, kFrontWallTiles = size_t{7} * 24;
    for (const auto& r : rows) {
        SCOPED_TRACE(::testing::Message() << "placement row " << r.row);
        const TBuildingPlacement& b = BuildingPlacements[r.row - 1];
        const Drawn d = Draw(kWidth, kHeight, [&] { DrawBuilding(b); });
        ExpectRestored(d);
        EXPECT_EQ(d.tiles.size(), 2422u);
        EXPECT_EQ(OfColour(d.tiles, {b.R, b.G, b.B}).size(), d.tiles.size());
        ExpectExtent(ExtentOfTiles(d.tiles), r.ground, kTol);
        const auto normals = CaptureNormals(kSceneBox, kWidth, kHeight, [&] { DrawBuilding(b); });
        ASSERT_EQ(normals.size(), 2 * d.tiles.size());
        for (size_t t = kFrontWall; t < kFrontWall + kFrontWallTiles; ++t)
            ASSERT_TRUE(SameDirection(normals[2 * t][0], r.front)) << "tile " << t;
    }
}

}  // namespace
