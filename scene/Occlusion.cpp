// SPDX-License-Identifier: MIT
// Tiles behind other copies of a model; see Occlusion.h.
//
// Everything is projected here in double precision from the same corner
// coordinates GL gets in single precision; GL's rounding, some 1e-7 of a
// coordinate, is far below the pixel of erosion and the depth gap.
#include "scene/Occlusion.h"

#include <algorithm>
#include <cmath>

#include "scene/TileVisibility.h"

namespace {

// A point in window coordinates: x and y in pixels, z in [0, 1] for the
// depth range; not Valid when it lies on or behind the eye's plane.
struct TWin {
    double X, Y, Z;
    bool Valid;
};

// Points nearer the eye's plane than this (in clip w) are not projected: a
// tile that reaches there is simply kept. The near plane lies at w = 2.
constexpr double kLeastW = 1e-3;

TWin Project(const double (&m)[16], const double (&p)[3], int width, int height)
{
    double c[4];
    for (int r = 0; r < 4; ++r)
        c[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r];
    if (!(c[3] > kLeastW))
        return {0, 0, 0, false};
    return {(c[0] / c[3] + 1) * 0.5 * width, (c[1] / c[3] + 1) * 0.5 * height, (c[2] / c[3] + 1) * 0.5, true};
}

// The grid point (i, j) of a face: i rows and j tiles from its low corner.
void GridPoint(const TFaceGrid& g, const TFaceAxes& ax, int32_t i, int32_t j, double (&p)[3])
{
    p[ax.Normal] = g.T[ax.Normal];
    p[ax.RowAxis] = GridRowBase(g, ax) + double(i) * g.Size;
    p[ax.TileAxis] = g.T[ax.TileAxis] + double(j) * g.Size;
}

// How far inside the clip volume an occluding face's corners must lie,
// relative to the size of the terms: a hundred times the margin at which the
// tiling primitive calls a tile inside, so that every tile of the face (its
// corners are convex combinations of these) is drawn as one wholly inside.
constexpr double kClearlyInside = 1e-3;

// The window depth over a plane through the four projected corners of a
// face, as z = zx x + zy y + z0; false when the projection is degenerate
// (the face seen edge-on) or the corners do not agree on one plane.
bool DepthPlane(const TWin (&w)[4], double& zx, double& zy, double& z0)
{
    int best = -1;
    double bestDet = 0;
    for (int skip = 0; skip < 4; ++skip) {
        const TWin& a = w[(skip + 1) % 4];
        const TWin& b = w[(skip + 2) % 4];
        const TWin& c = w[(skip + 3) % 4];
        const double det = (b.X - a.X) * (c.Y - a.Y) - (c.X - a.X) * (b.Y - a.Y);
        if (std::fabs(det) > std::fabs(bestDet)) {
            bestDet = det;
            best = skip;
        }
    }
    if (best < 0 || !(std::fabs(bestDet) > 1e-6))
        return false;
    const TWin& a = w[(best + 1) % 4];
    const TWin& b = w[(best + 2) % 4];
    const TWin& c = w[(best + 3) % 4];
    zx = ((b.Z - a.Z) * (c.Y - a.Y) - (c.Z - a.Z) * (b.Y - a.Y)) / bestDet;
    zy = ((b.X - a.X) * (c.Z - a.Z) - (c.X - a.X) * (b.Z - a.Z)) / bestDet;
    z0 = a.Z - zx * a.X - zy * a.Y;
    const TWin& d = w[best];
    return std::isfinite(zx) && std::isfinite(zy) && std::fabs(d.Z - (zx * d.X + zy * d.Y + z0)) < 1e-9;
}

}  // namespace

bool ExactGrid(const TFaceGrid& g)
{
    const double s = g.Size;
    const double scaled = s * 256;
    return s > 0 && scaled == std::floor(scaled) && g.Rows >= 0 && g.PerRow >= 0 &&
           (double(g.Rows) + double(g.PerRow) + 2) * s < 16384;
}

TOcclusion::TOcclusion(int viewportWidth, int viewportHeight) : Width_(viewportWidth), Height_(viewportHeight) {}

