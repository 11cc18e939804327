// SPDX-License-Identifier: MIT
// The frame's plan and its one rule for what may be left out; see
// FramePlan.h.
#include "scene/FramePlan.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>


namespace {

// Points nearer the eye's plane than this (in clip w) are not projected: a
// candidate that reaches there is drawn, an occluder that does is not taken.
// The near plane lies at w = 2.
constexpr double kLeastW = 1e-3;

// How far inside the clip volume an occluder's corners must lie, relative
// to the size of the terms: a hundred times the margin at which the tiling
// primitive calls a tile inside, so that every tile of the occluder (its
// corners are convex combinations of these) is drawn as one wholly inside.
constexpr double kClearlyInside = 1e-3;

bool ToWindow(const TMatrix& clip, const TPoint3& p, int width, int height, TWinPoint& out)
{
    const double* m = clip.M;
    double c[4];
    for (int r = 0; r < 4; ++r)
        c[r] = m[r] * p.X + m[4 + r] * p.Y + m[8 + r] * p.Z + m[12 + r];
    if (!(c[3] > kLeastW))
        return false;
    out = {(c[0] / c[3] + 1) * 0.5 * width, (c[1] / c[3] + 1) * 0.5 * height, (c[2] / c[3] + 1) * 0.5};
    return std::isfinite(out.X) && std::isfinite(out.Y) && std::isfinite(out.Z);
}

// The grid point (i, j) of a face: i rows and j tiles from its low corner.
TPoint3 GridPoint(const TFaceGrid& g, const TFaceAxes& ax, double i, double j)
{
    double p[3];
    p[ax.Normal] = g.T[ax.Normal];
    p[ax.RowAxis] = GridRowBase(g, ax) + i * g.Size;
    p[ax.TileAxis] = g.T[ax.TileAxis] + j * g.Size;
    return {p[0], p[1], p[2]};
}

// The least altitude, in pixels, of the tile whose low corner is grid point
// (i, j): its area over its longer side; negative when it cannot be projected.
double TileAltitude(const TMatrix& clip, const TFaceGrid& g, const TFaceAxes& ax, int i, int j, int w, int h)
{
    TWinPoint a, b, c;
    if (!ToWindow(clip, GridPoint(g, ax, i, j), w, h, a) || !ToWindow(clip, GridPoint(g, ax, i + 1, j), w, h, b) ||
        !ToWindow(clip, GridPoint(g, ax, i, j + 1), w, h, c))
        return -1;
    const double ux = b.X - a.X, uy = b.Y - a.Y, vx = c.X - a.X, vy = c.Y - a.Y;
    const double longer = std::max(std::hypot(ux, uy), std::hypot(vx, vy));
    return longer > 0 ? std::fabs(ux * vy - uy * vx) / longer : -1;
}

// The least altitude of a quad's two triangles (0, 1, 2) and (0, 2, 3), in
// pixels: twice the area over the longest side.
double LeastAltitude(const TWinPoint (&q)[4])
{
    auto altitude = [](const TWinPoint& a, const TWinPoint& b, const TWinPoint& c) {
        const double area2 = std::fabs((b.X - a.X) * (c.Y - a.Y) - (c.X - a.X) * (b.Y - a.Y));
        const double longest = std::max({std::hypot(b.X - a.X, b.Y - a.Y), std::hypot(c.X - b.X, c.Y - b.Y),
                                         std::hypot(a.X - c.X, a.Y - c.Y)});
        return longest > 0 ? area2 / longest : 0.0;
    };
    return std::min({altitude(q[0], q[1], q[2]), altitude(q[0], q[2], q[3]), altitude(q[0], q[1], q[3]),
                     altitude(q[1], q[2], q[3])});
}

}  // namespace

TMatrix TMatrix::Identity()
{
    TMatrix m{};
    m.M[0] = m.M[5] = m.M[10] = m.M[15] = 1;
    return m;
}

void TMatrix::Translate(double x, double y, double z)
{
    for (int r = 0; r < 4; ++r)
        M[12 + r] += M[r] * x + M[4 + r] * y + M[8 + r] * z;
}

void TMatrix::Rotate(double degrees, double x, double y, double z)
{
    const double len = std::sqrt(x * x + y * y + z * z);
    if (!(len > 0))
        return;
    x /= len, y /= len, z /= len;
    const double a = degrees * M_PI / 180, c = std::cos(a), s = std::sin(a), t = 1 - c;
    TMatrix r = Identity();
    r.M[0] = x * x * t + c, r.M[4] = x * y * t - z * s, r.M[8] = x * z * t + y * s;
    r.M[1] = y * x * t + z * s, r.M[5] = y * y * t + c, r.M[9] = y * z * t - x * s;
    r.M[2] = x * z * t - y * s, r.M[6] = y * z * t + x * s, r.M[10] = z * z * t + c;
    *this = *this * r;
}

TMatrix TMatrix::operator*(const TMatrix& b) const
{
    TMatrix out{};
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += M[k * 4 + row] * b.M[col * 4 + k];
            out.M[col * 4 + row] = sum;
        }
    return out;
}

