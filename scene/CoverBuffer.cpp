// SPDX-License-Identifier: MIT
// The conservative occlusion buffer; see CoverBuffer.h.
//
// An occluder is marked one pixel row at a time: along the row's sample
// line each of the four edges, moved inwards by the erosion, bounds the
// samples inside to one side, so the samples inside form one run. Its
// depth is affine over the window (a planar face), so its greatest value
// over a rectangle lies at a corner of it.
#include "scene/CoverBuffer.h"

#include <algorithm>
#include <cmath>

namespace {

// The samples of one cell's row r from column c0 to c1 (both within 0..7).
uint64_t RowBits(int r, int c0, int c1)
{
    const uint64_t bits = (0xFFu >> (7 - c1)) & (0xFFu << c0) & 0xFFu;
    return bits << (r * 8);
}

// The sample range [first, last] of pixel indices whose centre lies in
// [lo, hi], clamped to 0..count-1; first > last when there is none.
void SampleRange(double lo, double hi, int count, int& first, int& last)
{
    first = 0;
    last = -1;
    if (!(lo <= hi))
        return;
    const double f = std::ceil(lo - 0.5), l = std::floor(hi - 0.5);
    if (!(f <= l) || l < 0 || f > count - 1)
        return;
    first = static_cast<int>(std::max(f, 0.0));
    last = static_cast<int>(std::min(l, static_cast<double>(count - 1)));
}

}  // namespace

bool DepthPlane(const TWinPoint (&w)[4], double& zx, double& zy, double& z0, double& off)
{
    int best = -1;
    double bestDet = 0;
    for (int skip = 0; skip < 4; ++skip) {
        const TWinPoint& a = w[(skip + 1) % 4];
        const TWinPoint& b = w[(skip + 2) % 4];
        const TWinPoint& c = w[(skip + 3) % 4];
        const double det = (b.X - a.X) * (c.Y - a.Y) - (c.X - a.X) * (b.Y - a.Y);
        if (std::fabs(det) > std::fabs(bestDet)) {
            bestDet = det;
            best = skip;
        }
    }
    if (best < 0 || !(std::fabs(bestDet) > 1e-6))
        return false;
    const TWinPoint& a = w[(best + 1) % 4];
    const TWinPoint& b = w[(best + 2) % 4];
    const TWinPoint& c = w[(best + 3) % 4];
    zx = ((b.Z - a.Z) * (c.Y - a.Y) - (c.Z - a.Z) * (b.Y - a.Y)) / bestDet;
    zy = ((b.X - a.X) * (c.Z - a.Z) - (c.X - a.X) * (b.Z - a.Z)) / bestDet;
    z0 = a.Z - zx * a.X - zy * a.Y;
    const TWinPoint& d = w[best];
    off = std::fabs(d.Z - (zx * d.X + zy * d.Y + z0));
    return std::isfinite(zx) && std::isfinite(zy) && std::isfinite(z0) && std::isfinite(off);
}

void TCoverBuffer::Reset(int width, int height)
{
    Width_ = std::max(width, 0);
    Height_ = std::max(height, 0);
    CellsX_ = (Width_ + kCell - 1) / kCell;
    CellsY_ = (Height_ + kCell - 1) / kCell;
    Cells_.assign(static_cast<size_t>(CellsX_) * static_cast<size_t>(CellsY_), TCell{0, 0});
    Queue_.clear();
    Marked_ = 0;
}

void TCoverBuffer::AddOccluder(const TWinPoint (&corner)[4], const bool (&erode)[4])
{
    TQueued q;
    for (int k = 0; k < 4; ++k)
        q.Erode[k] = erode[k];
    double nearest = INFINITY;
    for (int k = 0; k < 4; ++k) {
        q.Corner[k] = corner[k];
        if (!std::isfinite(corner[k].X) || !std::isfinite(corner[k].Y) || !std::isfinite(corner[k].Z))
            return;
        nearest = std::min(nearest, corner[k].Z);
    }
    q.Nearest = nearest;
    Queue_.push_back(q);
}

