// SPDX-License-Identifier: MIT
// The light rig: the parameters of the six OpenGL lights (lamps 0-4, sun 5),
// filled at window creation, changed by a few keys, uploaded every frame by
// the frame renderer.
//
// Ownership: window thread only (creation, key handler, paint). The tick
// thread never touches it, so it has no lock.
#pragma once

#include <cstdint>

struct TLightParams {
    float Ambient[4];
    float Diffuse[4];
    float Specular[4];
    float SpotDirection[3];
    float SpotExponent;
    float SpotCutoff;
    float ConstantAttenuation;
    float LinearAttenuation;
    float QuadraticAttenuation;
};
static_assert(sizeof(TLightParams) == 20 * sizeof(float));

struct TLightRig {
    TLightParams Lights[6];
    float LightPos[6][4];
    uint8_t LightingOn;
    float SunIntensity;
};

extern TLightRig LightRig;

// Lights 0..4 are the street lamps, light 5 the sun.
inline constexpr int kLampCount = 5;
inline constexpr int kSunLight = 5;

enum class TAxis { X, Y, Z };

void InitLightRig();
// The sun's colour set from its strength of the moment (each frame, before upload).
void RefreshSunColours();
void ToggleLamps();
void DimSun();
void BrightenSun();  // saturates at the largest finite float, never infinity
void MoveLamp0(TAxis Axis, float Delta);
void ShiftLamp0W(long double Delta);

// The rig as it stands at program start, before InitLightRig.
void ResetLightRig();
