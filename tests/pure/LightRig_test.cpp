// The light rig's states without a GL context: the parameter blocks after
// InitLightRig and the lamp switch, the sun's strength under 9 and 0 (and
// where doubling stops), and light 0's moves.
#include "lighting/LightRig.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>

namespace {

using Rgba = std::array<float, 4>;

struct ColourSet {
    Rgba ambient, diffuse, specular;
};

const ColourSet kLampsOn = {{0, 0, 0, 1}, {1, 1, 1, 1}, {0, 0, 0, 1}};
const ColourSet kLampsOff = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};

ColourSet SunSet(float s)
{
    return {{0, 0, 0, s}, {s, s, s, s}, {0, 0, 0, s}};
}

Rgba AsRgba(const float* v)
{
    return {v[0], v[1], v[2], v[3]};
}

void ExpectColours(int light, const ColourSet& want)
{
    const TLightParams& p = LightRig.Lights[light];
    EXPECT_EQ(AsRgba(p.Ambient), want.ambient) << "light " << light;
    EXPECT_EQ(AsRgba(p.Diffuse), want.diffuse) << "light " << light;
    EXPECT_EQ(AsRgba(p.Specular), want.specular) << "light " << light;
}

void ExpectSpotAndAttenuation(int light)
{
    const TLightParams& p = LightRig.Lights[light];
    EXPECT_EQ(p.SpotDirection[0], 0.0f);
    EXPECT_EQ(p.SpotDirection[1], 0.0f);
    EXPECT_EQ(p.SpotDirection[2], -1.0f);
    EXPECT_EQ(p.SpotExponent, 0.0f);
    EXPECT_EQ(p.SpotCutoff, 180.0f);
    EXPECT_EQ(p.ConstantAttenuation, 0.5f);
    EXPECT_EQ(p.LinearAttenuation, 0.0f);
    EXPECT_EQ(p.QuadraticAttenuation, 0.01f);
}

const float kStartPos[6][4] = {
    {2, 8, 0, 1}, {2, 8, -25, 1}, {2, 8, -50, 1}, {-10, 8, -12.5f, 1}, {-10, 8, -37.5f, 1}, {-80, 180, -150, 1},
};

class LightRigTest : public ::testing::Test {
protected:
    void SetUp() override { ResetLightRig(); }
};

TEST_F(LightRigTest, ResetGivesProgramStartRig)
{
    InitLightRig();
    ToggleLamps();
    BrightenSun();
    MoveLamp0(TAxis::Y, 3.0f);
    ResetLightRig();

    for (const TLightParams& p : LightRig.Lights) {
        const float* f = &p.Ambient[0];
        for (int k = 0; k < 20; ++k)
            EXPECT_EQ(f[k], 0.0f);
    }
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(AsRgba(LightRig.LightPos[i]), AsRgba(kStartPos[i])) << "light " << i;
    EXPECT_EQ(LightRig.LightingOn, 0);
    EXPECT_EQ(LightRig.SunIntensity, 32.0f);
}

TEST_F(LightRigTest, InitFillsDarkLampsAndSunFromItsIntensity)
{
    DimSun();                            // the sun block takes S as it stands
    LightRig.LightPos[0][3] = 0.4f;      // w of light 0 goes back to 1
    InitLightRig();

    for (int i = 0; i < kLampCount; ++i) {
        ExpectColours(i, kLampsOff);
        ExpectSpotAndAttenuation(i);
    }
    ExpectColours(kSunLight, SunSet(16.0f));
    ExpectSpotAndAttenuation(kSunLight);
    EXPECT_EQ(LightRig.LightPos[0][3], 1.0f);
    EXPECT_EQ(LightRig.LightingOn, 0);
}

TEST_F(LightRigTest, EachTogglePutsAllFiveLampsInTheOtherState)
{
    InitLightRig();
    const struct {
        const ColourSet& lamps;
        uint8_t lightingOn;
    } afterPress[] = {{kLampsOn, 1}, {kLampsOff, 0}, {kLampsOn, 1}};

    for (size_t press = 0; press < std::size(afterPress); ++press) {
        SCOPED_TRACE("after press " + std::to_string(press + 1));
        ToggleLamps();
        for (int i = 0; i < kLampCount; ++i) {
            ExpectColours(i, afterPress[press].lamps);
            ExpectSpotAndAttenuation(i);
        }
        ExpectColours(kSunLight, SunSet(32.0f));
        EXPECT_EQ(LightRig.LightingOn, afterPress[press].lightingOn);
    }
}