void TCoverBuffer::Build(double erosion, double widen)
{
    // Nearest first, so that a cell's first cover is its best one.
    std::sort(Queue_.begin(), Queue_.end(), [](const TQueued& a, const TQueued& b) { return a.Nearest < b.Nearest; });
    for (const TQueued& q : Queue_)
        Mark(q, erosion, widen);
    Queue_.clear();
}

void TCoverBuffer::Mark(const TQueued& q, double erosion, double widen)
{
    const TWinPoint(&p)[4] = q.Corner;
    double area2 = 0;
    for (int k = 0; k < 4; ++k) {
        const TWinPoint& a = p[k];
        const TWinPoint& b = p[(k + 1) % 4];
        area2 += a.X * b.Y - b.X * a.Y;
    }
    if (!(std::fabs(area2) > 1e-6))
        return;
    const double orient = area2 > 0 ? 1.0 : -1.0;
    // Inward edge functions A x + B y + C, each >= its bound inside by the erosion.
    double A[4], B[4], C[4], bound[4];
    for (int k = 0; k < 4; ++k) {
        const TWinPoint& a = p[k];
        const TWinPoint& b = p[(k + 1) % 4];
        const double dx = b.X - a.X, dy = b.Y - a.Y;
        A[k] = -dy * orient;
        B[k] = dx * orient;
        C[k] = (dy * a.X - dx * a.Y) * orient;
        bound[k] = q.Erode[k] ? erosion * std::sqrt(dx * dx + dy * dy) : 0.0;
    }
    // Convex: every corner on the inner side of the edges it does not end.
    for (int k = 0; k < 4; ++k)
        for (int j = 0; j < 4; ++j)
            if (j != k && j != (k + 1) % 4 && A[k] * p[j].X + B[k] * p[j].Y + C[k] < 0)
                return;
    double zx, zy, z0, off;
    if (!DepthPlane(p, zx, zy, z0, off))
        return;

    double xlo = p[0].X, xhi = p[0].X, ylo = p[0].Y, yhi = p[0].Y;
    for (const TWinPoint& c : p) {
        xlo = std::min(xlo, c.X);
        xhi = std::max(xhi, c.X);
        ylo = std::min(ylo, c.Y);
        yhi = std::max(yhi, c.Y);
    }
    int py0, py1, px0, px1;
    SampleRange(ylo, yhi, Height_, py0, py1);
    SampleRange(xlo, xhi, Width_, px0, px1);
    if (py0 > py1 || px0 > px1)
        return;
    const int cx0 = px0 / kCell, cx1 = px1 / kCell, cy0 = py0 / kCell, cy1 = py1 / kCell;
    const int ncx = cx1 - cx0 + 1;
    Scratch_.assign(static_cast<size_t>(ncx) * static_cast<size_t>(cy1 - cy0 + 1), 0);
    bool any = false;
    for (int py = py0; py <= py1; ++py) {
        const double y = py + 0.5;
        double xa = -INFINITY, xb = INFINITY;
        bool empty = false;
        for (int k = 0; k < 4 && !empty; ++k) {
            const double rest = bound[k] - B[k] * y - C[k];
            if (A[k] > 0)
                xa = std::max(xa, rest / A[k]);
            else if (A[k] < 0)
                xb = std::min(xb, rest / A[k]);
            else if (rest > 0)
                empty = true;
        }
        if (empty)
            continue;
        int s0, s1;
        SampleRange(xa, xb, Width_, s0, s1);
        if (s0 > s1)
            continue;
        any = true;
        uint64_t* row = &Scratch_[static_cast<size_t>(py / kCell - cy0) * static_cast<size_t>(ncx)];
        for (int cx = s0 / kCell; cx <= s1 / kCell; ++cx) {
            const int a = std::max(s0, cx * kCell) - cx * kCell, b = std::min(s1, cx * kCell + kCell - 1) - cx * kCell;
            row[cx - cx0] |= RowBits(py % kCell, a, b);
        }
    }
    if (!any)
        return;
    for (int cy = cy0; cy <= cy1; ++cy)
        for (int cx = cx0; cx <= cx1; ++cx) {
            const uint64_t m = Scratch_[static_cast<size_t>(cy - cy0) * static_cast<size_t>(ncx) + (cx - cx0)];
            if (m == 0)
                continue;
            // The plane's greatest depth over the cell's samples, widened,
            // within the occluder's box (its samples lie inside it).
            const double rx0 = std::max(cx * kCell + 0.5 - widen, xlo - widen);
            const double rx1 = std::min(cx * kCell + kCell - 0.5 + widen, xhi + widen);
            const double ry0 = std::max(cy * kCell + 0.5 - widen, ylo - widen);
            const double ry1 = std::min(cy * kCell + kCell - 0.5 + widen, yhi + widen);
            const double far = z0 + std::max(zx * rx0, zx * rx1) + std::max(zy * ry0, zy * ry1) + off;
            TCell& cell = Cells_[static_cast<size_t>(cy) * static_cast<size_t>(CellsX_) + cx];
            const int w = std::min(kCell, Width_ - cx * kCell), h = std::min(kCell, Height_ - cy * kCell);
            uint64_t full = 0;
            for (int r = 0; r < h; ++r)
                full |= RowBits(r, 0, w - 1);
            if (cell.Mask == 0) {
                cell = {m, far};
                ++Marked_;
            } else if (cell.Mask == full) {
                if (m == full && far < cell.Depth)
                    cell.Depth = far;
            } else if (m == full && far <= cell.Depth) {
                cell = {m, far};
            } else {
                cell.Mask |= m;
                cell.Depth = std::max(cell.Depth, far);
            }
        }
}

