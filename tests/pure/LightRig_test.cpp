// SPDX-License-Identifier: MIT
// The light rig's states without a GL context: what InitLightRig and the
// lamp switch do to the parameter blocks, the sun's strength under 9 and 0
// (and where doubling stops), and light 0's moves. The values themselves are
// checked where they reach GL, by the light upload tests.
#include "lighting/LightRig.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

using Rgba = std::array<float, 4>;

Rgba AsRgba(const float* v)
{
    return {v[0], v[1], v[2], v[3]};
}

bool SameBlock(const TLightParams& a, const TLightParams& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The colours of the sun's block scale with its strength S: ambient and
// specular carry it only in alpha, diffuse in every channel.
void ExpectSunColours(float s)
{
    const TLightParams& p = LightRig.Lights[kSunLight];
    EXPECT_EQ(AsRgba(p.Ambient), (Rgba{0, 0, 0, s}));
    EXPECT_EQ(AsRgba(p.Diffuse), (Rgba{s, s, s, s}));
    EXPECT_EQ(AsRgba(p.Specular), (Rgba{0, 0, 0, s}));
}

class LightRigTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetLightRig();
        std::memcpy(startPos_, LightRig.LightPos, sizeof startPos_);
    }
    float startPos_[6][4] = {};
};

TEST_F(LightRigTest, InitTakesTheSunAsItStandsAndPutsLampZeroBackAtW1)
{
    DimSun();
    LightRig.LightPos[0][3] = 0.4f;
    InitLightRig();
    ExpectSunColours(16.0f);
    EXPECT_EQ(LightRig.LightPos[0][3], 1.0f);
    EXPECT_EQ(LightRig.LightingOn, 0) << "the lamps start dark";
}

TEST_F(LightRigTest, EachTogglePutsAllFiveLampsInTheOtherState)
{
    InitLightRig();
    const TLightParams dark = LightRig.Lights[0];
    const TLightParams sun = LightRig.Lights[kSunLight];
    ToggleLamps();
    const TLightParams lit = LightRig.Lights[0];
    EXPECT_FALSE(SameBlock(dark, lit));
    for (int press = 1; press <= 3; ++press) {
        SCOPED_TRACE("after press " + std::to_string(press));
        const TLightParams& want = press % 2 == 1 ? lit : dark;
        for (int i = 0; i < kLampCount; ++i)
            EXPECT_TRUE(SameBlock(LightRig.Lights[i], want)) << "lamp " << i;
        EXPECT_TRUE(SameBlock(LightRig.Lights[kSunLight], sun)) << "the sun is no lamp";
        EXPECT_EQ(LightRig.LightingOn, press % 2);
        ToggleLamps();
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
    ExpectSunColours(largest);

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
            EXPECT_EQ(LightRig.LightPos[0][c], startPos_[0][c] - (c == a.coordinate ? 0.25f : 0.0f));
        MoveLamp0(a.axis, +0.25f);
        EXPECT_EQ(AsRgba(LightRig.LightPos[0]), AsRgba(startPos_[0]));
    }
    MoveLamp0(TAxis::X, 0.25f);
    MoveLamp0(TAxis::X, 0.25f);
    EXPECT_EQ(LightRig.LightPos[0][0], 2.5f);
    ShiftLamp0W(-0.3L);
    for (int i = 1; i < 6; ++i)
        EXPECT_EQ(AsRgba(LightRig.LightPos[i]), AsRgba(startPos_[i])) << "light " << i;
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
