// SPDX-License-Identifier: MIT
// The back-face test of closed solids and the planning of their hidden
// tiles; see HiddenFaces.h.
//
// The eye is the centre of projection: the one point that the combined
// matrix sends to x = y = w = 0 in clip space, so it is the inverse applied
// to (0, 0, 1, 0). The near plane's visible part is the inverse applied to
// the four corners (+-1, +-1, -1) of the normalised cube; its size over the
// viewport's pixels gives the angle of one pixel.
//
// Why a margin: an eye on or next to a face's plane, on a box's side, or a
// near plane that grazes a box, is a case where the answer could hang on
// rounding; those cases simply draw. GL transforms single-precision
// vertices, whose rounding is 6e-8 of their size; the margin, 1e-5 of the
// coordinates involved, is over a hundred times that. The coordinates are
// the eye's and the near plane's, and the boxes' own (up to some 64 units
// across in a model), hence the 64. How far off a plane the eye must be for
// the rasterizer's snapping is another matter, with its own rule
// (HiddenFaces.h).
#include "scene/HiddenFaces.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "scene/FramePlan.h"
#include "scene/Primitives.h"
#include "scene/TileVisibility.h"

namespace {

constexpr double kRelativeMargin = 1e-5;

// The inverse of a column-major 4 x 4 matrix by Gauss-Jordan elimination with
// partial pivoting; false when it is singular.
bool Invert(const double (&m)[16], double (&inv)[16])
{
    double a[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            a[r][c] = m[c * 4 + r];
            a[r][c + 4] = r == c ? 1 : 0;
        }
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col]))
                pivot = r;
        if (!(std::fabs(a[pivot][col]) > 0) || !std::isfinite(a[pivot][col]))
            return false;
        std::swap(a[col], a[pivot]);
        const double p = a[col][col];
        for (double& v : a[col])
            v /= p;
        for (int r = 0; r < 4; ++r) {
            if (r == col)
                continue;
            const double f = a[r][col];
            for (int c = 0; c < 8; ++c)
                a[r][c] -= f * a[col][c];
        }
    }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            inv[c * 4 + r] = a[r][c + 4];
    return true;
}

// The inverse applied to a clip-space point, as a point; false at infinity.
bool Unproject(const double (&inv)[16], const double (&clip)[4], double (&out)[3])
{
    double h[4];
    for (int r = 0; r < 4; ++r)
        h[r] = inv[r] * clip[0] + inv[4 + r] * clip[1] + inv[8 + r] * clip[2] + inv[12 + r] * clip[3];
    const double scale = std::max({std::fabs(h[0]), std::fabs(h[1]), std::fabs(h[2])});
    if (!(std::fabs(h[3]) > 1e-9 * scale) || !std::isfinite(scale))
        return false;
    for (int i = 0; i < 3; ++i)
        out[i] = h[i] / h[3];
    return true;
}

}  // namespace

bool THiddenFaceTest::LoadFromGL()
{
    Loaded_ = false;
    if (!TileSkipping.On)
        return false;
    // In a frame, what its start read of GL; elsewhere, GL itself.
    const TFramePlan& plan = FramePlan();
    double m[16];
    if (plan.Live()) {
        if (plan.Smoothing() || plan.Compiling() || plan.DepthBits() < kDepthBitsNeeded)
            return false;
        ReadClipMatrix(m);
        return LoadMatrix(m, plan.ViewportWidth(), plan.ViewportHeight());
    }
    if (glIsEnabled(GL_POLYGON_SMOOTH))
        return false;
    GLint list = 0, depthBits = 0;
    glGetIntegerv(GL_LIST_INDEX, &list);
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    if (list != 0 || depthBits < kDepthBitsNeeded)
        return false;
    ReadClipMatrix(m);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    return LoadMatrix(m, viewport[2], viewport[3]);
}

