// SPDX-License-Identifier: MIT
// The conservative occlusion buffer; see CoverBuffer.h.
//
// A quad is walked one pixel row at a time: along the row's sample line
// each of its four sides, moved by its distance, bounds the samples inside
// to one side, so the samples inside form one run. An occluder's depth is
// affine over the window (a planar face), so its greatest value over a
// rectangle lies at a corner of it.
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

// Every sample of rows r0 to r1 of a cell (0 <= r0 <= r1 <= 7).
uint64_t RowsMask(int r0, int r1)
{
    return (r1 - r0 == 7 ? ~uint64_t{0} : ((uint64_t{1} << ((r1 - r0 + 1) * 8)) - 1)) << (r0 * 8);
}

// The samples of columns c0 to c1 (both within 0..7) in the rows of `rows`.
uint64_t ColumnsIn(int c0, int c1, uint64_t rows)
{
    constexpr uint64_t kColumn0 = 0x0101010101010101u;  // column 0 of every row
    return RowBits(0, c0, c1) * kColumn0 & rows;
}

// The sample range [first, last] of pixel indices whose centre lies in
// [lo, hi], clamped to 0..count-1; first > last when there is none.
void SampleRange(double lo, double hi, int count, int& first, int& last)
{
    first = 0;
    last = -1;
    const double a = lo - 0.5, b = hi - 0.5;  // the first sample at or after a, the last at or before b
    if (!(lo <= hi) || b < 0 || a > count - 1)
        return;
    // Within the window the conversions are exact roundings: truncation is
    // the floor of what is not negative, and one more the ceiling of what
    // is not whole.
    int f = 0, l = count - 1;
    if (a > 0) {
        f = static_cast<int>(a);
        f += f < a ? 1 : 0;
    }
    if (b < l)
        l = static_cast<int>(b);
    if (f <= l)
        first = f, last = l;
}

// A convex quad's sides as edge functions A x + B y + C, each side moved
// inwards by its own distance (outwards when negative).
struct TSides {
    double A[4], B[4], C[4], Bound[4];
    double InvA[4];  // 1 / A, or 0
    double Ylo, Yhi;

    // False when the quad has no area or is not convex.
    bool Set(const TWinPoint (&p)[4], const double (&inwards)[4])
    {
        double area2 = 0;
        for (int k = 0; k < 4; ++k)
            area2 += p[k].X * p[(k + 1) % 4].Y - p[(k + 1) % 4].X * p[k].Y;
        if (!(std::fabs(area2) > 1e-9))
            return false;
        const double orient = area2 > 0 ? 1.0 : -1.0;
        Ylo = Yhi = p[0].Y;
        for (int k = 0; k < 4; ++k) {
            const TWinPoint& a = p[k];
            const TWinPoint& b = p[(k + 1) % 4];
            const double dx = b.X - a.X, dy = b.Y - a.Y;
            A[k] = -dy * orient;
            B[k] = dx * orient;
            C[k] = (dy * a.X - dx * a.Y) * orient;
            Bound[k] = inwards[k] * std::sqrt(dx * dx + dy * dy);
            InvA[k] = A[k] != 0 ? 1 / A[k] : 0;
            Ylo = std::min(Ylo, a.Y);
            Yhi = std::max(Yhi, a.Y);
        }
        // Convex: every corner on the inner side of the sides it does not end
        // (a triangle's repeated corner ends the side it repeats).
        auto same = [](const TWinPoint& a, const TWinPoint& b) { return a.X == b.X && a.Y == b.Y; };
        for (int k = 0; k < 4; ++k)
            for (int j = 0; j < 4; ++j)
                if (j != k && j != (k + 1) % 4 && !same(p[j], p[k]) && !same(p[j], p[(k + 1) % 4]) &&
                    A[k] * p[j].X + B[k] * p[j].Y + C[k] < 0)
                    return false;
        const double grow = std::max({0.0, -inwards[0], -inwards[1], -inwards[2], -inwards[3]});
        Ylo -= grow;
        Yhi += grow;
        return true;
    }

    // Where the line through the sample centres of pixel row py runs
    // inside: [xa, xb]; false when it does not.
    bool Extent(int py, double& xa, double& xb) const
    {
        const double y = py + 0.5;
        xa = -INFINITY, xb = INFINITY;
        for (int k = 0; k < 4; ++k) {
            const double rest = Bound[k] - B[k] * y - C[k];
            if (A[k] > 0)
                xa = std::max(xa, rest * InvA[k]);
            else if (A[k] < 0)
                xb = std::min(xb, rest * InvA[k]);
            else if (rest > 0)
                return false;
        }
        return xa <= xb;
    }

