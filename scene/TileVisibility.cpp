// SPDX-License-Identifier: MIT
// The clip-volume test of tiles; see TileVisibility.h.
//
// Why the margin is relative: GL transforms our single-precision vertices in
// single precision, so a corner computed here as a hair outside a plane may
// be a hair inside for GL. The margin, 1e-5 of the size of the terms that
// make up a plane value, is some hundred times that rounding; a tile that
// close to a plane is simply drawn.
#include "scene/TileVisibility.h"

#include <algorithm>
#include <cmath>

TTileSkipping TileSkipping = {true, 0, 0, 0};
thread_local TTileProbe* TileProbe = nullptr;

namespace {

constexpr double kRelativeMargin = 1e-5;

}  // namespace

void TClipVolume::LoadMatrix(const double m[16])
{
    // Row r of the matrix gives clip coordinate r as a function of the point.
    auto row = [m](int r, int i) { return m[i * 4 + r]; };
    // w + x, w - x, w + y, w - y, w + z, w - z: left, right, bottom, top, near, far.
    for (int p = 0; p < 6; ++p) {
        const int axis = p / 2;
        const double sign = p % 2 == 0 ? 1.0 : -1.0;
        for (int i = 0; i < 3; ++i)
            Planes_[p].A[i] = row(3, i) + sign * row(axis, i);
        Planes_[p].B = row(3, 3) + sign * row(axis, 3);
    }
}

TClipClass TClipVolume::Box(const TPoint3& lo, const TPoint3& hi) const
{
    const double centre[3] = {(lo.X + hi.X) / 2, (lo.Y + hi.Y) / 2, (lo.Z + hi.Z) / 2};
    const double half[3] = {(hi.X - lo.X) / 2, (hi.Y - lo.Y) / 2, (hi.Z - lo.Z) / 2};
    bool inside = true;
    for (const TPlane& pl : Planes_) {
        // The plane function over the box: its value at the centre, how far
        // it moves across the box, and the size of the terms that make it up.
        double middle = pl.B, spread = 0, size = std::fabs(pl.B);
        for (int i = 0; i < 3; ++i) {
            middle += pl.A[i] * centre[i];
            spread += std::fabs(pl.A[i]) * half[i];
            size += std::fabs(pl.A[i]) * (std::fabs(centre[i]) + half[i]);
        }
        const double margin = kRelativeMargin * size;
        if (middle + spread < -margin)
            return TClipClass::Outside;
        if (!(middle - spread > margin))
            inside = false;
    }
    return inside ? TClipClass::Inside : TClipClass::Crossing;
}

TClipClass TClipVolume::Quad(const TPoint3 (&corner)[4]) const
{
    bool anyClearlyOutside = false, anyNear = false;
    for (const TPlane& pl : Planes_) {
        int clearlyOutside = 0;
        for (const TPoint3& c : corner) {
            const double terms[4] = {pl.A[0] * c.X, pl.A[1] * c.Y, pl.A[2] * c.Z, pl.B};
            const double value = terms[0] + terms[1] + terms[2] + terms[3];
            const double margin = kRelativeMargin * (std::fabs(terms[0]) + std::fabs(terms[1]) + std::fabs(terms[2]) +
                                                     std::fabs(terms[3]));
            if (value < -margin)
                ++clearlyOutside;
            else if (!(value > margin))
                anyNear = true;  // on the plane within the margin, or not a number
        }
        if (clearlyOutside == 4)
            return TClipClass::Outside;
        anyClearlyOutside = anyClearlyOutside || clearlyOutside > 0;
    }
    if (anyClearlyOutside)
        return TClipClass::Crossing;
    return anyNear ? TClipClass::Marginal : TClipClass::Inside;
}

bool TClipVolume::ClearlyInside(const TPoint3& point, double relativeMargin) const
{
    const TPoint3& c = point;
    for (const TPlane& pl : Planes_) {
        const double value = pl.B + pl.A[0] * c.X + pl.A[1] * c.Y + pl.A[2] * c.Z;
        const double terms =
            std::fabs(pl.B) + std::fabs(pl.A[0] * c.X) + std::fabs(pl.A[1] * c.Y) + std::fabs(pl.A[2] * c.Z);
        if (!(value > relativeMargin * terms))
            return false;
    }
    return true;
}

bool TClipVolume::ClearlyInside(const TPoint3 (&corner)[4], double relativeMargin) const
{
    for (const TPlane& pl : Planes_) {
        double least = INFINITY, size = 0;
        for (const TPoint3& c : corner) {
            const double value = pl.B + pl.A[0] * c.X + pl.A[1] * c.Y + pl.A[2] * c.Z;
            const double terms =
                std::fabs(pl.B) + std::fabs(pl.A[0] * c.X) + std::fabs(pl.A[1] * c.Y) + std::fabs(pl.A[2] * c.Z);
            least = std::min(least, value);
            size = std::max(size, terms);
        }
        if (!(least > relativeMargin * size))
            return false;
    }
    return true;
}