TFramePlan& FramePlan()
{
    thread_local TFramePlan plan;
    return plan;
}

void TFramePlan::Begin()
{
    glGetDoublev(GL_PROJECTION_MATRIX, Projection_.M);
    glGetDoublev(GL_MODELVIEW_MATRIX, Stack_[0].M);
    Top_ = 0;
    GLint list = 0, mode = 0, depthBits = 0, viewport[4] = {};
    GLdouble range[2] = {};
    glGetIntegerv(GL_LIST_INDEX, &list);
    glGetIntegerv(GL_RENDER_MODE, &mode);
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetDoublev(GL_DEPTH_RANGE, range);
    Compiling_ = list != 0;
    Rendering_ = mode == GL_RENDER;
    DepthBits_ = depthBits;
    Smoothing_ = glIsEnabled(GL_POLYGON_SMOOTH) == GL_TRUE;
    DefaultRange_ = range[0] == 0 && range[1] == 1 && viewport[0] == 0 && viewport[1] == 0;
    ViewportW_ = viewport[2];
    ViewportH_ = viewport[3];
    Begun_ = true;
    Broken_ = false;
    Cover_.Reset(MayLeaveOutUnseen() ? ViewportW_ : 0, MayLeaveOutUnseen() ? ViewportH_ : 0);
}

void TFramePlan::End()
{
    Begun_ = false;
}

bool TFramePlan::MayLeaveOutUnseen() const
{
    return Live() && TileSkipping.On && Rendering_ && !Compiling_ && !Smoothing_ && DefaultRange_ &&
           DepthBits_ >= kDepthBitsNeeded && ViewportW_ > 0 && ViewportH_ > 0;
}

void TFramePlan::Push()
{
    if (!Begun_)
        return;
    if (Top_ + 1 >= kDepth) {
        Broken_ = true;  // GL's own stack is smaller: the push fails there too
        return;
    }
    Stack_[Top_ + 1] = Stack_[Top_];
    ++Top_;
}

void TFramePlan::Pop()
{
    if (!Begun_)
        return;
    if (Top_ == 0) {
        Broken_ = true;
        return;
    }
    --Top_;
}

void TFramePlan::Translate(double x, double y, double z)
{
    if (Begun_)
        Stack_[Top_].Translate(x, y, z);
}

void TFramePlan::Rotate(double degrees, double x, double y, double z)
{
    if (Begun_)
        Stack_[Top_].Rotate(degrees, x, y, z);
}

TMatrix TFramePlan::Clip() const
{
    return Projection_ * Stack_[Top_];
}

void TFramePlan::AddFaceOccluder(const TMatrix& clip, const TFaceGrid& g)
{
    TFaceAxes ax;
    if (!MayLeaveOutUnseen() || g.Rows <= 0 || g.PerRow <= 0 || !FaceAxesOf(g.Face, ax) || !ExactGrid(g))
        return;
    TClipVolume volume;
    volume.LoadMatrix(clip.M);
    // A large sub-grid whose corners lie clearly inside, found by shrinking
    // one side at a time by an eighth, the side that brings the most corners
    // in; the view volume is convex, so then every tile of it lies inside.
    auto inside = [&](int i, int j) {
        const TPoint3 p = GridPoint(g, ax, i, j);
        const TPoint3 q[4] = {p, p, p, p};
        return volume.ClearlyInside(q, kClearlyInside);
    };
    // How far a grid point lies inside every plane, relative to the size of
    // its terms (negative outside): what the shrinking brings up.
    auto depthIn = [&](int i, int j) {
        const TPoint3 p = GridPoint(g, ax, i, j);
        const double* m = clip.M;
        double c[4], size[4];
        for (int r = 0; r < 4; ++r) {
            c[r] = m[r] * p.X + m[4 + r] * p.Y + m[8 + r] * p.Z + m[12 + r];
            size[r] = std::fabs(m[r] * p.X) + std::fabs(m[4 + r] * p.Y) + std::fabs(m[8 + r] * p.Z) +
                      std::fabs(m[12 + r]);
        }
        double least = INFINITY;
        for (int a = 0; a < 3; ++a)
            for (double sign : {1.0, -1.0})
                least = std::min(least, (c[3] + sign * c[a]) / (size[3] + size[a] + 1e-300) - 2 * kClearlyInside);
        return std::min(least, 0.0);
    };
    auto score = [&](int a0, int a1, int b0, int b1) {
        return depthIn(a0, b0) + depthIn(a1, b0) + depthIn(a1, b1) + depthIn(a0, b1);
    };
    auto allIn = [&](int a0, int a1, int b0, int b1) {
        return inside(a0, b0) && inside(a1, b0) && inside(a1, b1) && inside(a0, b1);
    };
    int i0 = 0, i1 = g.Rows, j0 = 0, j1 = g.PerRow;
    for (int round = 0; !allIn(i0, i1, j0, j1); ++round) {
        if (round == 48)
            return;
        const int di = std::max(1, (i1 - i0) / 8), dj = std::max(1, (j1 - j0) / 8);
        const int option[4][4] = {{i0 + di, i1, j0, j1}, {i0, i1 - di, j0, j1},
                                  {i0, i1, j0 + dj, j1}, {i0, i1, j0, j1 - dj}};
        int best = -1;
        double bestScore = -INFINITY;
        for (int o = 0; o < 4; ++o) {
            const int* r = option[o];
            if (r[0] >= r[1] || r[2] >= r[3])
                continue;
            const double n = score(r[0], r[1], r[2], r[3]);
            if (n > bestScore) {
                bestScore = n;
                best = o;
            }
        }
        if (best < 0)
            return;
        i0 = option[best][0], i1 = option[best][1], j0 = option[best][2], j1 = option[best][3];
    }
    // No tile may be so small that snapping could fold it over.
    const int w = ViewportW_, h = ViewportH_;
    if (TileAltitude(clip, g, ax, i0, j0, w, h) < kLeastOccluderTile ||
        TileAltitude(clip, g, ax, i1 - 1, j0, w, h) < kLeastOccluderTile ||
        TileAltitude(clip, g, ax, i0, j1 - 1, w, h) < kLeastOccluderTile ||
        TileAltitude(clip, g, ax, i1 - 1, j1 - 1, w, h) < kLeastOccluderTile)
        return;
    TWinPoint win[4];
    const int ci[4] = {i0, i1, i1, i0}, cj[4] = {j0, j0, j1, j1};
    for (int k = 0; k < 4; ++k)
        if (!ToWindow(clip, GridPoint(g, ax, ci[k], cj[k]), w, h, win[k]))
            return;
    Cover_.AddOccluder(win);
}