    // The samples of pixel row py inside, [s0, s1] (s0 > s1 for none).
    void Row(int py, int width, int& s0, int& s1) const
    {
        double xa, xb;
        if (Extent(py, xa, xb))
            SampleRange(xa, xb, width, s0, s1);
        else
            s0 = 1, s1 = 0;
    }

    // Where side k - 1 and side k meet, as moved; false when they are
    // nearly parallel.
    bool Corner(int k, TWinPoint& out) const
    {
        const int j = (k + 3) % 4;
        const double det = A[j] * B[k] - A[k] * B[j];
        const double scale = std::fabs(A[j] * B[k]) + std::fabs(A[k] * B[j]);
        if (!(std::fabs(det) > 1e-9 * scale))
            return false;
        const double rj = Bound[j] - C[j], rk = Bound[k] - C[k];
        out = {(rj * B[k] - rk * B[j]) / det, (A[j] * rk - A[k] * rj) / det, 0};
        return std::isfinite(out.X) && std::isfinite(out.Y);
    }
};

// Calls f(cx, cy, mask) for every cell holding samples inside the sides (in
// pixel rows rowLo to rowHi only, when given: whole rows of cells), with
// those samples, one row of cells at a time, and stops when f returns
// false; a cell for which skip(cx, cy) is true is passed over before its
// samples are worked out. A cell that the run of every row with samples
// inside crosses whole holds just those rows, and needs no bits of its own.
template <class Skip, class F>
bool WalkCells(const TSides& sides, int width, int height, int cell, Skip skip, F f, int rowLo = 0,
               int rowHi = INT32_MAX)
{
    int py0, py1;
    SampleRange(sides.Ylo, sides.Yhi, height, py0, py1);
    py0 = std::max(py0, rowLo), py1 = std::min(py1, rowHi);
    for (int cy = py0 / cell; py0 <= py1 && cy <= py1 / cell; ++cy) {
        int s0[8], s1[8];
        int lo = INT32_MAX, hi = -1, inLo = 0, inHi = width - 1;
        uint64_t rows = 0;  // the rows of the band with samples inside
        for (int r = 0; r < cell; ++r) {
            const int py = cy * cell + r;
            s0[r] = 1, s1[r] = 0;
            if (py >= height || py < py0 || py > py1)
                continue;
            sides.Row(py, width, s0[r], s1[r]);
            if (s0[r] > s1[r])
                continue;
            rows |= RowBits(r, 0, cell - 1);
            lo = std::min(lo, s0[r]), hi = std::max(hi, s1[r]);
            inLo = std::max(inLo, s0[r]), inHi = std::min(inHi, s1[r]);
        }
        if (hi < 0)
            continue;
        // The cells every such row's run crosses whole.
        const int ci0 = (inLo + cell - 1) / cell, ci1 = (inHi + 1) / cell - 1;
        for (int cx = lo / cell; cx <= hi / cell; ++cx) {
            if (skip(cx, cy))
                continue;
            uint64_t m = 0;
            if (cx >= ci0 && cx <= ci1) {
                m = rows;
            } else {
                for (int r = 0; r < cell; ++r) {
                    const int a = std::max(s0[r], cx * cell), b = std::min(s1[r], cx * cell + cell - 1);
                    if (a <= b)
                        m |= RowBits(r, a - cx * cell, b - cx * cell);
                }
            }
            if (m != 0 && !f(cx, cy, m))
                return false;
        }
    }
    return true;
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
    Cells_.assign(static_cast<size_t>(CellsX_) * static_cast<size_t>(CellsY_), TCell{0, 0, 0, 0});
    Queue_.clear();
    Marked_ = 0;
    StripMarked_.assign(static_cast<size_t>(Strips()), 0);
}

void TCoverBuffer::AddOccluder(const TWinPoint (&corner)[4], const bool (&erode)[4])
{
    TQueued q;
    double nearest = INFINITY, xlo = INFINITY, xhi = -INFINITY, ylo = INFINITY, yhi = -INFINITY;
    for (int k = 0; k < 4; ++k) {
        q.Corner[k] = corner[k];
        q.Erode[k] = erode[k];
        if (!std::isfinite(corner[k].X) || !std::isfinite(corner[k].Y) || !std::isfinite(corner[k].Z))
            return;
        nearest = std::min(nearest, corner[k].Z);
        xlo = std::min(xlo, corner[k].X), xhi = std::max(xhi, corner[k].X);
        ylo = std::min(ylo, corner[k].Y), yhi = std::max(yhi, corner[k].Y);
    }
    q.Nearest = nearest;
    q.Xlo = xlo, q.Xhi = xhi, q.Ylo = ylo, q.Yhi = yhi;
    q.Small = (xhi - xlo) * (yhi - ylo) < kCell * kCell;
    Queue_.push_back(q);
}

