// Tile skipping on a headless context, against the literal frame (every
// tile drawn):
//  - for every view of the camera path, the GL_FEEDBACK streams of the two
//    frames are identical, and so are their pixels (colour and depth);
//  - a still view is still: the same view renders the same colour and depth
//    again and again, even when the driver's immediate-mode buffer fills up
//    at a different place in every rendering;
//  - single faces near the planes of the clip volume are drawn or left out
//    as they must be, by feedback and by the count of skipped tiles.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "commands/ProgramState.h"
#include "lighting/LightRig.h"
#include "navigation/CameraPath.h"
#include "scene/Frame.h"
#include "scene/Primitives.h"
#include "scene/TileVisibility.h"
#include "tests/support/GLTestFixture.h"

// Test names and failure messages show a view by its name.
static void PrintTo(const TPathView& view, std::ostream* os)
{
    *os << view.Name;
}

namespace {

constexpr int kW = 480, kH = 270;

// The program's creation state with the street lamps on.
void SetCreationState()
{
    ResetProgramState();
    SetCreationGLState();
    ToggleLamps();
}

// Runs draw() with tile skipping on or off and returns the tiles it skipped.
int64_t WithSkipping(bool on, const std::function<void()>& draw)
{
    TileSkipping = {on, 0};
    draw();
    const int64_t skipped = TileSkipping.SkippedTiles;
    TileSkipping = {true, 0};
    return skipped;
}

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

struct Picture {
    std::vector<unsigned char> Colour;
    std::vector<GLuint> Depth;
};

Picture ReadPicture()
{
    Picture p{std::vector<unsigned char>(size_t{kW} * kH * 4), std::vector<GLuint>(size_t{kW} * kH)};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, p.Colour.data());
    glReadPixels(0, 0, kW, kH, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, p.Depth.data());
    return p;
}

// Pixels whose colour or depth differ.
int DifferingPixels(const Picture& a, const Picture& b)
{
    int n = 0;
    for (size_t i = 0; i < a.Depth.size(); ++i)
        if (a.Depth[i] != b.Depth[i] || !std::equal(&a.Colour[i * 4], &a.Colour[i * 4 + 3], &b.Colour[i * 4]))
            ++n;
    return n;
}

// Immediate-mode points far outside the clip volume: they reach no pixel, but
// move the place where the driver's buffer for begin/end vertices fills up
// and splits the next frame's batches, as a different amount of drawing
// before a frame does in the program.
void FillImmediateBuffer(int points)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glBegin(GL_POINTS);
    for (int i = 0; i < points; ++i)
        glVertex3f(0, 0, 10);
    glEnd();
}

void DrawFrame(const TCamera& cam)
{
    EXPECT_EQ(RenderFrame(kW, kH, cam), TFrameOutcome::Drawn);
}

Picture Render(const TCamera& cam, bool skipping, int precedingPoints)
{
    FillImmediateBuffer(precedingPoints);
    WithSkipping(skipping, [&] { DrawFrame(cam); });
    glFinish();
    return ReadPicture();
}

// ---------------------------------------------------------------------------
// The camera path.

class PathViewTest : public HeadlessGLTest<kW, kH>, public ::testing::WithParamInterface<TPathView> {
protected:
    void SetUp() override
    {
        HeadlessGLTest::SetUp();
        SetCreationState();
    }
};

TEST_P(PathViewTest, FeedbackOfTheSkippingFrameIsTheLiteralFrames)
{
    const TCamera cam = GetParam().Camera;
    std::vector<GLfloat> literal, skipping;
    const int64_t skippedLiteral = WithSkipping(false, [&] { literal = Feedback([&] { DrawFrame(cam); }); });
    const int64_t skipped = WithSkipping(true, [&] { skipping = Feedback([&] { DrawFrame(cam); }); });
    EXPECT_EQ(skippedLiteral, 0);
    EXPECT_GT(skipped, 0) << "every view of the path has tiles outside its view";
    ASSERT_FALSE(literal.empty());
    EXPECT_EQ(skipping.size(), literal.size());
    EXPECT_EQ(FirstDifference(skipping, literal), -1) << "feedback streams differ";
}

TEST_P(PathViewTest, PixelsOfTheSkippingFrameAreTheLiteralFramesAndStayStill)
{
    const TCamera cam = GetParam().Camera;
    // Renderings after different amounts of other immediate-mode drawing.
    const Picture literalA = Render(cam, false, 0);
    const Picture skippingA = Render(cam, true, 1000);
    const Picture literalB = Render(cam, false, 3001);
    const Picture skippingB = Render(cam, true, 7);
    const Picture skippingC = Render(cam, true, 5000);

    const int literalSpread = DifferingPixels(literalA, literalB);
    const int skippingToLiteral =
        std::max({DifferingPixels(skippingA, literalA), DifferingPixels(skippingB, literalB),
                  DifferingPixels(skippingC, literalA)});
    EXPECT_EQ(literalSpread, 0) << "two renderings of the literal frame differ";
    EXPECT_LE(skippingToLiteral, literalSpread);
    EXPECT_EQ(DifferingPixels(skippingA, skippingB), 0) << "the program's frame of a still view changed";
    EXPECT_EQ(DifferingPixels(skippingA, skippingC), 0) << "the program's frame of a still view changed";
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
    float X, Y, Z;  // where the face's own origin is put
    bool FloorGrid; // DrawFloorGrid(Size, Rows, PerRow) instead of DrawTiledFace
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
            });
        }
        EXPECT_EQ(skipped[0], 0) << "the literal switch skips nothing";
        EXPECT_EQ(skipped[1], f.Skipped);
        EXPECT_EQ(!stream[1].empty(), f.Drawn);
        EXPECT_EQ(FirstDifference(stream[1], stream[0]), -1) << "skipping changed what reaches the screen";
        EXPECT_EQ(matrixAfter[1], matrixAfter[0]) << "skipping changed the matrix the primitive leaves";
    }
}

}  // namespace
