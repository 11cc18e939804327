// SPDX-License-Identifier: MIT
// The sun and the street lamps on a real context: their colours in the
// picture of the initial camera, the arm and post geometry through feedback,
// what they leave behind in GL, and the frame's stack around them.
#include <GL/gl.h>
#include <GL/glu.h>

#include <array>
#include <string>

#include "commands/ProgramState.h"
#include "lighting/LightRig.h"
#include "scene/Frame.h"
#include "scene/Groups.h"
#include "tests/support/Feedback.h"
#include "tests/support/GLTestFixture.h"

namespace {

using Rgb = std::array<int, 3>;

Vec3 LampP(int index)
{
    const float* p = LightRig.LightPos[index];
    return {p[0], p[1], p[2]};
}

class SunLampsTest : public HeadlessGLTest<640, 480> {
protected:
    // The fixed state that window creation leaves for every frame.
    void SetUp() override
    {
        HeadlessGLTest::SetUp();
        ResetProgramState();
        glLineWidth(1);
        SetCreationGLState();
    }
    void TearDown() override { ReleaseQuadric(); }

    // One frame of the initial camera with every scene group switched off.
    void DrawFrameWithGroupsOff()
    {
        SceneToggles = {0, 0, 0, 0};
        ASSERT_TRUE(SetupFrameMatrices(kWidth, kHeight, kStartCamera));
        glGetDoublev(GL_MODELVIEW_MATRIX, modelView_);
        glGetDoublev(GL_PROJECTION_MATRIX, projection_);
        glGetIntegerv(GL_VIEWPORT, viewport_);
        DrawFrameContents();
        pixels_ = Context().readPixels();
    }

    // The colour where a scene point lands in the last frame.
    Rgb PixelAt(const Vec3& p)
    {
        double wx = 0, wy = 0, wz = 0;
        gluProject(p.x, p.y, p.z, modelView_, projection_, viewport_, &wx, &wy, &wz);
        const int x = static_cast<int>(wx);
        const int y = static_cast<int>(wy);
        if (x < 0 || y < 0 || x >= kWidth || y >= kHeight || wz <= 0 || wz >= 1) {
            ADD_FAILURE() << "(" << p.x << ", " << p.y << ", " << p.z << ") is out of view";
            return {-1, -1, -1};
        }
        const unsigned char* c = &pixels_[(static_cast<size_t>(y) * kWidth + x) * 3];
        return {c[0], c[1], c[2]};
    }