void TCoverBuffer::Build(double erosion, double widen)
{
    SortQueue();
    for (int strip = 0; strip < Strips(); ++strip)
        MarkStrip(strip, erosion, widen);
    EndBuild();
}

void TCoverBuffer::SortQueue()
{
    // Nearest first, so that a cell's first cover is its best one.
    std::sort(Queue_.begin(), Queue_.end(), [](const TQueued& a, const TQueued& b) { return a.Nearest < b.Nearest; });
}

void TCoverBuffer::MarkStrip(int strip, double erosion, double widen)
{
    const int rowLo = strip * kStripCells * kCell, rowHi = std::min(Height_, rowLo + kStripCells * kCell) - 1;
    int64_t& marked = StripMarked_[static_cast<size_t>(strip)];
    for (const TQueued& q : Queue_) {
        // Its sides are not moved outwards, so its samples lie within its
        // corners' rows.
        if (q.Small || q.Yhi < rowLo || q.Ylo > rowHi + 1)
            continue;
        // One that nearer ones hide already adds nothing: when every sample
        // of its box in the strip is covered nearer than its nearest
        // corner, none of its own can take a mark.
        if (BoxCovered(q.Xlo, std::max(q.Ylo, static_cast<double>(rowLo)), q.Xhi,
                       std::min(q.Yhi, static_cast<double>(rowHi + 1)), q.Nearest))
            continue;
        Mark(q, erosion, widen, rowLo, rowHi, marked);
    }
}

void TCoverBuffer::EndBuild()
{
    for (int64_t& marked : StripMarked_) {
        Marked_ += marked;
        marked = 0;
    }
    Queue_.clear();
}

void TCoverBuffer::Mark(const TQueued& q, double erosion, double widen, int rowLo, int rowHi, int64_t& marked)
{
    const TWinPoint(&p)[4] = q.Corner;
    const double inwards[4] = {q.Erode[0] ? erosion : 0, q.Erode[1] ? erosion : 0, q.Erode[2] ? erosion : 0,
                               q.Erode[3] ? erosion : 0};
    TSides sides;
    double zx, zy, z0, off;
    if (!sides.Set(p, inwards) || !DepthPlane(p, zx, zy, z0, off))
        return;
    double xlo = p[0].X;
    double xhi = xlo;
    for (const TWinPoint& c : p) {
        xlo = std::min(xlo, c.X);
        xhi = std::max(xhi, c.X);
    }
    const double ylo = sides.Ylo, yhi = sides.Yhi;
    // Nearer occluders cover the whole cell already: this one, no nearer
    // than its nearest corner, would add next to nothing there (leaving it
    // out only ever says less).
    auto coveredNearer = [&](int cx, int cy) {
        const TCell& cell = Cells_[static_cast<size_t>(cy) * static_cast<size_t>(CellsX_) + cx];
        const uint64_t full = FullMask(cx, cy);
        return (cell.Mask == full && cell.Depth <= q.Nearest) || (cell.Mask1 == full && cell.Depth1 <= q.Nearest);
    };
    WalkCells(
        sides, Width_, Height_, kCell, coveredNearer,
        [&](int cx, int cy, uint64_t m) {
            TCell& cell = Cells_[static_cast<size_t>(cy) * static_cast<size_t>(CellsX_) + cx];
            // The plane's greatest depth over the cell's samples, widened,
            // within the occluder's box (its samples lie inside it).
            const double rx0 = std::max(cx * kCell + 0.5 - widen, xlo - widen);
            const double rx1 = std::min(cx * kCell + kCell - 0.5 + widen, xhi + widen);
            const double ry0 = std::max(cy * kCell + 0.5 - widen, ylo - widen);
            const double ry1 = std::min(cy * kCell + kCell - 0.5 + widen, yhi + widen);
            const double far = z0 + std::max(zx * rx0, zx * rx1) + std::max(zy * ry0, zy * ry1) + off;
            if (cell.Mask == 0)
                ++marked;
            Merge(cell, m, far);
            return true;
        },
        rowLo, rowHi);
}

