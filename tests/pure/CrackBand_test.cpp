// SPDX-License-Identifier: MIT
// What a one-pixel crack between two drawn faces can show of a hidden face,
// against what the planning keeps, at 1920x1080: the eye where it stands
// under a building's recess, 3 to 5 units below the underside and 6 in front
// of the recess's back wall, where a crack along their seam looks into the
// upper block and onto its back wall 16 units away, which it meets at a
// slant. Rays are
// traced by hand through points within the crack's width (one pixel and the
// snapping) of the seam; every tile of the back wall that such a ray meets
// must be kept. The eye's height is swept so that the seam's image on the
// back wall passes over the boundaries between tile rows, where a band one
// hair too narrow leaves a tile out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "scene/Frame.h"
#include "scene/HiddenFaces.h"
#include "scene/Primitives.h"

namespace {

constexpr int kW = 1920, kH = 1080;

void Normalise(double (&v)[3])
{
    const double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (double& x : v)
        x /= len;
}

void Cross(const double (&a)[3], const double (&b)[3], double (&out)[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// gluPerspective of the frame times gluLookAt, column-major.
void ClipMatrix(const double (&eye)[3], const double (&centre)[3], double (&m)[16])
{
    const double f = 1 / std::tan(kFieldOfView / 2 * M_PI / 180), aspect = double(kW) / kH;
    double p[4][4] = {{f / aspect, 0, 0, 0},
                      {0, f, 0, 0},
                      {0, 0, (kFarPlane + kNearPlane) / (kNearPlane - kFarPlane),
                       2 * kFarPlane * kNearPlane / (kNearPlane - kFarPlane)},
                      {0, 0, -1, 0}};
    double fw[3] = {centre[0] - eye[0], centre[1] - eye[1], centre[2] - eye[2]}, s[3], u[3];
    Normalise(fw);
    Cross(fw, {0, 1, 0}, s);
    Normalise(s);
    Cross(s, fw, u);
    const double view[4][4] = {{s[0], s[1], s[2], -(s[0] * eye[0] + s[1] * eye[1] + s[2] * eye[2])},
                               {u[0], u[1], u[2], -(u[0] * eye[0] + u[1] * eye[1] + u[2] * eye[2])},
                               {-fw[0], -fw[1], -fw[2], fw[0] * eye[0] + fw[1] * eye[1] + fw[2] * eye[2]},
                               {0, 0, 0, 1}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += p[r][k] * view[k][c];
            m[c * 4 + r] = sum;
        }
}

// A box like the building's upper block behind its recess, alone (so that
// the cracks of the whole model's other seams do not keep its back wall for
// them): x 13..25, y 8..20, z -15..-5, tiles of 2, every face on it.
const TBox kBox[] = {{{13, 8, -15}, {25, 20, -5}}};
const TClosedSolid kSolid{kBox, false};

TEST(CrackBand, EveryBackWallTileSeenThroughTheRecessSeamIsKept)
{
    const std::vector<TModelFace> faces = {
        {{fcFront, 6, 6, 2, {14, 8, -5}}, &kSolid},   {{fcBottom, 5, 6, 2, {13, 8, -14}}, &kSolid},
        {{fcBack, 6, 6, 2, {14, 8, -15}}, &kSolid},   {{fcTop, 5, 6, 2, {13, 20, -14}}, &kSolid},
        {{fcLeft, 5, 6, 2, {13, 8, -14}}, &kSolid},   {{fcRight, 5, 6, 2, {25, 8, -14}}, &kSolid},
    };
    const int backWall = 2;
    const THiddenModel model(faces);
    const TFaceGrid& wall = faces[static_cast<size_t>(backWall)].Grid;
    TFaceAxes ax;
    ASSERT_TRUE(FaceAxesOf(wall.Face, ax));

    // The seam: the recess's back wall (z -5, x 13..25) meets the underside (y 8).
    const double seamY = 8, seamZ = -5, seamX0 = 13, seamX1 = 25;
    int views = 0, raysOnTheWall = 0;
    for (int step = 0; step <= 200; ++step) {
        const double eye[3] = {19, 3 + step * 0.01, 0.99};
        const double centre[3] = {19, seamY, seamZ};
        double m[16];
        ClipMatrix(eye, centre, m);
        THiddenFaceTest test;
        ASSERT_TRUE(test.LoadMatrix(m, kW, kH));
        const std::unique_ptr<bool[]> hidden(new bool[faces.size()]());
        std::vector<TTileMask> masks(faces.size());
        model.Plan(test, std::span<bool>(hidden.get(), faces.size()), masks);
        if (!hidden[static_cast<size_t>(backWall)])
            continue;
        const TTileMask& mask = masks[static_cast<size_t>(backWall)];
        views += std::find(mask.Hidden.begin(), mask.Hidden.end(), uint8_t{1}) != mask.Hidden.end();
        const double angle = (1 + kSnapPixels) * test.PixelAngle();
        for (int k = 0; k <= 48; ++k) {
            const double q[3] = {seamX0 + (seamX1 - seamX0) * k / 48.0, seamY, seamZ};
            double r[3] = {q[0] - eye[0], q[1] - eye[1], q[2] - eye[2]};
            Normalise(r);
            // Two directions across the ray, and rays tilted from it by up to the crack's width.
            double a[3], b[3];
            Cross(r, {1, 0, 0}, a);
            Normalise(a);
            Cross(r, a, b);
            for (int turn = 0; turn < 16; ++turn) {
                const double phi = turn * M_PI / 8, t = std::tan(angle);
                const double d[3] = {r[0] + t * (std::cos(phi) * a[0] + std::sin(phi) * b[0]),
                                     r[1] + t * (std::cos(phi) * a[1] + std::sin(phi) * b[1]),
                                     r[2] + t * (std::cos(phi) * a[2] + std::sin(phi) * b[2])};
                // Where the ray meets the back wall's plane.
                const double along = (wall.T[ax.Normal] - eye[ax.Normal]) / d[ax.Normal];
                const double p[3] = {eye[0] + along * d[0], eye[1] + along * d[1], eye[2] + along * d[2]};
                const double row = (p[ax.RowAxis] - GridRowBase(wall, ax)) / wall.Size;
                const double col = (p[ax.TileAxis] - wall.T[ax.TileAxis]) / wall.Size;
                if (row < 0 || col < 0 || row >= wall.Rows || col >= wall.PerRow)
                    continue;
                ++raysOnTheWall;
                const int ri = static_cast<int>(row), ci = static_cast<int>(col);
                EXPECT_FALSE(mask.HiddenAt(ri, ci))
                    << "eye height " << eye[1] << ": the ray through the seam at x " << q[0] << " meets tile (" << ri
                    << ", " << ci << ") at (" << p[0] << ", " << p[1] << ", " << p[2] << "), left out";
            }
        }
    }
    EXPECT_GT(views, 150) << "tiles of the back wall must go for most of these eyes";
    EXPECT_GT(raysOnTheWall, 201 * 200);
}

}  // namespace
