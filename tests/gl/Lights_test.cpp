// SPDX-License-Identifier: MIT
// The light upload on a real context: what GL holds for each of the six
// lights after UploadLights under the frame's base matrix.
#include <GL/gl.h>

#include <array>
#include <limits>
#include <string>

#include "commands/ProgramState.h"
#include "lighting/LightRig.h"
#include "scene/Frame.h"
#include "tests/support/Feedback.h"
#include "tests/support/GLTestFixture.h"

namespace {

using Vec4 = std::array<float, 4>;

// GL writes one value for the exponent, cutoff and attenuations, three for the spot direction and
// four for colours and positions. Components it doesn't write stay -1, so callers must compare
// only those that belong to pname.
Vec4 GetLight(int index, GLenum pname)
{
    Vec4 v = {-1, -1, -1, -1};
    glGetLightfv(GL_LIGHT0 + static_cast<GLenum>(index), pname, v.data());
    return v;
}

// The pointer must lead to at least four floats.
Vec4 AsVec4(const float* v)
{
    return {v[0], v[1], v[2], v[3]};
}

// Column-major product of the model-view matrix with (x, y, z, w).
Vec4 Transform(const std::vector<float>& m, const Vec4& v)
{
    Vec4 r{};
    for (int row = 0; row < 4; ++row)
        for (int k = 0; k < 4; ++k)
            r[row] += m[k * 4 + row] * v[k];
    return r;
}

// Count is 3 for the spot direction, whose fourth component GetLight leaves at -1. The tolerance
// allows for rounding in GL's own matrix product.
void ExpectNear4(const Vec4& got, const Vec4& want, int count, const std::string& what)
{
    for (int k = 0; k < count; ++k)
        EXPECT_NEAR(got[k], want[k], 1e-4f) << what << " component " << k;
}

// Adds the frame's base matrix to the context, since GL transforms light positions and directions
// by the model-view matrix current at upload. The context can be tiny because these tests read
// light state and no pixels.
class LightsTest : public HeadlessGLTest<64, 64> {
protected:
    void SetUp() override
    {
        HeadlessGLTest::SetUp();
        ResetProgramState();
        ASSERT_TRUE(SetupFrameMatrices(kWidth, kHeight, kStartCamera));
    }
};

// A rotated offset too, so that a position or direction sent under any other
// matrix (or not transformed at all) cannot match by accident.
TEST_F(LightsTest, UploadSendsEveryBlockAndPositionUnderTheBaseMatrix)
{
    const TModelOffset offsets[] = {kStartModelOffset, {1.5f, -2, -7, 20, -35, 50}};
    for (const TModelOffset& offset : offsets) {
        SCOPED_TRACE("rotation about y " + std::to_string(offset.RotY));
        // The offset must be set before SetupFrameMatrices below, which builds the base matrix
        // from it.
        ModelOffset = offset;
        ResetLightRig();
        InitLightRig();
        // One press switches the lamps on, so their colour blocks are not all zero. The two calls
        // after it change lamp 0's x and w; w also scales how much of the matrix's translation
        // reaches the position.
        ToggleLamps();
        MoveLamp0(TAxis::X, 0.25f);
        ShiftLamp0W(-0.3L);
        ASSERT_TRUE(SetupFrameMatrices(kWidth, kHeight, kStartCamera));
        // Taken before the upload, both as the reference for the transforms and to show that
        // UploadLights leaves the matrix as it was.
        const std::vector<float> base = ModelViewMatrix();

        UploadLights();
        EXPECT_EQ(ModelViewMatrix(), base);
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE("light " + std::to_string(i));
            const TLightParams& p = LightRig.Lights[i];
            // GL stores light colours untransformed, so these compare exactly, unlike the position
            // and direction.
            EXPECT_EQ(GetLight(i, GL_AMBIENT), AsVec4(p.Ambient));
            EXPECT_EQ(GetLight(i, GL_DIFFUSE), AsVec4(p.Diffuse));
            EXPECT_EQ(GetLight(i, GL_SPECULAR), AsVec4(p.Specular));
            ExpectNear4(GetLight(i, GL_POSITION), Transform(base, AsVec4(LightRig.LightPos[i])), 4, "position");
            // A w of 0 drops the translation and leaves the rotation. Without rotation the result
            // equals GL's initial direction (0, 0, -1), so only the rotated offset can tell that a
            // direction was sent.
            ExpectNear4(GetLight(i, GL_SPOT_DIRECTION), Transform(base, {0, 0, -1, 0}), 3, "spot direction");
            EXPECT_EQ(GetLight(i, GL_SPOT_EXPONENT)[0], 0.0f);
            // A cutoff of 180 means no cone: the light shines in all directions.
            EXPECT_EQ(GetLight(i, GL_SPOT_CUTOFF)[0], 180.0f);
            // The three factors give 1 / (0.5 + 0.01 d * d) for a positional light, so about 0.67
            // at a distance of 10.
            EXPECT_EQ(GetLight(i, GL_CONSTANT_ATTENUATION)[0], 0.5f);
            EXPECT_EQ(GetLight(i, GL_LINEAR_ATTENUATION)[0], 0.0f);
            EXPECT_EQ(GetLight(i, GL_QUADRATIC_ATTENUATION)[0], 0.01f);
        }
    }
}