// The two layers are alike: each says its samples are covered no farther
// than its depth. A new cover takes only the samples that no layer covers
// as near already, and then goes where it loses least: into an empty layer,
// into one of the two (whose samples then take the farther depth), or into
// one layer while the other two join (the loss counted as samples times
// the depth they lose). Whatever is chosen says no more than the covers
// marked, so it stays true.
void TCoverBuffer::Merge(TCell& cell, uint64_t m, double far)
{
    m &= ~((cell.Mask != 0 && cell.Depth <= far ? cell.Mask : 0) |
           (cell.Mask1 != 0 && cell.Depth1 <= far ? cell.Mask1 : 0));
    if (m == 0)
        return;
    if (cell.Mask == 0 || ((cell.Mask & ~m) == 0 && far <= cell.Depth)) {
        cell.Mask = m, cell.Depth = far;
        return;
    }
    if (cell.Mask1 == 0 || ((cell.Mask1 & ~m) == 0 && far <= cell.Depth1)) {
        cell.Mask1 = m, cell.Depth1 = far;
        return;
    }
    auto count = [](uint64_t bits) { return static_cast<double>(__builtin_popcountll(bits)); };
    // What joining (m, far) into a layer (mask, depth) loses.
    auto joinLoss = [&](uint64_t mask, double depth) {
        return far <= depth ? count(m & ~mask) * (depth - far) : count(mask & ~m) * (far - depth);
    };
    const double into0 = joinLoss(cell.Mask, cell.Depth), into1 = joinLoss(cell.Mask1, cell.Depth1);
    const double near0 = std::min(cell.Depth, cell.Depth1);
    const double layersJoined = count(cell.Depth < cell.Depth1 ? cell.Mask & ~cell.Mask1 : cell.Mask1 & ~cell.Mask) *
                                (std::max(cell.Depth, cell.Depth1) - near0);
    if (layersJoined < into0 && layersJoined < into1) {
        cell.Mask |= cell.Mask1;
        cell.Depth = std::max(cell.Depth, cell.Depth1);
        cell.Mask1 = m, cell.Depth1 = far;
    } else if (into0 <= into1) {
        cell.Mask |= m;
        cell.Depth = std::max(cell.Depth, far);
    } else {
        cell.Mask1 |= m;
        cell.Depth1 = std::max(cell.Depth1, far);
    }
}

uint64_t TCoverBuffer::FullMask(int cx, int cy) const
{
    if (cx < CellsX_ - 1 && cy < CellsY_ - 1)
        return ~uint64_t{0};  // only the last column and row of cells can reach past the window
    const int w = std::min(kCell, Width_ - cx * kCell), h = std::min(kCell, Height_ - cy * kCell);
    uint64_t full = 0;
    for (int r = 0; r < h; ++r)
        full |= RowBits(r, 0, w - 1);
    return full;
}

bool TCoverBuffer::NoSample(double x0, double y0, double x1, double y1) const
{
    int px0, px1, py0, py1;
    SampleRange(x0, x1, Width_, px0, px1);
    SampleRange(y0, y1, Height_, py0, py1);
    return px0 > px1 || py0 > py1;
}

bool TCoverBuffer::CentreCovered(const TWinPoint (&p)[4], double limit) const
{
    const int px = static_cast<int>(std::floor((p[0].X + p[1].X + p[2].X + p[3].X) / 4));
    const int py = static_cast<int>(std::floor((p[0].Y + p[1].Y + p[2].Y + p[3].Y) / 4));
    if (px < 0 || py < 0 || px >= Width_ || py >= Height_)
        return true;  // nothing known there: the walk decides
    const TCell& cell = Cells_[static_cast<size_t>(py / kCell) * static_cast<size_t>(CellsX_) + px / kCell];
    return ((Usable(cell, limit) >> ((py % kCell) * 8 + px % kCell)) & 1) != 0;
}

bool TCoverBuffer::MayHide(const TWinPoint (&p)[4], double zNear) const
{
    return Marked_ != 0 && zNear > 0 && CentreCovered(p, zNear);
}

bool TCoverBuffer::BoxCovered(double x0, double y0, double x1, double y1, double limit, TOpenCell* open) const
{
    int px0, px1, py0, py1;
    SampleRange(x0, x1, Width_, px0, px1);
    SampleRange(y0, y1, Height_, py0, py1);
    if (px0 > px1 || py0 > py1)
        return false;
    for (int cy = py0 / kCell; cy <= py1 / kCell; ++cy) {
        const int r0 = std::max(py0, cy * kCell) - cy * kCell, r1 = std::min(py1, cy * kCell + kCell - 1) - cy * kCell;
        const uint64_t rows = RowsMask(r0, r1);
        for (int cx = px0 / kCell; cx <= px1 / kCell; ++cx) {
            const int c0 = std::max(px0, cx * kCell) - cx * kCell,
                      c1 = std::min(px1, cx * kCell + kCell - 1) - cx * kCell;
            const uint64_t need = ColumnsIn(c0, c1, rows);
            const TCell& cell = Cells_[static_cast<size_t>(cy) * static_cast<size_t>(CellsX_) + cx];
            const uint64_t missing = need & ~Usable(cell, limit);
            if (missing != 0) {
                if (open)
                    *open = {cx, cy, missing};
                return false;
            }
        }
    }
    return true;
}

