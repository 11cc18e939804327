// SPDX-License-Identifier: MIT
// The frame's matrices and clear on a real (headless) GL context.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <array>
#include <cmath>

#include "commands/ProgramState.h"
#include "lighting/LightRig.h"
#include "offscreen/headless/HeadlessGL.h"
#include "scene/Frame.h"

namespace {

using Mat = std::array<double, 16>;  // column-major, as GL stores it

// Element (row, c) sits at index c * 4 + row, so r is a times b, and a vector multiplied by r
// meets b first, then a.
Mat Multiply(const Mat& a, const Mat& b)
{
    Mat r{};
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row)
            for (int k = 0; k < 4; ++k)
                r[c * 4 + row] += a[k * 4 + row] * b[c * 4 + k];
    return r;
}

// Perspective and look-at written out from their textbook definitions.
Mat Perspective(double fovy, double aspect, double n, double f)
{
    // fovy is the full vertical angle in degrees; dividing by 360 rather than 180 also halves it.
    // For 60 degrees this is 1 / tan(30 degrees), about 1.732.
    const double t = 1.0 / std::tan(fovy * M_PI / 360.0);
    return {t / aspect, 0, 0, 0, 0, t, 0, 0, 0, 0, (f + n) / (n - f), -1, 0, 0, 2 * f * n / (n - f), 0};
}

Mat LookAt(const TCamera& c)
{
    double f[3] = {c.CenterX - c.EyeX, c.CenterY - c.EyeY, c.CenterZ - c.EyeZ};
    const double fl = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    for (double& v : f)
        v /= fl;
    // The up vector need not be perpendicular to the view direction, since u is rebuilt from s and
    // f below. It must not be parallel to it: s would then be zero and the division by sl would
    // give NaNs.
    const double up[3] = {c.UpX, c.UpY, c.UpZ};
    double s[3] = {f[1] * up[2] - f[2] * up[1], f[2] * up[0] - f[0] * up[2], f[0] * up[1] - f[1] * up[0]};
    const double sl = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
    for (double& v : s)
        v /= sl;
    const double u[3] = {s[1] * f[2] - s[2] * f[1], s[2] * f[0] - s[0] * f[2], s[0] * f[1] - s[1] * f[0]};
    // s, u and -f are the rows of the rotation, so in column-major order each group of four takes
    // one component from each.
    const Mat rot = {s[0], u[0], -f[0], 0, s[1], u[1], -f[1], 0, s[2], u[2], -f[2], 0, 0, 0, 0, 1};
    const Mat move = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -c.EyeX, -c.EyeY, -c.EyeZ, 1};
    return Multiply(rot, move);
}

class FrameTest : public ::testing::Test {
protected:
    FrameTest() : gl_(320, 200) {}
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test makes GL calls
        // without a context.
        ASSERT_TRUE(gl_.ok()) << gl_.error();
        ResetProgramState();
    }
    HeadlessGL gl_;
};

TEST_F(FrameTest, MatricesMatchAnIndependentComputation)
{
    ASSERT_TRUE(SetupFrameMatrices(320, 200, kStartCamera));

    // The look-at transform belongs to the projection matrix here, which leaves only a fixed
    // translation in the model-view matrix.
    const Mat expectedProjection = Multiply(Perspective(60, 320.0 / 200.0, 2, 550), LookAt(kStartCamera));
    float projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(projection[i], expectedProjection[i], 1e-5) << "projection element " << i;

    float modelview[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    // Elements 12 to 14 hold the translation: 7 units along -Z, whatever the camera.
    const Mat expectedModelView = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -7, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(modelview[i], static_cast<float>(expectedModelView[i])) << "modelview element " << i;

    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 320);
    EXPECT_EQ(viewport[3], 200);
}

TEST_F(FrameTest, ZeroHeightSkipsTheFrame)
{
    // A viewport size the frame would not choose acts as a marker: a frame that got as far as
    // setting its own would replace the 17.
    glViewport(0, 0, 17, 19);
    EXPECT_EQ(RenderFrame(320, 0, kStartCamera), TFrameOutcome::NoClientArea);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 17) << "nothing of the frame ran";
}

TEST_F(FrameTest, FrameClearsToOpaqueBlack)
{
    // Paint something, then let a frame with every group off clear it away.
    glClearColor(1, 0, 0, 1);
    // With red already in the buffer, black pixels at the end can only come from the frame itself.
    glClear(GL_COLOR_BUFFER_BIT);
    SetCreationGLState();
    SceneToggles = {0, 0, 0, 0};
    ASSERT_EQ(RenderFrame(320, 200, kStartCamera), TFrameOutcome::Drawn);
    ReleaseQuadric();
    const auto rgb = gl_.readPixels();
    // Bottom-left corner: below the horizon with no ground drawn, far from sun and lamps.
    EXPECT_EQ(rgb[0], 0);
    EXPECT_EQ(rgb[1], 0);
    EXPECT_EQ(rgb[2], 0);
}

// The whole scene from a few places: every group leaves the model-view stack
// as deep as it found it.
TEST_F(FrameTest, WholeFramesLeaveTheMatrixStackBalanced)
{
    SetCreationGLState();
    InitLightRig();
    // The third camera looks almost straight down; its centre is one unit off in Z, so the view
    // direction is not parallel to the up vector.
    const TCamera views[] = {kStartCamera, {0.1, 3, 1, 3.1, 3, 1, 0, 1, 0}, {0, 60, -20, 0, 0, -21, 0, 1, 0}};
    for (const TCamera& cam : views)
        EXPECT_EQ(RenderFrame(160, 100, cam), TFrameOutcome::Drawn);
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    // A GL matrix stack starts at depth 1. One unmatched push per frame would make it 4 after
    // these three views.
    EXPECT_EQ(depth, 1);
    ReleaseQuadric();
}

}  // namespace
