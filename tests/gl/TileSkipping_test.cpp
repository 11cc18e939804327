// SPDX-License-Identifier: MIT
// Tile skipping on a headless context, against the literal frame (every
// tile drawn):
//  - for every view of the camera path, every primitive the program's frame
//    sends to the screen (GL_FEEDBACK) is one of the literal frame's, in the
//    same order and with the same window coordinates, depths and colours
//    (what it leaves out are tiles outside the view and hidden faces), and
//    the pixels of the two frames are the same (colour and depth);
//  - a still view is still: the same view renders the same colour and depth
//    again and again, even when the driver's immediate-mode buffer fills up
//    at a different place in every rendering;
//  - single faces near the planes of the clip volume are drawn or left out
//    as they must be, by feedback and by the count of skipped tiles;
//  - a far face partly behind a nearer one, in seeded random places, looks
//    the same with hidden tiles left out as with every tile drawn, wherever
//    the nearer face's outline crosses the far face's rows (a run of hidden
//    tiles or rows is asked about as one, so its end is where a fault would
//    show).
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "commands/ProgramState.h"
#include "navigation/CameraPath.h"
#include "scene/FaceGrid.h"
#include "scene/Frame.h"
#include "scene/FramePlan.h"
#include "scene/Primitives.h"
#include "scene/TileVisibility.h"
#include "tests/gl/FramePictures.h"
#include "tests/support/GLTestFixture.h"

// Test names and failure messages show a view by its name.
static void PrintTo(const TPathView& view, std::ostream* os)
{
    *os << view.Name;
}

namespace {

constexpr int kW = 480, kH = 270;

// Every primitive draw() sends to the screen, as GL_3D_COLOR feedback: the
// tokens, window coordinates, depths and colours, exactly as GL reports them.
std::vector<GLfloat> Feedback(const std::function<void()>& draw)
{
    std::vector<GLfloat> buffer(1 << 20);
    while (true) {
        glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
        glRenderMode(GL_FEEDBACK);
        draw();
        const GLint used = glRenderMode(GL_RENDER);
        if (used >= 0) {
            buffer.resize(static_cast<size_t>(used));
            return buffer;
        }
        buffer.resize(buffer.size() * 4);  // overflowed: again with room to spare
    }
}

// Index of the first difference between two streams, or -1.
long FirstDifference(const std::vector<GLfloat>& a, const std::vector<GLfloat>& b)
{
    const auto [ia, ib] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return ia == a.end() && ib == b.end() ? -1 : static_cast<long>(ia - a.begin());
}

// A GL_3D_COLOR feedback stream cut into its primitives (token and values).
std::vector<std::vector<GLfloat>> Primitives(const std::vector<GLfloat>& stream)
{
    constexpr size_t kVertex = 7;  // x, y, z, r, g, b, a
    std::vector<std::vector<GLfloat>> out;
    size_t i = 0;
    while (i < stream.size()) {
        const auto token = static_cast<GLenum>(stream[i]);
        size_t values = kVertex;  // points, bitmaps, pixel copies: one vertex
        if (token == GL_POLYGON_TOKEN && i + 1 < stream.size())
            values = 1 + static_cast<size_t>(stream[i + 1]) * kVertex;
        else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN)
            values = 2 * kVertex;
        else if (token == GL_PASS_THROUGH_TOKEN)
            values = 1;
        const size_t end = std::min(stream.size(), i + 1 + values);
        out.emplace_back(stream.begin() + static_cast<long>(i), stream.begin() + static_cast<long>(end));
        i = end;
    }
    return out;
}

// The first primitive of `part` that is not found, in order, among those of
// `whole` (-1 when `part` is a subsequence of `whole`).
long FirstNotIn(const std::vector<std::vector<GLfloat>>& part, const std::vector<std::vector<GLfloat>>& whole)
{
    size_t w = 0;
    for (size_t p = 0; p < part.size(); ++p) {
        while (w < whole.size() && whole[w] != part[p])
            ++w;
        if (w == whole.size())
            return static_cast<long>(p);
        ++w;
    }
    return -1;
}

void DrawFrame(const TCamera& cam)
{
    EXPECT_EQ(RenderFrame(kW, kH, cam), TFrameOutcome::Drawn);
}

// ---------------------------------------------------------------------------
// The camera path.

class PathViewTest : public HeadlessGLTest<kW, kH>, public ::testing::WithParamInterface<TPathView> {
protected:
    void SetUp() override
    {
        HeadlessGLTest::SetUp();
        EnterLitStartState();
    }
};