    static void ExpectColour(const Rgb& got, const Rgb& want, const std::string& what)
    {
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(got[k], want[k], 1) << what << " channel " << k;
    }

private:
    double modelView_[16] = {};
    double projection_[16] = {};
    GLint viewport_[4] = {};
    std::vector<unsigned char> pixels_;
};

TEST_F(SunLampsTest, FrameWithEveryGroupOffShowsSunAndLampsAndRestoresTheStack)
{
    ASSERT_TRUE(SetupFrameMatrices(kWidth, kHeight, kStartCamera));
    const int depth = ModelViewDepth();
    const std::vector<float> base = ModelViewMatrix();

    DrawFrameWithGroupsOff();
    EXPECT_EQ(ModelViewDepth(), depth);
    EXPECT_EQ(ModelViewMatrix(), base);
    ExpectColour(PixelAt({-80, 180, -150}), {128, 128, 128}, "sun centre");
    for (const TLampPlace& lamp : LampPlaces)
        ExpectColour(PixelAt(LampP(lamp.Index)), {64, 64, 64}, "bulb " + std::to_string(lamp.Index));
}

// Bulbs are flat colours whatever the lights do: yellow while the lamps are
// on, dark grey while they are off.
TEST_F(SunLampsTest, BulbsShowTheLampSwitch)
{
    const struct {
        int presses;
        Rgb bulb;
    } cases[] = {{1, {255, 230, 25}}, {2, {64, 64, 64}}, {3, {255, 230, 25}}};
    for (const auto& c : cases) {
        ResetLightRig();
        InitLightRig();
        for (int p = 0; p < c.presses; ++p)
            ToggleLamps();
        DrawFrameWithGroupsOff();
        for (const TLampPlace& lamp : LampPlaces)
            ExpectColour(PixelAt(LampP(lamp.Index)), c.bulb,
                         std::to_string(c.presses) + " presses, bulb " + std::to_string(lamp.Index));
        ExpectColour(PixelAt(LampP(kSunLight)), {128, 128, 128}, "sun centre");
    }
}

// Lamp 1's base shows the camera its +z face, which the lamps light and the
// sun does not reach. Were the sun ever infinite, that face would still turn
// white (infinity times a zero term is NaN in the lighting sum).
TEST_F(SunLampsTest, BaseIsLitByTheLampsAndUntouchedBySaturatedSun)
{
    const Vec3 base1 = {2 + 7.7, 0.95, -25};
    ToggleLamps();
    DrawFrameWithGroupsOff();
    const Rgb lampsOn = PixelAt(base1);

    ToggleLamps();
    DrawFrameWithGroupsOff();
    const Rgb lampsOff = PixelAt(base1);
    EXPECT_GT(lampsOn[0], lampsOff[0] + 5);  // lit, not a flat colour

    ToggleLamps();
    for (int press = 0; press < 200; ++press)
        BrightenSun();
    DrawFrameWithGroupsOff();
    ExpectColour(PixelAt(base1), lampsOn, "base of lamp 1 under the saturated sun");
}

// Arm and post: one line strip from P + (0, 0.95, 0) out 7.9 to the lamp's
// side, then 8 straight down.
TEST_F(SunLampsTest, ArmAndPostRunToTheLampsSide)
{
    for (const TLampPlace lamp : {LampPlaces[0], LampPlaces[3]}) {
        SCOPED_TRACE("lamp " + std::to_string(lamp.Index));
        const Vec3 p = LampP(lamp.Index);
        const double s = lamp.Side;
        const Box box = {p.x - 9, p.x + 9, p.y - 9, p.y + 2, p.z - 1, p.z + 1};
        const auto prims = CaptureFeedback(box, kWidth, kHeight, [&] { DrawStreetLamp(lamp.Index, lamp.Side); });

        std::vector<Vec3> line;
        for (const FeedbackPrimitive& prim : prims)
            if (prim.kind == FeedbackPrimitive::Line)
                line.insert(line.end(), prim.vertices.begin(), prim.vertices.end());
        const Vec3 want[] = {{p.x, p.y + 0.95, p.z},
                             {p.x + 7.9 * s, p.y + 0.95, p.z},
                             {p.x + 7.9 * s, p.y + 0.95, p.z},
                             {p.x + 7.9 * s, p.y - 7.05, p.z}};
        ASSERT_EQ(line.size(), std::size(want));
        for (size_t k = 0; k < line.size(); ++k) {
            EXPECT_NEAR(line[k].x, want[k].x, 1e-3) << "vertex " << k;
            EXPECT_NEAR(line[k].y, want[k].y, 1e-3) << "vertex " << k;
            EXPECT_NEAR(line[k].z, want[k].z, 1e-3) << "vertex " << k;
        }
        const Extent all = ExtentOf(prims);  // the base cube ends the post on the same side
        EXPECT_NEAR(lamp.Side > 0 ? all.xmax : -all.xmin, lamp.Side * p.x + 7.95, 1e-3);
        EXPECT_NEAR(all.ymin, p.y - 7.3, 1e-3);
    }
}

// The whole of lamp 0 moves with light 0's x, y, z; its w is the light's own.
TEST_F(SunLampsTest, LampZeroModelFollowsItsLightButNotItsW)
{
    const Box box = {-9, 13, -2, 11, -2, 2};
    const auto lamp0 = [] { DrawStreetLamp(0, 1); };
    const Extent start = ExtentOf(CaptureFeedback(box, kWidth, kHeight, lamp0));

    const struct {
        const char* keys;
        Vec3 shift;
    } cases[] = {{"66", {0.5, 0, 0}}, {"799", {0, 0.25, 0}}, {"8", {0, 0, -0.25}}, {"LLLL", {0, 0, 0}}};
    for (const auto& c : cases) {
        ResetLightRig();
        InitLightRig();
        for (const char* k = c.keys; *k; ++k) {
            switch (*k) {
            case '6':
                MoveLamp0(TAxis::X, 0.25f);
                break;
            case '7':
                MoveLamp0(TAxis::Y, -0.25f);
                break;
            case '9':
                MoveLamp0(TAxis::Y, 0.25f);
                break;
            case '8':
                MoveLamp0(TAxis::Z, -0.25f);
                break;
            case 'L':
                ShiftLamp0W(-0.3L);
                break;
            }
        }
        const Extent moved = ExtentOf(CaptureFeedback(box, kWidth, kHeight, lamp0));
        EXPECT_NEAR(moved.xmin - start.xmin, c.shift.x, 1e-3) << c.keys;
        EXPECT_NEAR(moved.xmax - start.xmax, c.shift.x, 1e-3) << c.keys;
        EXPECT_NEAR(moved.ymin - start.ymin, c.shift.y, 1e-3) << c.keys;
        EXPECT_NEAR(moved.ymax - start.ymax, c.shift.y, 1e-3) << c.keys;
        EXPECT_NEAR(moved.zmin - start.zmin, c.shift.z, 1e-3) << c.keys;
        EXPECT_NEAR(moved.zmax - start.zmax, c.shift.z, 1e-3) << c.keys;
    }
}

// The frame relies on this: the sun leaves the matrix as found, a lamp leaves
// it at its base cube for the frame to restore from a saved copy, and both
// leave lighting on whatever it was before.
TEST_F(SunLampsTest, SunAndLampLeaveTheStateTheFrameExpects)
{
    ASSERT_TRUE(SetupFrameMatrices(kWidth, kHeight, kStartCamera));
    const int depth = ModelViewDepth();
    const std::vector<float> base = ModelViewMatrix();
    auto colour = [] {
        std::array<float, 4> c{};
        glGetFloatv(GL_CURRENT_COLOR, c.data());
        return c;
    };

    glDisable(GL_LIGHTING);
    DrawSun();
    EXPECT_EQ(ModelViewDepth(), depth);
    EXPECT_EQ(ModelViewMatrix(), base);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_EQ(colour(), (std::array<float, 4>{0.5f, 0.5f, 0.5f, 1}));

    for (const TLampPlace& lamp : LampPlaces) {
        glDisable(GL_LIGHTING);
        glLineWidth(1);
        glPushMatrix();
        DrawStreetLamp(lamp.Index, lamp.Side);
        EXPECT_EQ(ModelViewDepth(), depth + 1) << "lamp " << lamp.Index;
        const std::vector<float> m = ModelViewMatrix();
        const Vec3 p = LampP(lamp.Index);
        const Vec3 cube = {p.x + 7.7 * lamp.Side, p.y - 7.05, p.z};
        for (int row = 0; row < 3; ++row)  // left at the base cube, not restored
            EXPECT_NEAR(m[12 + row],
                        base[row] * cube.x + base[4 + row] * cube.y + base[8 + row] * cube.z + base[12 + row], 1e-4)
                << "lamp " << lamp.Index << " row " << row;
        glPopMatrix();
        EXPECT_TRUE(glIsEnabled(GL_LIGHTING)) << "lamp " << lamp.Index;
        EXPECT_EQ(colour(), (std::array<float, 4>{0.2f, 0.2f, 0.2f, 1})) << "lamp " << lamp.Index;
        GLfloat width = 0;
        glGetFloatv(GL_LINE_WIDTH, &width);
        EXPECT_EQ(width, 2.0f) << "lamp " << lamp.Index;
    }
}

}  // namespace
