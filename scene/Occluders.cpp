// The upper blocks as occluders; see Occluders.h.
#include "scene/Occluders.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "scene/BuildingModel.h"
#include "scene/Groups.h"
#include "scene/HiddenFaces.h"

// Finds boxes deep inside the buildings' upper blocks that hide whatever lies behind them, and
// tests points against them. Gather runs first for a view and fills the shared block list; each
// TShadowTest then loads under the matrix its points are given in, picks the blocks that could
// matter, and answers queries by casting segments from the eye. Candidates are indices into the
// shared list, so a test loaded before a new Gather must be loaded again.
TOccluders Occluders;

namespace {

// Takes the matrix as affine: the bottom row is ignored. p and out must be different arrays, since
// out is written while p is still read.
void Transform(const double (&m)[16], const double (&p)[3], double (&out)[3])
{
    for (int i = 0; i < 3; ++i)
        out[i] = m[i] * p[0] + m[4 + i] * p[1] + m[8 + i] * p[2] + m[12 + i];
}

// The inverse of an affine column-major 4 x 4 matrix as 3 x 4 rows; false
// when its linear part is singular.
bool InvertAffine(const double (&m)[16], double (&out)[12])
{
    const double a = m[0], b = m[4], c = m[8], d = m[1], e = m[5], f = m[9], g = m[2], h = m[6], k = m[10];
    const double det = a * (e * k - f * h) - b * (d * k - f * g) + c * (d * h - e * g);
    // Written as a negated comparison so that a NaN determinant is rejected too.
    if (!(std::fabs(det) > 1e-12))
        return false;
    const double r[9] = {(e * k - f * h) / det, (c * h - b * k) / det, (b * f - c * e) / det,
                         (f * g - d * k) / det, (a * k - c * g) / det, (c * d - a * f) / det,
                         (d * h - e * g) / det, (b * g - a * h) / det, (a * e - b * d) / det};
    const double t[3] = {m[12], m[13], m[14]};
    for (int row = 0; row < 3; ++row) {
        out[row * 4 + 0] = r[row * 3 + 0];
        out[row * 4 + 1] = r[row * 3 + 1];
        out[row * 4 + 2] = r[row * 3 + 2];
        // Undoes the translation after the inverse linear part: a pure shift by 3 along x gives
        // the first row 1 0 0 -3.
        out[row * 4 + 3] = -(r[row * 3 + 0] * t[0] + r[row * 3 + 1] * t[1] + r[row * 3 + 2] * t[2]);
    }
    return true;
}

}  // namespace

void TOccluders::Gather(bool buildingsShown)
{
    Blocks_.clear();
    Owner_ = -1;
    GLint list = 0;
    glGetIntegerv(GL_LIST_INDEX, &list);
    // While a list is being compiled, the matrix calls below would be recorded instead of
    // executed. The list is already empty here, so no block from an earlier view survives.
    if (!buildingsShown || !TileSkipping.On || list != 0)
        return;
    for (int k = 0; k < kBuildingCount; ++k) {
        glPushMatrix();
            ApplyPlacement(BuildingPlacements[k]);
            THiddenFaceTest test;
            double modelView[16], fromView[12];
            glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
            const bool closed = test.LoadFromGL() && test.ClosedFor(UpperBlock) && InvertAffine(modelView, fromView);
        glPopMatrix();
        if (!closed)
            continue;
        // Model-view output coordinates are common to all buildings, so each pass yields the same
        // eye up to rounding.
        Transform(modelView, test.Eye(), Eye_);
        for (const TBox& box : UpperBlock.Boxes) {
            TBlock b{k, {}, {}, {}, {}, {}, 0};
            for (int i = 0; i < 3; ++i) {
                // Shrinking keeps a ray that enters the block at least kRimDistance behind the
                // real surface: a side from 0 to 10 becomes 0.75 to 9.25. Boxes must be thicker
                // than twice that on each axis.
                b.Lo[i] = box.Lo[i] + kRimDistance;
                b.Hi[i] = box.Hi[i] - kRimDistance;
                b.Eye[i] = test.Eye()[i];
            }
            std::copy(fromView, fromView + 12, b.FromView);
            Transform(modelView, {(b.Lo[0] + b.Hi[0]) / 2, (b.Lo[1] + b.Hi[1]) / 2, (b.Lo[2] + b.Hi[2]) / 2}, b.Centre);
            // Measured in building coordinates but compared in model-view ones, so the matrices
            // must not scale lengths.
            b.Radius = std::sqrt(std::pow(b.Hi[0] - b.Lo[0], 2) + std::pow(b.Hi[1] - b.Lo[1], 2) +
                                 std::pow(b.Hi[2] - b.Lo[2], 2)) / 2 * (1 + 1e-9);
            Blocks_.push_back(b);
        }
    }
}