bool THiddenFaceTest::LoadMatrix(const double m[16], int viewportWidth, int viewportHeight)
{
    Loaded_ = false;
    std::copy(m, m + 16, Clip_);
    ViewportWidth_ = viewportWidth;
    ViewportHeight_ = viewportHeight;
    double mm[16], inv[16];
    std::copy(m, m + 16, mm);
    if (!Invert(mm, inv) || !Unproject(inv, {0, 0, 1, 0}, Eye_))
        return false;
    double largest = 0;
    for (double v : Eye_)
        largest = std::max(largest, std::fabs(v));
    for (int i = 0; i < 3; ++i) {
        NearLo_[i] = INFINITY;
        NearHi_[i] = -INFINITY;
    }
    double corner[2][2][3];
    for (int xi = 0; xi < 2; ++xi)
        for (int yi = 0; yi < 2; ++yi) {
            double* c = corner[xi][yi];
            if (!Unproject(inv, {xi ? 1.0 : -1.0, yi ? 1.0 : -1.0, -1, 1}, corner[xi][yi]))
                return false;
            for (int i = 0; i < 3; ++i) {
                NearLo_[i] = std::min(NearLo_[i], c[i]);
                NearHi_[i] = std::max(NearHi_[i], c[i]);
                largest = std::max(largest, std::fabs(c[i]));
            }
        }
    // One pixel at the centre of the view: the near rectangle's sides over
    // the pixels across them, seen from the eye at the rectangle's centre.
    double width = 0, height = 0, centre = 0;
    for (int i = 0; i < 3; ++i) {
        width += std::pow(corner[1][0][i] - corner[0][0][i], 2);
        height += std::pow(corner[0][1][i] - corner[0][0][i], 2);
        const double mid = (corner[0][0][i] + corner[1][1][i]) / 2;
        centre += std::pow(mid - Eye_[i], 2);
    }
    if (viewportWidth <= 0 || viewportHeight <= 0 || !(centre > 0))
        return false;
    PixelAngle_ = std::max(std::sqrt(width) / viewportWidth, std::sqrt(height) / viewportHeight) / std::sqrt(centre);
    // 64: the size of the models whose boxes are tested (see the file header).
    Margin_ = kRelativeMargin * (64 + largest);
    Loaded_ = true;
    return true;
}

bool THiddenFaceTest::ClosedFor(const TClosedSolid& solid) const
{
    if (!Loaded_ || solid.Boxes.empty())
        return false;
    const double m = Margin_;
    double floor = INFINITY;
    for (const TBox& b : solid.Boxes) {
        bool eyeNear = true, nearPlaneNear = true;
        for (int i = 0; i < 3; ++i) {
            eyeNear = eyeNear && Eye_[i] > b.Lo[i] - m && Eye_[i] < b.Hi[i] + m;
            nearPlaneNear = nearPlaneNear && NearHi_[i] > b.Lo[i] - m && NearLo_[i] < b.Hi[i] + m;
        }
        if (eyeNear || nearPlaneNear)
            return false;
        floor = std::min(floor, static_cast<double>(b.Lo[1]));
    }
    return !solid.OpenBelow || Eye_[1] > floor + m;
}

double THiddenFaceTest::LeastHeightBehind(const TClosedSolid& solid) const
{
    double least = INFINITY;
    for (const TBox& b : solid.Boxes)
        for (int axis = 0; axis < 3; ++axis)
            for (const double outward : {Eye_[axis] - b.Hi[axis], b.Lo[axis] - Eye_[axis]})
                if (!(outward > Margin_))
                    least = std::min(least, std::max(0.0, -outward));
    return least;
}

bool THiddenFaceTest::Hidden(const TClosedSolid& solid, int32_t face, const float (&onPlane)[3]) const
{
    TFaceAxes ax;
    if (!Loaded_ || !FaceAxesOf(face, ax))
        return false;
    const bool eyeBehind = ax.Sign * (Eye_[ax.Normal] - onPlane[ax.Normal]) < -Margin_;
    return eyeBehind && ClosedFor(solid);
}