void TOcclusion::AddOccluders(int id, const TModelCopy& copy)
{
    TClipVolume volume;
    volume.LoadMatrix(copy.Clip);
    for (const TModelFace& f : copy.Faces) {
        const TFaceGrid& g = f.Grid;
        TFaceAxes ax;
        if (g.Rows <= 0 || g.PerRow <= 0 || !FaceAxesOf(g.Face, ax) || !ExactGrid(g))
            continue;
        const int32_t gi[4] = {0, g.Rows, g.Rows, 0}, gj[4] = {0, 0, g.PerRow, g.PerRow};
        TPoint3 corner[4];
        TWin w[4];
        for (int k = 0; k < 4; ++k) {
            double p[3];
            GridPoint(g, ax, gi[k], gj[k], p);
            corner[k] = {p[0], p[1], p[2]};
            w[k] = Project(copy.Clip, p, Width_, Height_);
        }
        if (!volume.ClearlyInside(corner, kClearlyInside))
            continue;
        // Facing the eye: seen from the outer side, the rows' axis turns to
        // the tiles' axis counter-clockwise when the two make a right-handed
        // pair with the outward normal.
        double area = 0;
        for (int k = 0; k < 4; ++k)
            area += w[k].X * w[(k + 1) % 4].Y - w[(k + 1) % 4].X * w[k].Y;
        const double handed = ((ax.RowAxis + 1) % 3 == ax.TileAxis ? 1.0 : -1.0) * ax.Sign;
        if (!(area * handed > 0))
            continue;
        TOccluder o{};
        o.Copy = id;
        if (!DepthPlane(w, o.Zx, o.Zy, o.Z0))
            continue;
        o.Slope = std::hypot(o.Zx, o.Zy);
        const double turn = area > 0 ? 1.0 : -1.0;  // make the outline counter-clockwise
        bool ok = true;
        for (int k = 0; k < 4; ++k) {
            const TWin& p = w[k];
            const TWin& q = w[(k + 1) % 4];
            const double dx = (q.X - p.X) * turn, dy = (q.Y - p.Y) * turn;
            const double len = std::hypot(dx, dy);
            ok = ok && len > 0;
            o.A[k] = -dy / len;
            o.B[k] = dx / len;
            o.C[k] = -(o.A[k] * p.X + o.B[k] * p.Y);
        }
        o.Lo[0] = std::min({w[0].X, w[1].X, w[2].X, w[3].X}) + kOccluderErosion;
        o.Hi[0] = std::max({w[0].X, w[1].X, w[2].X, w[3].X}) - kOccluderErosion;
        o.Lo[1] = std::min({w[0].Y, w[1].Y, w[2].Y, w[3].Y}) + kOccluderErosion;
        o.Hi[1] = std::max({w[0].Y, w[1].Y, w[2].Y, w[3].Y}) - kOccluderErosion;
        if (ok && o.Lo[0] < o.Hi[0] && o.Lo[1] < o.Hi[1])
            Occluders_.push_back(o);
    }
}

int64_t TOcclusion::MarkOccluded(int id, const TModelCopy& copy, std::span<TTileMask> masks) const
{
    int64_t marked = 0;
    std::vector<TWin> points;
    std::vector<double> inside, gap;
    std::vector<const TOccluder*> candidates;
    for (size_t f = 0; f < copy.Faces.size() && f < masks.size(); ++f) {
        const TFaceGrid& g = copy.Faces[f].Grid;
        TFaceAxes ax;
        if (g.Rows <= 0 || g.PerRow <= 0 || !FaceAxesOf(g.Face, ax))
            continue;
        TTileMask& mask = masks[f];
        if (!mask.Hidden.empty() && (mask.Rows != g.Rows || mask.PerRow != g.PerRow))
            continue;  // not this face's mask: leave it alone
        const size_t across = size_t(g.PerRow) + 1;
        points.resize((size_t(g.Rows) + 1) * across);
        double lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
        bool valid = true;
        for (int32_t i = 0; i <= g.Rows && valid; ++i)
            for (int32_t j = 0; j <= g.PerRow && valid; ++j) {
                double p[3];
                GridPoint(g, ax, i, j, p);
                const TWin w = Project(copy.Clip, p, Width_, Height_);
                valid = w.Valid;
                points[size_t(i) * across + size_t(j)] = w;
                lo[0] = std::min(lo[0], w.X);
                hi[0] = std::max(hi[0], w.X);
                lo[1] = std::min(lo[1], w.Y);
                hi[1] = std::max(hi[1], w.Y);
            }
        if (!valid)
            continue;
        const TWin outer[4] = {points[0], points[size_t(g.Rows) * across], points.back(), points[size_t(g.PerRow)]};
        double zx, zy, z0;
        if (!DepthPlane(outer, zx, zy, z0))
            continue;  // seen edge-on: its depth may change without bound across a pixel
        const double slope = std::hypot(zx, zy);
        candidates.clear();
        for (const TOccluder& o : Occluders_)
            if (o.Copy != id && o.Lo[0] < hi[0] && lo[0] < o.Hi[0] && o.Lo[1] < hi[1] && lo[1] < o.Hi[1])
                candidates.push_back(&o);
        if (candidates.empty())
            continue;
        inside.resize(points.size());
        gap.resize(points.size());
        for (const TOccluder* o : candidates) {
            const double need = (slope + o->Slope) * 2 * kSnapPixels + kOcclusionDepthGap;
            for (size_t k = 0; k < points.size(); ++k) {
                const TWin& w = points[k];
                double least = INFINITY;
                for (int e = 0; e < 4; ++e)
                    least = std::min(least, o->A[e] * w.X + o->B[e] * w.Y + o->C[e]);
                inside[k] = least;
                gap[k] = w.Z - (o->Zx * w.X + o->Zy * w.Y + o->Z0);
            }
            for (int32_t r = 0; r < g.Rows; ++r)
                for (int32_t c = 0; c < g.PerRow; ++c) {
                    const size_t k[4] = {size_t(r) * across + size_t(c), size_t(r) * across + size_t(c) + 1,
                                         size_t(r + 1) * across + size_t(c), size_t(r + 1) * across + size_t(c) + 1};
                    bool behind = true;
                    for (size_t q : k)
                        behind = behind && inside[q] >= kOccluderErosion && gap[q] > need;
                    if (!behind)
                        continue;
                    if (mask.Hidden.empty()) {
                        mask.Rows = g.Rows;
                        mask.PerRow = g.PerRow;
                        mask.Hidden.assign(size_t(g.Rows) * size_t(g.PerRow), kTileDrawn);
                    }
                    uint8_t& tile = mask.Hidden[size_t(r) * size_t(g.PerRow) + size_t(c)];
                    if (tile == kTileDrawn) {
                        tile = kTileOccluded;
                        ++marked;
                    }
                }
        }
    }
    return marked;
}
