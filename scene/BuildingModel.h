// SPDX-License-Identifier: MIT
// The building model as data, shared by DrawBuilding, its occluders and the
// tests.
//
// Model coordinates: y up, the front toward +Z; the placement table of
// Groups.h puts the seventeen copies in the scene.
#pragma once

#include <cstdint>
#include <span>

// An axis-aligned box in model coordinates.
struct TBox {
    float Lo[3], Hi[3];
};

// One DrawTiledFace call at a translation from its part's origin.
struct TWall {
    float X, Y, Z;
    int32_t Rows, PerRow, Face;
    float Size;
};

// A part of the model: its origin, its walls, and the solid they enclose (a
// union of boxes, in model coordinates), which the tests use to put an eye
// inside the building.
struct TPart {
    float X, Y, Z;
    std::span<const TWall> Walls;
    std::span<const TBox> Solid;
};

// The ten parts in drawing order: four front pillars, two back pillars, the
// ground floor, the underside, the walls and the roof of the upper block.
extern const std::span<const TPart> BuildingModel;