namespace {

// Where the rows and the tiles within a row run, and from where.
struct TGridAxes {
    int Normal, RowAxis, TileAxis;
    double RowBase, TileBase;
};

// A code outside 0..5 draws nothing; its grid is laid out as a side face's
// so that the planning need not tell it apart.
TGridAxes AxesOf(const TFaceGrid& g)
{
    TFaceAxes ax{0, 2, 1, 1.0f, true};
    FaceAxesOf(g.Face, ax);
    return {ax.Normal, ax.RowAxis, ax.TileAxis, GridRowBase(g, ax), g.T[ax.TileAxis]};
}

// The face's area: its plane on the normal axis, its extent on the others.
struct TArea {
    double Lo[3], Hi[3];
};

TArea AreaOf(const TFaceGrid& g)
{
    const TGridAxes a = AxesOf(g);
    TArea r{};
    r.Lo[a.Normal] = r.Hi[a.Normal] = g.T[a.Normal];
    r.Lo[a.RowAxis] = a.RowBase;
    r.Hi[a.RowAxis] = a.RowBase + double(g.Rows) * g.Size;
    r.Lo[a.TileAxis] = a.TileBase;
    r.Hi[a.TileAxis] = a.TileBase + double(g.PerRow) * g.Size;
    return r;
}

// The indices 0..count-1 of the cells [base + k s, base + (k + 1) s] that
// meet [lo, hi]; none when first > last.
void CellRange(double base, double s, int32_t count, double lo, double hi, int32_t& first, int32_t& last)
{
    first = static_cast<int32_t>(std::max(0.0, std::ceil((lo - base) / s - 1)));
    last = static_cast<int32_t>(std::min(double(count - 1), std::floor((hi - base) / s)));
}

TTileMask AllHidden(const TFaceGrid& face)
{
    const int32_t rows = std::max(face.Rows, 0), per = std::max(face.PerRow, 0);
    return {rows, per, std::vector<uint8_t>(static_cast<size_t>(rows) * per, 1)};
}

// The tiles of `hidden` that meet the box [lo - d, hi + d], as row and
// column ranges; false when the box misses the face's plane.
bool BoxCells(const TFaceGrid& hidden, const double (&lo)[3], const double (&hi)[3], double d, int32_t& r0,
              int32_t& r1, int32_t& c0, int32_t& c1)
{
    const TGridAxes a = AxesOf(hidden);
    const double plane = hidden.T[a.Normal];
    if (plane < lo[a.Normal] - d || plane > hi[a.Normal] + d)
        return false;
    CellRange(a.RowBase, hidden.Size, std::max(hidden.Rows, 0), lo[a.RowAxis] - d, hi[a.RowAxis] + d, r0, r1);
    CellRange(a.TileBase, hidden.Size, std::max(hidden.PerRow, 0), lo[a.TileAxis] - d, hi[a.TileAxis] + d, c0, c1);
    return r0 <= r1 && c0 <= c1;
}

// A segment of a drawn face's outline along which a crack may open.
struct TSegment {
    double A[3], B[3];
};

// The four sides of a face's area.
void SidesOf(const TFaceGrid& g, TSegment (&sides)[4])
{
    const TGridAxes ax = AxesOf(g);
    const TArea area = AreaOf(g);
    double corner[4][3];
    for (int k = 0; k < 4; ++k) {
        corner[k][ax.Normal] = area.Lo[ax.Normal];
        corner[k][ax.RowAxis] = (k == 1 || k == 2) ? area.Hi[ax.RowAxis] : area.Lo[ax.RowAxis];
        corner[k][ax.TileAxis] = k >= 2 ? area.Hi[ax.TileAxis] : area.Lo[ax.TileAxis];
    }
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 3; ++i) {
            sides[k].A[i] = corner[k][i];
            sides[k].B[i] = corner[(k + 1) % 4][i];
        }
}

// True when the segment lies along the outline of the other face's area
// (on one of its sides, overlapping it): there the two faces' corners come
// from different matrices.
bool AlongOutline(const TSegment& s, const TFaceGrid& other)
{
    TSegment sides[4];
    SidesOf(other, sides);
    for (const TSegment& o : sides) {
        int along = -1;
        bool collinear = true;
        for (int i = 0; i < 3; ++i) {
            const bool fixedS = s.A[i] == s.B[i], fixedO = o.A[i] == o.B[i];
            if (fixedS && fixedO)
                collinear = collinear && s.A[i] == o.A[i];
            else if (!fixedS && !fixedO)
                along = i;
            else
                collinear = false;
        }
        if (!collinear || along < 0)
            continue;
        const double sLo = std::min(s.A[along], s.B[along]), sHi = std::max(s.A[along], s.B[along]);
        const double oLo = std::min(o.A[along], o.B[along]), oHi = std::max(o.A[along], o.B[along]);
        if (sLo < oHi && oLo < sHi)
            return true;
    }
    return false;
}