bool TCoverBuffer::HiddenQuad(const TWinPoint (&p)[4], double grow, double zNear, double gap) const
{
    if (Marked_ == 0 || !(zNear - gap > 0))
        return false;
    const double limit = zNear - gap;
    // Most candidates are seen: the sample nearest the quad's centre tells
    // most of them at once.
    if (!CentreCovered(p, limit))
        return false;
    // Most of the rest lie well inside what hides them: when every sample of
    // the box around the grown quad is covered, so is every sample of the
    // quad, and the box is far cheaper to read than the quad's outline.
    double xlo = p[0].X, xhi = xlo, ylo = p[0].Y, yhi = ylo;
    for (const TWinPoint& c : p) {
        xlo = std::min(xlo, c.X), xhi = std::max(xhi, c.X);
        ylo = std::min(ylo, c.Y), yhi = std::max(yhi, c.Y);
    }
    TOpenCell open;
    if (BoxCovered(xlo - grow, ylo - grow, xhi + grow, yhi + grow, limit, &open))
        return true;
    TSides sides;
    if (!sides.Set(p, {-grow, -grow, -grow, -grow}))
        return false;
    int py0, py1;
    SampleRange(sides.Ylo, sides.Yhi, Height_, py0, py1);
    // Mostly the sample the box found open lies in the quad itself, and then
    // no walk is needed: both walks below ask for that very sample.
    for (int r = 0; r < kCell && open.Missing != 0; ++r) {
        const int py = open.Cy * kCell + r;
        if (((open.Missing >> (r * 8)) & 0xFFu) == 0 || py < py0 || py > py1)
            continue;
        int s0, s1;
        sides.Row(py, Width_, s0, s1);
        const int a = std::max(s0, open.Cx * kCell), b = std::min(s1, open.Cx * kCell + kCell - 1);
        if (a <= b && (RowBits(r, a - open.Cx * kCell, b - open.Cx * kCell) & open.Missing) != 0)
            return false;
    }
    if (py1 - py0 >= 4 * kCell) {
        // A tall quad one row of cells at a time, asking for every sample
        // between the least and the greatest x it reaches in the row: the
        // runs at the row's first and last sample lines, and the corners of
        // the grown quad in between (a convex quad is widest over a band at
        // the band's edges or at a corner). A few more samples than it
        // needs, a quarter of the runs.
        TWinPoint grown[4];
        for (int k = 0; k < 4; ++k)
            if (!sides.Corner(k, grown[k]))
                return false;
        for (int cy = py0 / kCell; cy <= py1 / kCell; ++cy) {
            const int ya = std::max(py0, cy * kCell), yb = std::min(py1, cy * kCell + kCell - 1);
            // The x the quad reaches over the band's sample lines, from
            // its runs there (even those holding no sample) and its corners.
            double left = INFINITY, right = -INFINITY, xa, xb;
            for (int y : {ya, yb})
                if (sides.Extent(y, xa, xb))
                    left = std::min(left, xa), right = std::max(right, xb);
            for (const TWinPoint& v : grown)
                if (v.Y >= ya + 0.5 && v.Y <= yb + 0.5)
                    left = std::min(left, v.X), right = std::max(right, v.X);
            int lo, hi;
            SampleRange(left, right, Width_, lo, hi);
            const uint64_t band = RowsMask(ya - cy * kCell, yb - cy * kCell);
            for (int cx = lo / kCell; lo <= hi && cx <= hi / kCell; ++cx) {
                const int a = std::max(lo, cx * kCell) - cx * kCell,
                          b = std::min(hi, cx * kCell + kCell - 1) - cx * kCell;
                const uint64_t need = ColumnsIn(a, b, band);
                const TCell& cell = Cells_[static_cast<size_t>(cy) * static_cast<size_t>(CellsX_) + cx];
                if ((Usable(cell, limit) & need) != need)
                    return false;
            }
        }
        return true;
    }
    return WalkCells(
        sides, Width_, Height_, kCell, [](int, int) { return false; },
        [&](int cx, int cy, uint64_t need) {
            const TCell& cell = Cells_[static_cast<size_t>(cy) * static_cast<size_t>(CellsX_) + cx];
            return (Usable(cell, limit) & need) == need;
        });
}
