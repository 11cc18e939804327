// SPDX-License-Identifier: MIT
// The tiling primitives and the solid cube on a real (headless Mesa) context,
// read back through GL_FEEDBACK: tile counts, positions, extents, normals,
// winding and the matrix each primitive leaves behind.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "scene/Primitives.h"
#include "tests/support/ColourFeedback.h"
#include "tests/support/ExpectGeometry.h"
#include "tests/support/Feedback.h"
#include "tests/support/GLTestFixture.h"
#include "tests/support/LitNormals.h"

namespace {

using PrimitivesTest = HeadlessGLTest<512, 512>;

constexpr double kTol = 1e-4;
const Box kSmallBox{-10, 10, -10, 10, -10, 10};

// Returns (b - a) x (c - a), which points to the side from which a, b, c run counter-clockwise. It
// is zero for a collapsed triangle, so the strict "greater than 0" checks below fail on those as
// well.
Vec3 Cross(const Vec3& a, const Vec3& b, const Vec3& c)
{
    const Vec3 u{b.x - a.x, b.y - a.y, b.z - a.z}, v{c.x - a.x, c.y - a.y, c.z - a.z};
    return {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
}

double Dot(const Vec3& a, const Vec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

void ExpectNear(const Vec3& got, const Vec3& want, const char* what)
{
    EXPECT_NEAR(got.x, want.x, kTol) << what;
    EXPECT_NEAR(got.y, want.y, kTol) << what;
    EXPECT_NEAR(got.z, want.z, kTol) << what;
}

// Normal and winding are separate because they need not agree: the fcTop, fcBack and fcRight cases
// expect a normal opposite to the side their vertices wind towards.
struct FaceCase {
    int rows, perRow, face;
    float size;
    Box covers;
    Vec3 normal;
    Vec3 winding;  // the direction from which the vertex order runs counter-clockwise
};

// Centre of tile (r, c) in the primitive's local coordinates, and the sides
// of its bounding box: rows run along +X (floors) or upwards (walls).
Vec3 TileCentre(int face, int r, int c, double s)
{
    // Tiles start at the origin along their row, while rows are centred on it, hence the half tile
    // in only one term. For s = 2, tile (2, 3) has along = 7 and across = 4.
    const double along = c * s + s / 2, across = r * s;
    if (face == fcBottom || face == fcTop)
        return {along, 0, across};
    if (face == fcFront || face == fcBack)
        return {across, along, 0};
    return {0, along, across};
}

Vec3 TileSides(int face, double s)
{
    if (face == fcBottom || face == fcTop)
        return {s, 0, s};
    if (face == fcFront || face == fcBack)
        return {s, s, 0};
    return {0, s, s};
}

// Where rows and perRow differ, swapping them would change the covered box. For {3, 4, fcLeft,
// 2.0f}, Y runs from 0 to 4 * 2 = 8 and Z from -1 to 2.5 * 2 = 5.
const FaceCase kFaceCases[] = {
    {1, 1, fcTop, 2.0f, {0, 2, 0, 0, -1, 1}, {0, 1, 0}, {0, -1, 0}},
    {2, 8, fcFront, 1.0f, {-0.5, 1.5, 0, 8, 0, 0}, {0, 0, 1}, {0, 0, 1}},
    {3, 4, fcLeft, 2.0f, {0, 0, 0, 8, -1, 5}, {-1, 0, 0}, {-1, 0, 0}},
    {5, 5, fcBack, 1.0f, {-0.5, 4.5, 0, 5, 0, 0}, {0, 0, -1}, {0, 0, 1}},
    {7, 8, fcBottom, 1.0f, {0, 8, 0, 0, -0.5, 6.5}, {0, -1, 0}, {0, -1, 0}},
    {2, 3, fcRight, 0.5f, {0, 0, 0, 1.5, -0.25, 0.75}, {1, 0, 0}, {-1, 0, 0}},
};

TEST_F(PrimitivesTest, TiledFaceLaysItsTilesInOrderWithNormalAndWinding)
{
    for (const FaceCase& fc : kFaceCases) {
        SCOPED_TRACE(::testing::Message()
                     << "DrawTiledFace(" << fc.rows << ", " << fc.perRow << ", " << fc.face << ", " << fc.size << ")");
        std::vector<float> before, after;
        int depthBefore = 0, depthAfter = 0;
        // Matrix and depth are read inside the callback, right around the call, so they measure
        // DrawTiledFace alone and not the capture's own setup.
        const auto polys = CaptureColouredFeedback(kSmallBox, kWidth, kHeight, [&] {
            before = ModelViewMatrix();
            depthBefore = ModelViewDepth();
            DrawTiledFace(fc.rows, fc.perRow, fc.face, fc.size);
            after = ModelViewMatrix();
            depthAfter = ModelViewDepth();
        });
        const int tiles = fc.rows * fc.perRow;
        // Each tile comes back as two triangles. This has to be an ASSERT, because the loop below
        // indexes the polygons in pairs.
        ASSERT_EQ(polys.size(), static_cast<size_t>(2 * tiles));
        ExpectExtent(ExtentOfPolygons(polys), fc.covers);
        // The shared description of the layout says the same.
        TFaceAxes ax;
        ASSERT_TRUE(FaceAxesOf(fc.face, ax));
        // The axis that is neither TileAxis nor RowAxis stays 0 to 0, as the face is flat. For {2,
        // 3, fcRight, 0.5f}, the tile axis gets 0 to 1.5 and the row axis -0.25 to 0.75.
        double lo[3] = {}, hi[3] = {};
        lo[ax.TileAxis] = 0;
        hi[ax.TileAxis] = fc.perRow * fc.size;
        lo[ax.RowAxis] = -fc.size / 2.0;
        hi[ax.RowAxis] = (fc.rows - 0.5) * fc.size;
        ExpectExtent({lo[0], hi[0], lo[1], hi[1], lo[2], hi[2]}, fc.covers);
        const double n[3] = {ax.Normal == 0 ? ax.Sign : 0.0, ax.Normal == 1 ? ax.Sign : 0.0,
                             ax.Normal == 2 ? ax.Sign : 0.0};
        ExpectNear({n[0], n[1], n[2]}, fc.normal, "the described normal");
        // Compared exactly, without kTol, so even a small rounding drift left in the matrix fails.
        EXPECT_EQ(after, before);
        EXPECT_EQ(depthAfter, depthBefore);

        for (int t = 0; t < tiles; ++t) {
            // Triangles 2t and 2t + 1 form tile t, which ties the test to drawing order: with
            // perRow = 4, tile 6 must be row 1, column 2.
            const Extent e = ExtentOfPolygons(polys, size_t{2} * t, 2);
            const Vec3 centre{(e.xmin + e.xmax) / 2, (e.ymin + e.ymax) / 2, (e.zmin + e.zmax) / 2};
            ExpectNear(centre, TileCentre(fc.face, t / fc.perRow, t % fc.perRow, fc.size), "tile centre");
            ExpectNear({e.xmax - e.xmin, e.ymax - e.ymin, e.zmax - e.zmin}, TileSides(fc.face, fc.size), "tile sides");
        }
        for (const auto& p : polys)
            EXPECT_GT(Dot(Cross(p.vertices[0], p.vertices[1], p.vertices[2]), fc.winding), 0.0);

        // Normals come from a second capture of the same call, so the polygon counts must match
        // before the two can be compared.
        const auto normals =
            CaptureNormals(kSmallBox, kWidth, kHeight, [&] { DrawTiledFace(fc.rows, fc.perRow, fc.face, fc.size); });
        ASSERT_EQ(normals.size(), polys.size());
        for (const auto& perVertex : normals)
            for (const Vec3& n : perVertex)
                ExpectNear(n, fc.normal, "normal");
    }
}

TEST_F(PrimitivesTest, TiledFaceDrawsNothingForEmptyCountsOrUnknownFace)
{
    // Each case has just one bad argument, so a guard missing for that argument can't be hidden by
    // another.
    const struct {
        int rows, perRow, face;
    } cases[] = {{0, 5, fcTop}, {5, 0, fcTop}, {5, 5, 6}, {-2, 3, fcFront}, {3, -1, fcLeft}, {5, 5, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rows << ", " << c.perRow << ", face " << c.face);
        std::vector<float> before, after;
        int depthBefore = 0, depthAfter = 0;
        const auto prims = CaptureFeedback(kSmallBox, kWidth, kHeight, [&] {
            // Starts from a matrix that is not the identity, so a call that reset it instead of
            // leaving it alone would be noticed.
            glTranslatef(0.5f, -1.0f, 2.0f);
            glRotatef(30, 1, 1, 0);
            before = ModelViewMatrix();
            depthBefore = ModelViewDepth();
            DrawTiledFace(c.rows, c.perRow, c.face, 1.0f);
            after = ModelViewMatrix();
            depthAfter = ModelViewDepth();
        });
        EXPECT_TRUE(prims.empty());
        EXPECT_EQ(after, before);
        EXPECT_EQ(depthAfter, depthBefore);
    }
    // GL keeps an error flag until it is read, so one check after the loop covers all the cases,
    // including a stack underflow.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The matrix DrawFloorGrid leaves, as a translation from the one it found.
Vec3 TranslationOf(const std::vector<float>& m)
{
    // OpenGL matrices are column-major, so elements 12 to 14 hold the translation. They equal the
    // distance moved only when the starting matrix is the identity.
    return {m[12], m[13], m[14]};
}

TEST_F(PrimitivesTest, FloorGridOfTheRoadCoversItsRectangleAndMovesTheMatrix)
{
    std::vector<float> after;
    // Wider than kSmallBox because this grid reaches X = 101 and Z = -81, and feedback returns
    // geometry only after clipping.
    const Box box{-120, 120, -5, 5, -100, 100};
    const auto prims = CaptureFeedback(box, kWidth, kHeight, [&] {
        glTranslatef(-100, 0, -80);
        DrawFloorGrid(2, 10, 100);
        after = ModelViewMatrix();
    });
    EXPECT_EQ(CountKind(prims, FeedbackPrimitive::Polygon), 2u * 1000u);
    const Extent e = ExtentOf(prims);
    // In X the grid starts half a tile past the translated origin: -100 + 1 = -99, then 100 tiles
    // of 2 reach 101. In Z the first row is centred on -80, so it starts at -81 and ten rows end
    // at -61.
    ExpectExtent(e, {-99, 101, 0, 0, -81, -61});
    ExpectNear(TranslationOf(after), {-100, 0, -60}, "matrix left 10 rows of 2 further along +Z");
}

TEST_F(PrimitivesTest, FloorGridRoundsItsCountsHalfToEven)
{
    // Ties go to the even count (2.5 gives 2, 3.5 gives 4), and negative counts act as 0.
    const struct {
        float rows, perRow;
        int wantRows, wantPerRow;
    } cases[] = {{2.5f, 3, 2, 3}, {3.5f, 3, 4, 3}, {3, 2.5f, 3, 2}, {2, 3.5f, 2, 4},
                 {0.4f, 3, 0, 3}, {-1, 3, 0, 3},   {4, 0, 4, 0},    {2, -3, 2, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "DrawFloorGrid(1, " << c.rows << ", " << c.perRow << ")");
        std::vector<float> after;
        // Starts at -1, which is no valid depth, so the check fails if the callback never runs.
        int depthAfter = -1;
        const auto prims = CaptureFeedback(kSmallBox, kWidth, kHeight, [&] {
            DrawFloorGrid(1, c.rows, c.perRow);
            after = ModelViewMatrix();
            depthAfter = ModelViewDepth();
        });
        EXPECT_EQ(CountKind(prims, FeedbackPrimitive::Polygon), 2u * c.wantRows * c.wantPerRow);
        // With tiles of size 1 the Z shift equals the row count. It doesn't depend on perRow: {4,
        // 0} draws nothing yet still moves 4.
        EXPECT_NEAR(TranslationOf(after).z, c.wantRows, kTol);
        EXPECT_EQ(depthAfter, 1);
    }
}

TEST_F(PrimitivesTest, SolidCubeHasSixOutwardFacesOfTheGivenEdge)
{
    const auto polys = CaptureColouredFeedback(kSmallBox, kWidth, kHeight, [] { glutSolidCube(0.5); });
    ASSERT_EQ(polys.size(), 12u);
    ExpectExtent(ExtentOfPolygons(polys), {-0.25, 0.25, -0.25, 0.25, -0.25, 0.25});

    const auto normals = CaptureNormals(kSmallBox, kWidth, kHeight, [] { glutSolidCube(0.5); });
    ASSERT_EQ(normals.size(), polys.size());
    for (size_t p = 0; p < polys.size(); ++p) {
        const auto& v = polys[p].vertices;
        // Each triangle is half a face, so its centroid has one component of 0.25 in size and two
        // of 0.25 / 3, about 0.083. The 0.2 threshold keeps the first, and multiplying by 4 makes
        // it a unit axis.
        const Vec3 centroid{(v[0].x + v[1].x + v[2].x) / 3, (v[0].y + v[1].y + v[2].y) / 3,
                            (v[0].z + v[1].z + v[2].z) / 3};
        // The centroid can stand in for the outward direction only because the cube is convex and
        // centred on the origin.
        EXPECT_GT(Dot(Cross(v[0], v[1], v[2]), centroid), 0.0) << "winds counter-clockwise from outside";
        // The face's own axis is the centroid's largest component (0.25).
        const Vec3 axis{std::abs(centroid.x) > 0.2 ? centroid.x * 4 : 0,
                        std::abs(centroid.y) > 0.2 ? centroid.y * 4 : 0,
                        std::abs(centroid.z) > 0.2 ? centroid.z * 4 : 0};
        for (const Vec3& n : normals[p])
            ExpectNear(n, axis, "outward unit normal");
    }
}

}  // namespace