TEST_F(LightsTest, LampColoursInGLFollowTheSwitch)
{
    const struct {
        int presses;
        float strength;
    } cases[] = {{0, 0}, {1, 1}, {2, 0}};
    // The rig is reset for each case, so presses count from the switched-off start and the second
    // press turns the lamps off again.
    for (const auto& c : cases) {
        ResetLightRig();
        InitLightRig();
        for (int p = 0; p < c.presses; ++p)
            ToggleLamps();
        UploadLights();
        const float s = c.strength;
        for (int i = 0; i < kLampCount; ++i) {
            EXPECT_EQ(GetLight(i, GL_AMBIENT), (Vec4{0, 0, 0, s})) << c.presses << " presses, lamp " << i;
            EXPECT_EQ(GetLight(i, GL_DIFFUSE), (Vec4{s, s, s, s})) << c.presses << " presses, lamp " << i;
            EXPECT_EQ(GetLight(i, GL_SPECULAR), (Vec4{0, 0, 0, s})) << c.presses << " presses, lamp " << i;
        }
    }
}

// Keys: '9' dims, '0' brightens; the sun's block changes in GL only with the
// next upload, and then carries S in every alpha too.
TEST_F(LightsTest, SunColoursFollowIntensityOnTheNextUpload)
{
    const std::string saturate(200, '0');
    // From 32, one '9' halves to 16 and two '0' double to 128. Five '9' go 16, 8, 4, 2 and stay at
    // 2, the lower limit. Two hundred doublings would reach 2 to the power 205, so the value stops
    // at the largest float instead of becoming infinite.
    const struct {
        std::string keys;
        float want;
    } cases[] = {{"9", 16}, {"00", 128}, {"99999", 2}, {saturate, std::numeric_limits<float>::max()}};
    for (const auto& c : cases) {
        // The trace shows at most eight keys and the full count, which keeps the 200-key case
        // readable.
        SCOPED_TRACE("keys " + c.keys.substr(0, 8) + " (" + std::to_string(c.keys.size()) + ")");
        ResetLightRig();
        InitLightRig();
        // This first upload puts the starting 32 into GL, so the check after the keys can show
        // that they alone change nothing there.
        UploadLights();
        for (char k : c.keys)
            k == '9' ? DimSun() : BrightenSun();
        EXPECT_EQ(GetLight(kSunLight, GL_DIFFUSE), (Vec4{32, 32, 32, 32}));

        UploadLights();
        const float s = c.want;
        EXPECT_EQ(GetLight(kSunLight, GL_AMBIENT), (Vec4{0, 0, 0, s}));
        EXPECT_EQ(GetLight(kSunLight, GL_DIFFUSE), (Vec4{s, s, s, s}));
        EXPECT_EQ(GetLight(kSunLight, GL_SPECULAR), (Vec4{0, 0, 0, s}));
    }
}

}  // namespace