TEST_P(PathViewTest, FeedbackOfTheSkippingFrameIsPartOfTheLiteralFrames)
{
    const TCamera cam = GetParam().Camera;
    std::vector<GLfloat> literal, skipping;
    const TLeftOut literalOut = WithSkipping(false, [&] { literal = Feedback([&] { DrawFrame(cam); }); });
    const TLeftOut out = WithSkipping(true, [&] { skipping = Feedback([&] { DrawFrame(cam); }); });
    EXPECT_EQ(literalOut.Skipped + literalOut.Hidden, 0) << "the literal switch leaves nothing out";
    EXPECT_GT(out.Skipped, 0) << "every view of the path has tiles outside its view";
    ASSERT_FALSE(literal.empty());
    const auto literalPrims = Primitives(literal), skippingPrims = Primitives(skipping);
    EXPECT_EQ(FirstNotIn(skippingPrims, literalPrims), -1)
        << "the program's frame sends a primitive the literal frame does not";
    if (out.Hidden == 0) {
        EXPECT_EQ(FirstDifference(skipping, literal), -1) << "with nothing hidden the streams are the same";
    }
}

TEST_P(PathViewTest, PixelsOfTheSkippingFrameAreTheLiteralFramesAndStayStill)
{
    const TCamera cam = GetParam().Camera;
    // Renderings after different amounts of other immediate-mode drawing.
    TLeftOut out;
    const TPicture literalA = RenderPicture(kW, kH, cam, false, 0);
    const TPicture skippingA = RenderPicture(kW, kH, cam, true, 1000, &out);
    const TPicture literalB = RenderPicture(kW, kH, cam, false, 3001);
    const TPicture skippingB = RenderPicture(kW, kH, cam, true, 7);
    const TPicture skippingC = RenderPicture(kW, kH, cam, true, 5000);

    const TPictureDifference literalSpread = ComparePictures(literalA, literalB);
    EXPECT_EQ(literalSpread.Pixels, 0) << "two renderings of the literal frame differ: "
                                       << Describe(literalA, literalB, literalSpread);
    const std::pair<const TPicture*, const TPicture*> pairs[] = {
        {&skippingA, &literalA}, {&skippingB, &literalB}, {&skippingC, &literalA}};
    for (const auto& [skipping, literal] : pairs) {
        const TPictureDifference d = ComparePictures(*skipping, *literal);
        EXPECT_EQ(d.Pixels, 0) << "the program's frame differs from the literal frame (" << out.Skipped
                               << " tiles outside the view, " << out.Hidden
                               << " hidden tiles left out): " << Describe(*skipping, *literal, d);
    }
    EXPECT_EQ(ComparePictures(skippingA, skippingB).Pixels, 0) << "the program's frame of a still view changed";
    EXPECT_EQ(ComparePictures(skippingA, skippingC).Pixels, 0) << "the program's frame of a still view changed";
}

std::string ViewName(const ::testing::TestParamInfo<TPathView>& info)
{
    std::string name;
    for (char c : info.param.Name)
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += c;
    return name;
}

INSTANTIATE_TEST_SUITE_P(CameraPath, PathViewTest, ::testing::ValuesIn(CameraPath()), ViewName);

// ---------------------------------------------------------------------------
// Faces near the planes of the clip volume. The eye is at the origin looking
// down -Z; the near plane is at z = -2, and at z = -10 the left plane is at
// x = -10 tan 30 degrees * 480 / 270 = -10.26.

using ClipPlaneTest = HeadlessGLTest<kW, kH>;

struct FaceCase {
    const char* Name;
    float X, Y, Z;   // where the face's own origin is put
    bool FloorGrid;  // DrawFloorGrid(Size, Rows, PerRow) instead of DrawTiledFace
    int32_t Rows, PerRow, Face;
    float Size;
    int64_t Skipped;  // tiles left out
    bool Drawn;       // something reaches the screen
};