// Keeps the tiles of `hidden` that a ray from the eye passing within one
// pixel of the segment may reach beyond it: the part of the segment between
// the eye and the face's plane, projected from the eye onto that plane, and
// widened by the pixel's angle at the farther end.
void KeepSeenPast(const TFaceGrid& hidden, const THiddenFaceTest& test, const TSegment& seg, TTileMask& mask)
{
    const TGridAxes ax = AxesOf(hidden);
    const double (&e)[3] = test.Eye();
    const double plane = hidden.T[ax.Normal];
    const double side = plane - e[ax.Normal];
    if (side == 0)
        return;  // the eye on the plane: the face is never hidden then
    // Clip the segment to the points strictly between the eye and the plane
    // along the normal axis (their rays reach the plane beyond them).
    double t0 = 0, t1 = 1;
    const double a = (seg.A[ax.Normal] - e[ax.Normal]) / side, b = (seg.B[ax.Normal] - e[ax.Normal]) / side;
    // The fraction f(t) = a + (b - a) t must lie in [kLeast, 1]: a point at a
    // smaller fraction projects more than a million times its distance from
    // the eye away, so more than 1000 units, beyond the far plane, for an
    // eye at least kNear from the seam. A nearer eye keeps every tile.
    constexpr double kLeast = 1e-6, kNear = 1e-3;
    double along = 0, length2 = 0;
    for (int i = 0; i < 3; ++i) {
        along += (e[i] - seg.A[i]) * (seg.B[i] - seg.A[i]);
        length2 += (seg.B[i] - seg.A[i]) * (seg.B[i] - seg.A[i]);
    }
    const double at = length2 > 0 ? std::clamp(along / length2, 0.0, 1.0) : 0;
    double near2 = 0;
    for (int i = 0; i < 3; ++i)
        near2 += std::pow(seg.A[i] + (seg.B[i] - seg.A[i]) * at - e[i], 2);
    if (near2 < kNear * kNear) {
        std::fill(mask.Hidden.begin(), mask.Hidden.end(), uint8_t{0});
        return;
    }
    auto clip = [&](double lo, double hi) {
        const double d = b - a;
        if (d == 0)
            return a >= lo && a <= hi;
        double u = (lo - a) / d, v = (hi - a) / d;
        if (u > v)
            std::swap(u, v);
        t0 = std::max(t0, u);
        t1 = std::min(t1, v);
        return t0 <= t1;
    };
    if (!clip(kLeast, 1))
        return;
    double p[2][3], farthest = 0;
    for (int k = 0; k < 2; ++k) {
        const double t = k ? t1 : t0, f = a + (b - a) * t;
        double dist = 0;
        for (int i = 0; i < 3; ++i) {
            const double onSeg = seg.A[i] + (seg.B[i] - seg.A[i]) * t;
            p[k][i] = e[i] + (onSeg - e[i]) / f;
            dist += (p[k][i] - e[i]) * (p[k][i] - e[i]);
        }
        farthest = std::max(farthest, std::sqrt(dist));
    }
    // A ray within the crack's width of the seam meets the plane within
    // that angle times the distance, stretched by the slant: the sine of the
    // angle between the ray and the plane is at least |side| / farthest. The
    // 1e-3 covers the single-precision rounding of the tiles' corners (their
    // sums reach a few hundred units at most).
    const double width = (1 + kSnapPixels) * test.PixelAngle();
    const double d = farthest * width * std::max(1.0, farthest / std::fabs(side)) + 1e-3;
    // Tiles whose box, widened by d, meets the projected segment: those in
    // its widened bounding box on whose corners the segment's line changes sign.
    const int u = ax.RowAxis, v = ax.TileAxis;
    double lo[3], hi[3];
    for (int i = 0; i < 3; ++i) {
        lo[i] = std::min(p[0][i], p[1][i]);
        hi[i] = std::max(p[0][i], p[1][i]);
    }
    int32_t r0, r1, c0, c1;
    CellRange(ax.RowBase, hidden.Size, mask.Rows, lo[u] - d, hi[u] + d, r0, r1);
    CellRange(ax.TileBase, hidden.Size, mask.PerRow, lo[v] - d, hi[v] + d, c0, c1);
    const double nu = -(p[1][v] - p[0][v]), nv = p[1][u] - p[0][u];  // the line's normal
    const double s = hidden.Size;
    for (int32_t r = r0; r <= r1; ++r) {
        // Along a row the line's value over a cell moves by nv s per cell, so
        // the cells it crosses form one run: found from the row's least and
        // greatest values, one cell wider on each side for the rounding, and
        // then each tested as before.
        int32_t first = c0, last = c1;
        if (nv != 0) {
            const double u0 = ax.RowBase + r * s - d, u1 = u0 + s + 2 * d;
            const double v0 = ax.TileBase + c0 * s - d, v1 = v0 + s + 2 * d;
            const double least = nu * ((nu > 0 ? u0 : u1) - p[0][u]) + nv * ((nv > 0 ? v0 : v1) - p[0][v]);
            const double most = nu * ((nu > 0 ? u1 : u0) - p[0][u]) + nv * ((nv > 0 ? v1 : v0) - p[0][v]);
            const double step = nv * s;
            double from = step > 0 ? -most / step : -least / step, to = step > 0 ? -least / step : -most / step;
            from = std::max(from, -1.0);
            to = std::min(to, double(c1 - c0) + 1);
            if (!(from <= to))
                continue;
            first = std::max(c0, c0 + static_cast<int32_t>(std::floor(from)) - 1);
            last = std::min(c1, c0 + static_cast<int32_t>(std::ceil(to)) + 1);
        }
        for (int32_t c = first; c <= last; ++c) {
            const double u0 = ax.RowBase + r * s - d, u1 = u0 + s + 2 * d;
            const double v0 = ax.TileBase + c * s - d, v1 = v0 + s + 2 * d;
            const double f00 = nu * (u0 - p[0][u]) + nv * (v0 - p[0][v]);
            const double f01 = nu * (u0 - p[0][u]) + nv * (v1 - p[0][v]);
            const double f10 = nu * (u1 - p[0][u]) + nv * (v0 - p[0][v]);
            const double f11 = nu * (u1 - p[0][u]) + nv * (v1 - p[0][v]);
            if (std::min({f00, f01, f10, f11}) <= 0 && std::max({f00, f01, f10, f11}) >= 0)
                mask.Hidden[static_cast<size_t>(r) * mask.PerRow + c] = 0;
        }
    }
}

}  // namespace