void TFramePlan::BuildCover()
{
    Cover_.Build(kCoverErosion, kSnapAxis);
}

TSeen TFramePlan::Footprint(const TMatrix& clip, const TPoint3* corner, int n) const
{
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY, z = INFINITY;
    TWinPoint w[8];
    for (int k = 0; k < n; ++k) {
        if (!ToWindow(clip, corner[k], ViewportW_, ViewportH_, w[k]))
            return TSeen::Maybe;
        x0 = std::min(x0, w[k].X), x1 = std::max(x1, w[k].X);
        y0 = std::min(y0, w[k].Y), y1 = std::max(y1, w[k].Y);
        z = std::min(z, w[k].Z);
    }
    x0 -= kSnapAxis, y0 -= kSnapAxis, x1 += kSnapAxis, y1 += kSnapAxis;
    if (Cover_.NoSample(x0, y0, x1, y1))
        return TSeen::NoSample;
    // Covered needs a planar quad seen clearly enough that its depth at a
    // sample is bounded: a sliver's depth plane is ill-conditioned, and a
    // sample its snapped triangle covers may lie outside the unsnapped one,
    // where the plane runs anywhere. So the candidate's nearest depth is
    // taken less its plane's change over the snapping's reach.
    if (n != 4 || Cover_.Empty())
        return TSeen::Maybe;
    const TWinPoint quad[4] = {w[0], w[1], w[2], w[3]};
    double zx, zy, z0, off;
    if (!DepthPlane(quad, zx, zy, z0, off) || LeastAltitude(quad) < kLeastCandidateAltitude)
        return TSeen::Maybe;
    const double nearest = z - (std::fabs(zx) + std::fabs(zy)) * kSnapAxis - off;
    if (Cover_.Hidden(x0, y0, x1, y1, nearest, kCoverDepthGap))
        return TSeen::Covered;
    return TSeen::Maybe;
}

TSeen TFramePlan::Quad(const TMatrix& clip, const TPoint3 (&corner)[4]) const
{
    if (!MayLeaveOutUnseen())
        return TSeen::Maybe;
    return Footprint(clip, corner, 4);
}

TSeen TFramePlan::Box(const double (&lo)[3], const double (&hi)[3]) const
{
    if (!MayLeaveOutUnseen())
        return TSeen::Maybe;
    TPoint3 c[8];
    for (int k = 0; k < 8; ++k)
        c[k] = {k & 1 ? hi[0] : lo[0], k & 2 ? hi[1] : lo[1], k & 4 ? hi[2] : lo[2]};
    const TMatrix clip = Clip();
    // Wholly outside one clip plane: nothing of it reaches the view.
    TClipVolume volume;
    volume.LoadMatrix(clip.M);
    if (volume.Box({lo[0], lo[1], lo[2]}, {hi[0], hi[1], hi[2]}) == TClipClass::Outside)
        return TSeen::NoSample;
    return Footprint(clip, c, 8);
}

void CurrentClip(double (&m)[16])
{
    const TFramePlan& plan = FramePlan();
    if (plan.Live()) {
        const TMatrix c = plan.Clip();
        std::copy(std::begin(c.M), std::end(c.M), m);
        return;
    }
    double projection[16], modelView[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += projection[k * 4 + row] * modelView[col * 4 + k];
            m[col * 4 + row] = sum;
        }
}