bool TCoverBuffer::NoSample(double x0, double y0, double x1, double y1) const
{
    int px0, px1, py0, py1;
    SampleRange(x0, x1, Width_, px0, px1);
    SampleRange(y0, y1, Height_, py0, py1);
    return px0 > px1 || py0 > py1;
}

bool TCoverBuffer::HiddenQuad(const TWinPoint (&p)[4], double grow, double zNear, double gap) const
{
    if (Marked_ == 0 || !(zNear - gap > 0))
        return false;
    const double limit = zNear - gap;
    double area2 = 0;
    for (int k = 0; k < 4; ++k)
        area2 += p[k].X * p[(k + 1) % 4].Y - p[(k + 1) % 4].X * p[k].Y;
    if (!(std::fabs(area2) > 0))
        return false;
    const double orient = area2 > 0 ? 1.0 : -1.0;
    // Each side moved outwards by `grow`: the footprint once snapped.
    double A[4], B[4], C[4], bound[4];
    double ylo = p[0].Y, yhi = p[0].Y;
    for (int k = 0; k < 4; ++k) {
        const TWinPoint& a = p[k];
        const TWinPoint& b = p[(k + 1) % 4];
        const double dx = b.X - a.X, dy = b.Y - a.Y;
        A[k] = -dy * orient;
        B[k] = dx * orient;
        C[k] = (dy * a.X - dx * a.Y) * orient;
        bound[k] = -grow * std::sqrt(dx * dx + dy * dy);
        ylo = std::min(ylo, a.Y);
        yhi = std::max(yhi, a.Y);
    }
    int py0, py1;
    SampleRange(ylo - grow, yhi + grow, Height_, py0, py1);
    for (int py = py0; py <= py1; ++py) {
        const double y = py + 0.5;
        double xa = -INFINITY, xb = INFINITY;
        bool empty = false;
        for (int k = 0; k < 4 && !empty; ++k) {
            const double rest = bound[k] - B[k] * y - C[k];
            if (A[k] > 0)
                xa = std::max(xa, rest / A[k]);
            else if (A[k] < 0)
                xb = std::min(xb, rest / A[k]);
            else if (rest > 0)
                empty = true;
        }
        if (empty)
            continue;
        int s0, s1;
        SampleRange(xa, xb, Width_, s0, s1);
        const int cy = py / kCell, r = py % kCell;
        for (int cx = s0 / kCell; s0 <= s1 && cx <= s1 / kCell; ++cx) {
            const int a = std::max(s0, cx * kCell) - cx * kCell, b = std::min(s1, cx * kCell + kCell - 1) - cx * kCell;
            const uint64_t need = RowBits(r, a, b);
            const TCell& cell = Cells_[static_cast<size_t>(cy) * static_cast<size_t>(CellsX_) + cx];
            if ((cell.Mask & need) != need || !(cell.Depth < limit))
                return false;
        }
    }
    return true;
}