bool WhollyHidden(const TTileMask* mask, int32_t Rows, int32_t PerRow)
{
    if (!mask || mask->Rows != Rows || mask->PerRow != PerRow || Rows <= 0 || PerRow <= 0 ||
        mask->Hidden.size() != static_cast<size_t>(Rows) * static_cast<size_t>(PerRow) ||
        std::find(mask->Hidden.begin(), mask->Hidden.end(), uint8_t{0}) != mask->Hidden.end())
        return false;
    TileSkipping.HiddenTiles += static_cast<int64_t>(Rows) * PerRow;
    TileSkipping.OccludedTiles += std::count(mask->Hidden.begin(), mask->Hidden.end(), uint8_t{2});
    return true;
}

namespace {

// True when the face's area lies on a side of one of the solid's boxes,
// overlapping it with some area.
bool OnBoundary(const TFaceGrid& g, const TClosedSolid& solid)
{
    const TGridAxes ax = AxesOf(g);
    const TArea area = AreaOf(g);
    for (const TBox& b : solid.Boxes) {
        if (area.Lo[ax.Normal] != b.Lo[ax.Normal] && area.Lo[ax.Normal] != b.Hi[ax.Normal])
            continue;
        bool overlap = true;
        for (int i : {ax.RowAxis, ax.TileAxis})
            overlap = overlap && area.Lo[i] < b.Hi[i] && b.Lo[i] < area.Hi[i];
        if (overlap)
            return true;
    }
    return false;
}

// Keeps the tiles of a hidden face that the rasterizer's snapping could
// bring out from behind the solid's outline: those farther from the eye
// than sqrt(h kRimDistance / (kSnapPixels pixel angle)), with h the least
// height of the eye over a plane of the solid's sides turned away from it
// (the snapping rule of the header).
void KeepSlivers(const TFaceGrid& hidden, const THiddenFaceTest& test, double h, TTileMask& mask)
{
    const TGridAxes ax = AxesOf(hidden);
    const double (&e)[3] = test.Eye();
    const double limit2 = h * kRimDistance / (kSnapPixels * test.PixelAngle());
    const double s = hidden.Size;
    // The farthest corner of a tile: on each axis, the tile's end farther from the eye.
    auto far2 = [&](double lo, double hi, double at) {
        const double d = std::max(std::fabs(lo - at), std::fabs(hi - at));
        return d * d;
    };
    const double normal2 = std::pow(e[ax.Normal] - hidden.T[ax.Normal], 2);
    for (int32_t r = 0; r < mask.Rows; ++r) {
        const double u0 = ax.RowBase + r * s;
        const double rowFar2 = normal2 + far2(u0, u0 + s, e[ax.RowAxis]);
        for (int32_t c = 0; c < mask.PerRow; ++c) {
            uint8_t& tile = mask.Hidden[static_cast<size_t>(r) * mask.PerRow + c];
            const double v0 = ax.TileBase + c * s;
            if (tile && rowFar2 + far2(v0, v0 + s, e[ax.TileAxis]) > limit2)
                tile = 0;
        }
    }
}

}  // namespace

