// SPDX-License-Identifier: MIT
// Tiles behind another copy's face, worked out from the matrices alone: an
// eye at the origin looking down -Z through a 640x480 view, a wall facing it
// 10 units away (10 x 6 units, some 290 x 174 pixels from the centre), and
// single tiles of another copy placed around and behind it. Which tiles go
// is checked against where they lie: inside the wall's outline by more than
// the erosion and behind it by more than the depth gap.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "scene/Occlusion.h"

namespace {

constexpr int kW = 640, kH = 480;

// gluPerspective(45, 4/3, 2, 550), column-major.
TModelCopy Copy(std::span<const TModelFace> faces)
{
    TModelCopy c{faces, {}};
    const double f = 1 / std::tan(22.5 * M_PI / 180), n = 2, fa = 550;
    c.Clip[0] = f / (double(kW) / kH);
    c.Clip[5] = f;
    c.Clip[10] = (fa + n) / (n - fa);
    c.Clip[11] = -1;
    c.Clip[14] = 2 * fa * n / (n - fa);
    return c;
}

// A face of `rows` x `perRow` tiles of size s whose grid starts at t.
TModelFace Face(int32_t code, int32_t rows, int32_t perRow, float s, float x, float y, float z)
{
    return {{code, rows, perRow, s, {x, y, z}}, nullptr};
}

// The wall: x -5..5, y -3..3 at z = -10, facing +Z (rows run along x,
// tiles up y, a row centred on its x).
const TModelFace kWall[] = {Face(fcFront, 10, 6, 1, -4.5f, -3, -10)};

// Whether the single tile of `tile` (copy 1) goes behind the occluders of `occluder` (copy 0).
bool TileGoes(std::span<const TModelFace> occluder, const TModelFace& tile, int tileCopy = 1)
{
    TOcclusion occ(kW, kH);
    occ.AddOccluders(0, Copy(occluder));
    const TModelFace faces[] = {tile};
    std::vector<TTileMask> masks(1);
    const int64_t marked = occ.MarkOccluded(tileCopy, Copy(faces), masks);
    const bool goes = !masks[0].Hidden.empty() && masks[0].Hidden[0] == kTileOccluded;
    EXPECT_EQ(marked, goes ? 1 : 0);
    return goes;
}

TEST(Occlusion, ATileGoesOnlyWellInsideTheOutlineAndWellBehind)
{
    // At z = -20 a unit spans about 29 pixels; the wall's right edge is at x = 10 there.
    struct TCase {
        const char* What;
        float X, Y, Z;
        bool Goes;
    } cases[] = {
        {"in the middle, 10 units behind", 0, 0, -20, true},
        {"its right side 3 pixels inside the outline", 9.4f, 0, -20, true},
        {"its right side half a pixel inside the outline", 9.483f, 0, -20, false},
        {"across the outline", 10, 0, -20, false},
        {"beside the wall", 14, 0, -20, false},
        {"in front of the wall", 0, 0, -5, false},
        {"a hundred-thousandth of a unit behind the wall", 0, 0, -10.00001f, false},
        {"a unit behind the wall", 0, 0, -11, true},
        {"its top 3 pixels inside the outline", 0, 4.9f, -20, true},
        {"its top across the outline", 0, 5.5f, -20, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(TileGoes(kWall, Face(fcFront, 1, 1, 1, c.X, c.Y, c.Z)), c.Goes);
    }
}

TEST(Occlusion, OnlyWholeUnclippedFacesTurnedToTheEyeOcclude)
{
    const TModelFace behind = Face(fcFront, 1, 1, 1, 0, 0, -20);
    ASSERT_TRUE(TileGoes(kWall, behind));
    struct TCase {
        const char* What;
        TModelFace Occluder;
    } cases[] = {
        {"turned away from the eye", Face(fcBack, 10, 6, 1, -4.5f, -3, -10)},
        {"reaching out of the view at the top", Face(fcFront, 10, 9, 1, -4.5f, -3, -10)},
        {"tiles whose sums are not exact in single precision", Face(fcFront, 33, 20, 0.3f, -4.8f, -3, -10)},
        {"seen edge-on", Face(fcLeft, 10, 6, 1, 0, -3, -15)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        const TModelFace occluder[] = {c.Occluder};
        EXPECT_FALSE(TileGoes(occluder, behind));
    }
    // A copy's own faces hide nothing of it here (its hidden faces have their own rule).
    EXPECT_FALSE(TileGoes(kWall, behind, 0));
}

TEST(Occlusion, MarksKeepWhatIsThereAndTouchOnlyTheFacesOwnMasks)
{
    TOcclusion occ(kW, kH);
    occ.AddOccluders(0, Copy(kWall));
    ASSERT_EQ(occ.OccluderCount(), 1u);
    // Three tiles in a row at z = -20: the first two behind the wall, the third beside it.
    const TModelFace faces[] = {Face(fcFront, 3, 1, 4, 0, 0, -20), Face(fcFront, 3, 1, 4, 0, 0, -20),
                                Face(fcFront, 3, 1, 4, 0, 0, -20)};
    std::vector<TTileMask> masks(3);
    masks[1] = {3, 1, {kTileHidden, kTileDrawn, kTileDrawn}};  // a hidden face's mask
    masks[2] = {1, 1, {kTileDrawn}};                          // not this face's size
    EXPECT_EQ(occ.MarkOccluded(1, Copy(faces), masks), 3);
    EXPECT_EQ(masks[0].Hidden, (std::vector<uint8_t>{kTileOccluded, kTileOccluded, kTileDrawn}));
    EXPECT_EQ(masks[1].Hidden, (std::vector<uint8_t>{kTileHidden, kTileOccluded, kTileDrawn}));
    EXPECT_EQ(masks[2].Hidden, (std::vector<uint8_t>{kTileDrawn}));
}

TEST(Occlusion, ExactGridsAreThoseWhoseStepSumsAreExact)
{
    struct TCase {
        float Size;
        int32_t Rows, PerRow;
        bool Exact;
    } cases[] = {
        {2, 24, 8, true}, {1, 4, 4, true}, {0.5f, 100, 100, true}, {1.0f / 256, 10, 10, true},
        {0.3f, 4, 4, false}, {1.0f / 512, 4, 4, false}, {2, 9000, 10, false}, {0, 4, 4, false},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ExactGrid({fcFront, c.Rows, c.PerRow, c.Size, {0, 0, 0}}), c.Exact)
            << c.Size << " " << c.Rows << "x" << c.PerRow;
}

}  // namespace
