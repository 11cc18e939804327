// The scene groups, each drawn from the frame's base model-view matrix and
// (except where noted) leaving it as found. One source file per group.
#pragma once

#include <cstdint>

// Sun and street lamps (always drawn). DrawStreetLamp does not save the
// matrix: the frame saves the base matrix six times and each lamp restores one.
void DrawSun();
void DrawStreetLamp(int32_t Index, int32_t Side);

void DrawKiosk();
void DrawRoads();
void DrawLawns();

void DrawBuilding(float X, float Y, float Z, float RotX, float RotY, float RotZ,
                  float R, float G, float B);

struct TBuildingPlacement {
    float X, Y, Z, RotX, RotY, RotZ, R, G, B;
};
inline constexpr int kBuildingCount = 17;
extern const TBuildingPlacement BuildingPlacements[kBuildingCount];