const FaceCase kFaceCases[] = {
    // One tile from z = -2.5 to -1.5, half a unit below the eye.
    {"one tile straddling the near plane", 0, -0.5f, -2, false, 1, 1, fcTop, 1, 0, true},
    // One upright tile from x = -11.26 to -9.26 at z = -10.
    {"one tile straddling the left plane", -10.26f, -1, -10, false, 1, 1, fcFront, 2, 0, true},
    {"one tile behind the viewer", 0, -1, 5, false, 1, 1, fcFront, 2, 1, false},
    // Rows from z = -5.25 to 0.75 in steps of one, x from -2 to 2: the two
    // rows nearer than z = -2 are left out, the row across it is drawn.
    {"a face reaching behind the near plane", -2, -1, -4.75f, false, 6, 4, fcTop, 1, 8, true},
    {"a floor grid reaching behind the near plane", -2.5f, -1, -4.75f, true, 6, 4, fcTop, 1, 8, true},
    {"a large face behind the viewer", -25, -1, 10, false, 50, 50, fcTop, 1, 2500, false},
};

void SetNearPlaneView()
{
    glViewport(0, 0, kW, kH);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(kFieldOfView, static_cast<double>(kW) / kH, kNearPlane, kFarPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glColor3f(1, 1, 1);
}

TEST_F(ClipPlaneTest, FacesAtThePlanesAreDrawnOrSkippedAsTheyMust)
{
    for (const FaceCase& f : kFaceCases) {
        SCOPED_TRACE(f.Name);
        std::vector<float> matrixAfter[2];
        std::vector<GLfloat> stream[2];
        int64_t skipped[2] = {};
        for (int on = 0; on < 2; ++on) {
            SetNearPlaneView();
            skipped[on] = WithSkipping(on == 1, [&] {
                              stream[on] = Feedback([&] {
                                  glPushMatrix();
                                  glTranslatef(f.X, f.Y, f.Z);
                                  if (f.FloorGrid)
                                      DrawFloorGrid(f.Size, static_cast<float>(f.Rows), static_cast<float>(f.PerRow));
                                  else
                                      DrawTiledFace(f.Rows, f.PerRow, f.Face, f.Size);
                                  matrixAfter[on].resize(16);
                                  glGetFloatv(GL_MODELVIEW_MATRIX, matrixAfter[on].data());
                                  glPopMatrix();
                              });
                          }).Skipped;
        }
        EXPECT_EQ(skipped[0], 0) << "the literal switch skips nothing";
        EXPECT_EQ(skipped[1], f.Skipped);
        EXPECT_EQ(!stream[1].empty(), f.Drawn);
        EXPECT_EQ(FirstDifference(stream[1], stream[0]), -1) << "skipping changed what reaches the screen";
        EXPECT_EQ(matrixAfter[1], matrixAfter[0]) << "skipping changed the matrix the primitive leaves";
    }
}

// ---------------------------------------------------------------------------
// A far face partly behind a nearer one.

using HiddenRunTest = HeadlessGLTest<kW, kH>;

// The nearer wall drawn first, as the plan's one occluder, then the far
// face (as a floor grid when floorGrid), skipping on or off; the state
// that decides what shows is the caller's. Returns the picture.
TPicture DrawNearerAndFar(const TFaceGrid& nearer, const TFaceGrid& far, bool floorGrid, bool skipping,
                          TLeftOut& leftOut)
{
    auto face = [](const TFaceGrid& g, bool grid, float red, float green) {
        PushM();
        TranslateM(g.T[0], g.T[1], g.T[2]);
        glColor3f(red, green, 0);
        if (grid)
            DrawFloorGrid(g.Size, static_cast<float>(g.Rows), static_cast<float>(g.PerRow));
        else
            DrawTiledFace(g.Rows, g.PerRow, g.Face, g.Size);
        PopM();
    };
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    leftOut = WithSkipping(skipping, [&] {
        const TGroupPlan plan([&](TFramePlan& own, const TMatrix& base) {
            TMatrix m = base;
            m.Translate(nearer.T[0], nearer.T[1], nearer.T[2]);
            own.AddFaceOccluder(m, {nearer.Face, nearer.Rows, nearer.PerRow, nearer.Size, {0, 0, 0}});
        });
        face(nearer, false, 1, 0);
        face(far, floorGrid, 0, 1);
    });
    glFinish();
    return ReadPicture(kW, kH);
}

// The state in which the depth test decides what shows, as the program
// draws (blending back to GL's own default).
void EnterDepthTestState()
{
    SetNearPlaneView();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
}

TEST_F(HiddenRunTest, AFarFacePartlyBehindANearerOneLooksTheSameWithHiddenTilesLeftOut)
{
    std::mt19937 seeds(20270102);
    int partlyHidden = 0;
    constexpr int kTrials = 48;
    for (int trial = 0; trial < kTrials; ++trial) {
        const uint32_t seed = seeds();
        std::mt19937 random(seed);
        auto uniform = [&random](double lo, double hi) {
            return std::uniform_real_distribution<double>(lo, hi)(random);
        };
        auto pick = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
        const float sizes[] = {0.25f, 0.5f, 1.0f};
        // The far one: a wall across the view, the ground as a tiled face,
        // or the ground as a floor grid (rows along z, tiles along x).
        const int kind = pick(3);
        const float s = sizes[pick(3)];
        TFaceGrid far{};
        if (kind == 0)
            far = {fcFront, static_cast<int32_t>(40 / s), static_cast<int32_t>(24 / s), s, {-20, -12, -30}};
        else
            far = {fcTop, static_cast<int32_t>(55 / s), static_cast<int32_t>(50 / s), s, {-25, -3, -60 + s / 2}};
        // The nearer one, a wall anywhere in front of it (in the view, across
        // its sides, or beside it).
        const float so = sizes[1 + pick(2)];
        const double z = uniform(6, 25), half = z * 0.6;
        const int32_t rows = static_cast<int32_t>(uniform(2, 14) / so),
                      perRow = static_cast<int32_t>(uniform(2, 10) / so);
        const TFaceGrid nearer{fcFront,
                               rows,
                               perRow,
                               so,
                               {static_cast<float>(uniform(-1.8 * half, 1.2 * half)),
                                static_cast<float>(uniform(-half, 0.6 * half)), static_cast<float>(-z)}};
        TPicture picture[2];
        TLeftOut leftOut[2];
        for (int on = 0; on < 2; ++on) {
            EnterDepthTestState();
            picture[on] = DrawNearerAndFar(nearer, far, kind == 2, on == 1, leftOut[on]);
        }
        const TPictureDifference d = ComparePictures(picture[1], picture[0]);
        EXPECT_EQ(d.Pixels, 0) << "seed " << seed << " (trial " << trial << ", far kind " << kind
                               << "): " << Describe(picture[1], picture[0], d);
        // Count the trials that test something: far tiles left out behind
        // the nearer face, and far pixels showing beside it.
        int farPixels = 0;
        for (size_t i = 0; i + 3 < picture[0].Colour.size(); i += 4)
            farPixels += picture[0].Colour[i + 1] == 255 ? 1 : 0;
        if (leftOut[1].Occluded > 0 && farPixels > 0)
            ++partlyHidden;
    }
    EXPECT_GE(partlyHidden, kTrials / 2) << "too few trials hid part of the far face and showed the rest";
}

TEST_F(HiddenRunTest, WhereTheDepthTestDoesNotDecideWhatShowsNothingIsLeftOutAsUnseen)
{
    // The ground behind a wall in the middle of the view: most of it hidden.
    const TFaceGrid far{fcTop, 110, 100, 0.5f, {-25, -3, -59.75f}};
    const TFaceGrid nearer{fcFront, 16, 12, 0.5f, {-4, -3, -12}};
    struct TState {
        const char* What;
        void (*Set)();
        bool LeavesOut;
    } states[] = {
        {"the depth test with GL_LESS", [] {}, true},
        {"the depth test with GL_LEQUAL", [] { glDepthFunc(GL_LEQUAL); }, true},
        {"no depth test", [] { glDisable(GL_DEPTH_TEST); }, false},
        {"the depth test with GL_ALWAYS", [] { glDepthFunc(GL_ALWAYS); }, false},
        {"depth writes off", [] { glDepthMask(GL_FALSE); }, false},
        {"blending on",
         [] {
             glEnable(GL_BLEND);
             glBlendFunc(GL_ONE, GL_ONE);
         },
         false},
    };
    for (const TState& state : states) {
        SCOPED_TRACE(state.What);
        TPicture picture[2];
        TLeftOut leftOut[2];
        for (int on = 0; on < 2; ++on) {
            EnterDepthTestState();
            state.Set();
            picture[on] = DrawNearerAndFar(nearer, far, false, on == 1, leftOut[on]);
        }
        EnterDepthTestState();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        const TPictureDifference d = ComparePictures(picture[1], picture[0]);
        EXPECT_EQ(d.Pixels, 0) << Describe(picture[1], picture[0], d);
        if (state.LeavesOut)
            EXPECT_GT(leftOut[1].Occluded, 1000);
        else
            EXPECT_EQ(leftOut[1].Hidden, 0);
    }
}

}  // namespace
