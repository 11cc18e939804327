// SPDX-License-Identifier: MIT
// The scene groups, each drawn from the frame's base model-view matrix and
// (except where noted) leaving it as found. One source file per group.
#pragma once

#include <cstdint>

// Sun and street lamps (always drawn). DrawStreetLamp does not save the
// matrix: the frame saves the base matrix six times and each lamp restores one.
void DrawSun();
void DrawStreetLamp(int32_t Index, int32_t Side);
// Learns, once a context and the quadric exist, the current normal each of
// their GLU objects leaves behind (for leaving one out, FramePlan.h).
void LearnLampNormals();

// Where each street lamp's arm runs: lamps 3 and 4 stand on the other side of
// the road, their arms toward -X.
struct TLampPlace {
    int32_t Index;
    int32_t Side;
};
inline constexpr TLampPlace LampPlaces[] = {{0, 1}, {1, 1}, {2, 1}, {3, -1}, {4, -1}};

void DrawKiosk();
void DrawRoads();
void DrawLawns();

// The large faces of a group as occluders of the frame's plan (FramePlan.h),
// for a group drawn from the base matrix whose clip matrix is `base`.
// They read only constant tables, so the frame runs them on its plan's
// worker thread beside the drawing.
struct TMatrix;
class TFramePlan;
void AddBuildingOccluders(TFramePlan& plan, const TMatrix& base);
void AddKioskOccluders(TFramePlan& plan, const TMatrix& base);
void AddRoadOccluders(TFramePlan& plan, const TMatrix& base);

// One building where a row of the placement table puts it: translated to
// (X, Y, Z), turned by RotX, RotY, RotZ, in colour (R, G, B).
struct TBuildingPlacement {
    float X, Y, Z, RotX, RotY, RotZ, R, G, B;
};
// The frame draws one for every row of the placement table, in its order.
void DrawBuilding(const TBuildingPlacement& b);
inline constexpr int kBuildingCount = 17;
extern const TBuildingPlacement BuildingPlacements[kBuildingCount];