// Keys: '9' dims, '0' brightens.
TEST_F(LightRigTest, SunIntensityUnderNineAndZero)
{
    const struct {
        std::string keys;
        float want;
    } cases[] = {
        {"9", 16}, {"9999", 2}, {"99999", 2}, {"999990", 4}, {"0", 64}, {"00", 128}, {"090", 64},
    };
    for (const auto& c : cases) {
        ResetLightRig();
        for (char k : c.keys)
            k == '9' ? DimSun() : BrightenSun();
        EXPECT_EQ(LightRig.SunIntensity, c.want) << c.keys;
    }
}

TEST_F(LightRigTest, DoublingSaturatesAtLargestFiniteFloat)
{
    const float largest = std::numeric_limits<float>::max();
    for (int press = 1; press <= 122; ++press)
        BrightenSun();
    EXPECT_EQ(LightRig.SunIntensity, std::ldexp(1.0f, 127));  // 32 * 2^122: still exact

    BrightenSun();
    EXPECT_EQ(LightRig.SunIntensity, largest);
    for (int press = 0; press < 100; ++press)
        BrightenSun();
    EXPECT_EQ(LightRig.SunIntensity, largest);

    InitLightRig();
    ExpectColours(kSunLight, SunSet(largest));

    DimSun();
    EXPECT_EQ(LightRig.SunIntensity, largest / 2.0f);
    for (int press = 0; press < 200; ++press)
        DimSun();
    EXPECT_EQ(LightRig.SunIntensity, 2.0f);
}

TEST_F(LightRigTest, KeypadPairsReturnLampZeroAndOtherLightsNeverMove)
{
    const struct {
        TAxis axis;
        int coordinate;
    } axes[] = {{TAxis::X, 0}, {TAxis::Y, 1}, {TAxis::Z, 2}};

    for (const auto& a : axes) {
        SCOPED_TRACE("coordinate " + std::to_string(a.coordinate));
        MoveLamp0(a.axis, -0.25f);
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(LightRig.LightPos[0][c], kStartPos[0][c] - (c == a.coordinate ? 0.25f : 0.0f));
        MoveLamp0(a.axis, +0.25f);
        EXPECT_EQ(AsRgba(LightRig.LightPos[0]), AsRgba(kStartPos[0]));
    }
    MoveLamp0(TAxis::X, 0.25f);
    MoveLamp0(TAxis::X, 0.25f);
    EXPECT_EQ(LightRig.LightPos[0][0], 2.5f);
    ShiftLamp0W(-0.3L);
    for (int i = 1; i < 6; ++i)
        EXPECT_EQ(AsRgba(LightRig.LightPos[i]), AsRgba(kStartPos[i])) << "light " << i;
}

TEST_F(LightRigTest, LeftArrowPathStepsOverZero)
{
    const struct {
        int presses;
        float near;
    } cases[] = {{1, 0.7f}, {2, 0.4f}, {3, 0.1f}, {4, -0.2f}, {5, -0.5f}};

    for (const auto& c : cases) {
        ResetLightRig();
        for (int p = 0; p < c.presses; ++p)
            ShiftLamp0W(-0.3L);
        EXPECT_NEAR(LightRig.LightPos[0][3], c.near, 1e-6f) << c.presses << " presses";
    }

    ResetLightRig();
    for (int p = 0; p < 3; ++p)
        ShiftLamp0W(-0.3L);
    const float w = LightRig.LightPos[0][3];
    EXPECT_LT(w, 0.1f);  // just below: the effective light sits a little beyond (20, 80, 0)
    EXPECT_NEAR(LightRig.LightPos[0][0] / w, 20.0f, 1e-4f);
    EXPECT_NEAR(LightRig.LightPos[0][1] / w, 80.0f, 1e-3f);
}

TEST_F(LightRigTest, ArrowPressesNeverLandOnZero)
{
    for (long double delta : {-0.3L, 0.3L}) {
        ResetLightRig();
        for (int p = 0; p < 40; ++p) {
            ShiftLamp0W(delta);
            EXPECT_NE(LightRig.LightPos[0][3], 0.0f) << "press " << p + 1 << " of " << double(delta);
        }
        for (int p = 0; p < 80; ++p) {
            ShiftLamp0W(-delta);
            EXPECT_NE(LightRig.LightPos[0][3], 0.0f) << "return press " << p + 1;
        }
    }
}

// A delta rounded to float first would make 1 + 2^-24 a tie that rounds back
// to 1; kept exact, the sum lies above the tie and rounds up.
TEST_F(LightRigTest, WShiftRoundsOnlyTheSum)
{
    ShiftLamp0W(std::ldexp(1.0L, -24) + std::ldexp(1.0L, -50));
    EXPECT_EQ(LightRig.LightPos[0][3], std::nextafter(1.0f, 2.0f));
}

}  // namespace