void TShadowTest::Load(const TPoint3& lo, const TPoint3& hi)
{
    Count_ = 0;
    const TOccluders& o = Occluders;
    if (o.Blocks_.empty())
        return;
    glGetDoublev(GL_MODELVIEW_MATRIX, ModelView_);
    // A sphere around the box in model-view coordinates.
    double c[3], far = 0;
    Transform(ModelView_, {(lo.X + hi.X) / 2, (lo.Y + hi.Y) / 2, (lo.Z + hi.Z) / 2}, c);
    for (int k = 0; k < 8; ++k) {
        double p[3];
        Transform(ModelView_, {k & 1 ? hi.X : lo.X, k & 2 ? hi.Y : lo.Y, k & 4 ? hi.Z : lo.Z}, p);
        far = std::max(far, std::sqrt((p[0] - c[0]) * (p[0] - c[0]) + (p[1] - c[1]) * (p[1] - c[1]) +
                                      (p[2] - c[2]) * (p[2] - c[2])));
    }
    const double g[3] = {c[0] - o.Eye_[0], c[1] - o.Eye_[1], c[2] - o.Eye_[2]};
    const double dg = std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]);
    const double rg = far * (1 + 1e-9) + 1e-6;
    // Blocks past the 64th are dropped, which only loses some hiding.
    for (size_t i = 0; i < o.Blocks_.size() && Count_ < 64; ++i) {
        const TOccluders::TBlock& b = o.Blocks_[i];
        if (b.Owner == o.Owner_)
            continue;
        const double v[3] = {b.Centre[0] - o.Eye_[0], b.Centre[1] - o.Eye_[1], b.Centre[2] - o.Eye_[2]};
        const double db = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        if (!(dg + rg > db - b.Radius))
            continue;  // the box lies wholly before the block
        // Half-angles of 10 and 5 degrees with centres 20 apart give 0.940 < 0.966, so the block
        // is skipped. A needless skip costs only hiding, as Hides makes the exact test.
        if (dg > rg) {
            // The cones from the eye around the two spheres must overlap.
            const double sa = std::min(1.0, b.Radius / db), sb = std::min(1.0, rg / dg);
            const double ca = std::sqrt(1 - sa * sa), cb = std::sqrt(1 - sb * sb);
            const double cosSum = ca * cb - sa * sb;
            const double cosAngle = (g[0] * v[0] + g[1] * v[1] + g[2] * v[2]) / (dg * db);
            if (cosAngle < cosSum && ca * sb + sa * cb > 0 && cosSum > -1)
                continue;
        }
        // The grid's coordinates straight to the block's: FromView x ModelView.
        double* t = ToBlock_[Count_];
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 4; ++c)
                t[r * 4 + c] = b.FromView[r * 4] * ModelView_[c * 4] + b.FromView[r * 4 + 1] * ModelView_[c * 4 + 1] +
                               b.FromView[r * 4 + 2] * ModelView_[c * 4 + 2];
            t[r * 4 + 3] += b.FromView[r * 4 + 3];
        }
        Candidates_[Count_++] = static_cast<int>(i);
    }
}

// One block must hide every point. A convex block's shadow is convex, so the points' whole hull is
// then hidden; two blocks hiding half each do not count.
bool TShadowTest::Hides(const TPoint3* points, int n) const
{
    const TOccluders& o = Occluders;
    for (int ci = 0; ci < Count_; ++ci) {
        const TOccluders::TBlock& b = o.Blocks_[static_cast<size_t>(Candidates_[ci])];
        const double* t = ToBlock_[ci];
        bool all = true;
        for (int k = 0; k < n && all; ++k) {
            double p[3];
            for (int r = 0; r < 3; ++r)
                p[r] = t[r * 4] * points[k].X + t[r * 4 + 1] * points[k].Y + t[r * 4 + 2] * points[k].Z + t[r * 4 + 3];
            // The segment from the eye to the point against the box's slabs:
            // through the box's inside, and in before the point is reached.
            double enter = 0, leave = 1e300;
            // With the eye at 0 and a slab from 2 to 6, a point at 8 gives 0.25 to 0.75 and is
            // hidden; a point at 1 enters at 2, past its end, and is not.
            for (int i = 0; i < 3 && enter < leave; ++i) {
                const double d = p[i] - b.Eye[i];
                // A segment parallel to the slab never crosses its planes, so the eye must already
                // lie strictly between them.
                if (d == 0) {
                    if (b.Eye[i] <= b.Lo[i] || b.Eye[i] >= b.Hi[i])
                        leave = -1;
                    continue;
                }
                double t0 = (b.Lo[i] - b.Eye[i]) / d, t1 = (b.Hi[i] - b.Eye[i]) / d;
                if (t0 > t1)
                    std::swap(t0, t1);
                enter = std::max(enter, t0);
                leave = std::min(leave, t1);
            }
            all = enter < leave && enter <= 1;
        }
        if (all)
            return true;
    }
    return false;
}

// Eight corners suffice because the box is their convex hull.
bool TShadowTest::HidesBox(const TPoint3& lo, const TPoint3& hi) const
{
    TPoint3 corner[8];
    for (int k = 0; k < 8; ++k)
        corner[k] = {k & 1 ? hi.X : lo.X, k & 2 ? hi.Y : lo.Y, k & 4 ? hi.Z : lo.Z};
    return Hides(corner, 8);
}