THiddenModel::THiddenModel(std::span<const TModelFace> faces) : Faces_(faces.begin(), faces.end())
{
    const int n = static_cast<int>(Faces_.size());
    Rims_.resize(Faces_.size());
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const TArea area = AreaOf(Faces_[j].Grid);
            TRim rim{j, 0, 0, 0, 0};
            if (j != i && BoxCells(Faces_[i].Grid, area.Lo, area.Hi, kRimDistance, rim.R0, rim.R1, rim.C0, rim.C1))
                Rims_[i].push_back(rim);
        }
    for (int j = 0; j < n; ++j) {
        TSegment sides[4];
        SidesOf(Faces_[j].Grid, sides);
        for (const TSegment& s : sides)
            for (int k = 0; k < n; ++k) {
                if (k == j || !AlongOutline(s, Faces_[k].Grid))
                    continue;
                TSeam seam{{s.A[0], s.A[1], s.A[2]}, {s.B[0], s.B[1], s.B[2]}, j, k, {}};
                for (int i = 0; i < n; ++i)
                    if (OnBoundary(Faces_[i].Grid, *Faces_[j].Solid) || OnBoundary(Faces_[i].Grid, *Faces_[k].Solid))
                        seam.Behind.push_back(i);
                Seams_.push_back(std::move(seam));
            }
    }
}

bool THiddenModel::PlanFromGL(std::span<bool> hidden, std::span<TTileMask> masks) const
{
    THiddenFaceTest test;
    if (!test.LoadFromGL())
        return false;
    Plan(test, hidden, masks);
    return true;
}

void THiddenModel::Plan(const THiddenFaceTest& test, std::span<bool> hidden, std::span<TTileMask> masks) const
{
    const size_t n = Faces_.size();
    for (size_t i = 0; i < n; ++i)
        hidden[i] = test.Hidden(*Faces_[i].Solid, Faces_[i].Grid.Face, Faces_[i].Grid.T);
    // Snapping: tiles too far for the eye's height behind the solid's sides stay.
    for (size_t i = 0; i < n; ++i)
        if (hidden[i]) {
            masks[i] = AllHidden(Faces_[i].Grid);
            KeepSlivers(Faces_[i].Grid, test, test.LeastHeightBehind(*Faces_[i].Solid), masks[i]);
        }
    // A face is drawn, for its neighbours, when any tile of it is: a hidden
    // face whose tiles stay (for snapping, the rim or a crack) is drawn too.
    std::vector<bool> drawn(n);
    auto anyDrawn = [&](size_t i) {
        return !hidden[i] || std::find(masks[i].Hidden.begin(), masks[i].Hidden.end(), uint8_t{0}) !=
                                 masks[i].Hidden.end();
    };
    for (size_t i = 0; i < n; ++i)
        drawn[i] = anyDrawn(i);
    // Tiles kept make their face drawn, which may keep more: until nothing changes.
    for (bool changed = true; changed;) {
        changed = false;
        // The rim: tiles near a drawn face stay.
        for (size_t i = 0; i < n; ++i) {
            if (!hidden[i])
                continue;
            for (const TRim& rim : Rims_[i])
                if (drawn[static_cast<size_t>(rim.Drawn)])
                    for (int32_t r = rim.R0; r <= rim.R1; ++r)
                        for (int32_t c = rim.C0; c <= rim.C1; ++c)
                            masks[i].Hidden[static_cast<size_t>(r) * masks[i].PerRow + c] = 0;
        }
        // The cracks: a seam between two drawn faces is open; what a ray
        // through it meets first lies on the boundary of the solids it bounds.
        for (const TSeam& seam : Seams_) {
            if (!drawn[static_cast<size_t>(seam.First)] || !drawn[static_cast<size_t>(seam.Second)])
                continue;
            const TSegment side{{seam.A[0], seam.A[1], seam.A[2]}, {seam.B[0], seam.B[1], seam.B[2]}};
            for (int i : seam.Behind)
                if (hidden[static_cast<size_t>(i)])
                    KeepSeenPast(Faces_[static_cast<size_t>(i)].Grid, test, side, masks[static_cast<size_t>(i)]);
        }
        for (size_t i = 0; i < n; ++i)
            if (!drawn[i] && anyDrawn(i))
                drawn[i] = changed = true;
    }
}

