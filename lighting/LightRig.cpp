// SPDX-License-Identifier: MIT
// The light rig's record and operations: the six parameter blocks, the lamp
// switch, the sun's strength and light 0's movements. Plain data: the frame
// uploads it to GL.
//
// Limits: window thread only.
#include "lighting/LightRig.h"

#include <limits>

namespace {

constexpr TLightRig kStartRig = {
    {},  // zero until InitLightRig
    {
        {2, 8, 0, 1},
        {2, 8, -25, 1},
        {2, 8, -50, 1},
        {-10, 8, -12.5f, 1},
        {-10, 8, -37.5f, 1},
        {-80, 180, -150, 1},
    },
    0,
    32.0f,
};

constexpr float kSunFloor = 2.0f;
constexpr float kSunCeiling = std::numeric_limits<float>::max();

// Every colour set in the rig has this shape: black ambient and specular that
// carry only an alpha, and a grey diffuse of the same strength. Lamps on use
// strength 1, lamps off 0, the sun its intensity.
void SetColourSet(TLightParams& p, float strength)
{
    for (int c = 0; c < 3; ++c) {
        p.Ambient[c] = 0.0f;
        p.Diffuse[c] = strength;
        p.Specular[c] = 0.0f;
    }
    p.Ambient[3] = p.Diffuse[3] = p.Specular[3] = strength;
}

// A cutoff of 180 makes a point light; direction and exponent are sent anyway.
void SetSpotAndAttenuation(TLightParams& p)
{
    p.SpotDirection[0] = 0.0f;
    p.SpotDirection[1] = 0.0f;
    p.SpotDirection[2] = -1.0f;
    p.SpotExponent = 0.0f;
    p.SpotCutoff = 180.0f;
    p.ConstantAttenuation = 0.5f;
    p.LinearAttenuation = 0.0f;
    p.QuadraticAttenuation = 0.01f;
}

}  // namespace

TLightRig LightRig = kStartRig;

void ResetLightRig()
{
    LightRig = kStartRig;
}

void InitLightRig()
{
    for (int i = 0; i < kLampCount; ++i) {
        SetColourSet(LightRig.Lights[i], 0.0f);
        SetSpotAndAttenuation(LightRig.Lights[i]);
    }
    SetColourSet(LightRig.Lights[kSunLight], LightRig.SunIntensity);
    SetSpotAndAttenuation(LightRig.Lights[kSunLight]);
    LightRig.LightPos[0][3] = 1.0f;
}

void RefreshSunColours()
{
    SetColourSet(LightRig.Lights[kSunLight], LightRig.SunIntensity);
}

// The lamps are switched through their colours, never by disabling a light.
void ToggleLamps()
{
    const float strength = LightRig.LightingOn == 1 ? 0.0f : 1.0f;
    for (int i = 0; i < kLampCount; ++i)
        SetColourSet(LightRig.Lights[i], strength);
    LightRig.LightingOn ^= 1;
}

void DimSun()
{
    const float halved = LightRig.SunIntensity / 2.0f;
    LightRig.SunIntensity = halved > kSunFloor ? halved : kSunFloor;
}

// Held 0 keeps doubling. Past the float range the product would be infinity,
// and infinity times a zero colour component is NaN inside the lighting sum;
// so the sun saturates at the brightest finite value instead.
void BrightenSun()
{
    const float s = LightRig.SunIntensity;
    LightRig.SunIntensity = s > kSunCeiling / 2.0f ? kSunCeiling : s * 2.0f;
}

void MoveLamp0(TAxis Axis, float Delta)
{
    LightRig.LightPos[0][static_cast<int>(Axis)] += Delta;
}

// The delta keeps its extended precision and the sum is rounded to float once,
// so the Left-arrow path from 1 (0.7, 0.4, just under 0.1, about -0.2) steps
// over 0 without landing on it: at w = 0 light 0 would turn directional.
void ShiftLamp0W(long double Delta)
{
    float& w = LightRig.LightPos[0][3];
    w = static_cast<float>(static_cast<long double>(w) + Delta);
}
