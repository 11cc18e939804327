// The back-face test of closed solids; see HiddenFaces.h.
//
// The eye is the centre of projection: the one point that the combined
// matrix sends to x = y = w = 0 in clip space, so it is the inverse applied
// to (0, 0, 1, 0). The near plane's visible part is the inverse applied to
// the four corners (+-1, +-1, -1) of the normalised cube.
//
// Why a margin: an eye on or next to a face's plane, on a box's side, or a
// near plane that grazes a box, is a case where the answer could hang on
// rounding; those cases simply draw. The margin, 1e-5 of the coordinates
// involved, is far beyond the single-precision rounding of GL's transforms.
#include "scene/HiddenFaces.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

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

// The axis and outward sign of a face code; false for a code outside 0..5.
bool FaceNormal(int32_t face, int& axis, double& sign)
{
    switch (face) {
    case fcBottom: axis = 1; sign = -1; return true;
    case fcTop:    axis = 1; sign = 1;  return true;
    case fcFront:  axis = 2; sign = 1;  return true;
    case fcBack:   axis = 2; sign = -1; return true;
    case fcLeft:   axis = 0; sign = -1; return true;
    case fcRight:  axis = 0; sign = 1;  return true;
    default:       return false;
    }
}

}  // namespace

bool THiddenFaceTest::LoadFromGL()
{
    Loaded_ = false;
    if (!TileSkipping.On)
        return false;
    GLint list = 0;
    glGetIntegerv(GL_LIST_INDEX, &list);
    if (list != 0)
        return false;
    double projection[16], modelView[16], m[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += projection[k * 4 + row] * modelView[col * 4 + k];
            m[col * 4 + row] = sum;
        }
    return LoadMatrix(m);
}

bool THiddenFaceTest::LoadMatrix(const double m[16])
{
    Loaded_ = false;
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
    for (double x : {-1.0, 1.0})
        for (double y : {-1.0, 1.0}) {
            double corner[3];
            if (!Unproject(inv, {x, y, -1, 1}, corner))
                return false;
            for (int i = 0; i < 3; ++i) {
                NearLo_[i] = std::min(NearLo_[i], corner[i]);
                NearHi_[i] = std::max(NearHi_[i], corner[i]);
                largest = std::max(largest, std::fabs(corner[i]));
            }
        }
    // 64 stands for the size of the models whose boxes are tested.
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

bool THiddenFaceTest::Hidden(const TClosedSolid& solid, int32_t face, const float (&onPlane)[3]) const
{
    int axis = 0;
    double sign = 0;
    if (!Loaded_ || !FaceNormal(face, axis, sign))
        return false;
    const bool eyeBehind = sign * (Eye_[axis] - onPlane[axis]) < -Margin_;
    return eyeBehind && ClosedFor(solid);
}

namespace {

// Where the rows and the tiles within a row run, and from where.
struct TGridAxes {
    int Normal, RowAxis, TileAxis;
    double RowBase, TileBase;
};

TGridAxes AxesOf(const TFaceGrid& g)
{
    const double h = g.Size / 2.0;
    switch (g.Face) {
    case fcBottom:
    case fcTop:
        return {1, 2, 0, g.T[2] - h, g.T[0]};
    case fcFront:
    case fcBack:
        return {2, 0, 1, g.T[0] - h, g.T[1]};
    default:
        return {0, 2, 1, g.T[2] - h, g.T[1]};
    }
}

// The face's area: its plane on the normal axis, its extent on the others.
void AreaOf(const TFaceGrid& g, double (&lo)[3], double (&hi)[3])
{
    const TGridAxes a = AxesOf(g);
    lo[a.Normal] = hi[a.Normal] = g.T[a.Normal];
    lo[a.RowAxis] = a.RowBase;
    hi[a.RowAxis] = a.RowBase + double(g.Rows) * g.Size;
    lo[a.TileAxis] = a.TileBase;
    hi[a.TileAxis] = a.TileBase + double(g.PerRow) * g.Size;
}

// The indices 0..count-1 of the cells [base + k s, base + (k + 1) s] that
// meet [lo, hi]; empty when first > last.
void CellRange(double base, double s, int32_t count, double lo, double hi, int32_t& first, int32_t& last)
{
    first = static_cast<int32_t>(std::max(0.0, std::ceil((lo - base) / s - 1)));
    last = static_cast<int32_t>(std::min(double(count - 1), std::floor((hi - base) / s)));
}

}  // namespace

TTileMask AllHidden(const TFaceGrid& face)
{
    const int32_t rows = std::max(face.Rows, 0), per = std::max(face.PerRow, 0);
    return {rows, per, std::vector<uint8_t>(static_cast<size_t>(rows) * per, 1)};
}

void KeepNear(const TFaceGrid& hidden, const TFaceGrid& drawn, TTileMask& mask)
{
    const TGridAxes a = AxesOf(hidden);
    double lo[3], hi[3];
    AreaOf(drawn, lo, hi);
    const double d = kRimDistance, plane = hidden.T[a.Normal];
    if (plane < lo[a.Normal] - d || plane > hi[a.Normal] + d)
        return;
    int32_t r0, r1, c0, c1;
    CellRange(a.RowBase, hidden.Size, mask.Rows, lo[a.RowAxis] - d, hi[a.RowAxis] + d, r0, r1);
    CellRange(a.TileBase, hidden.Size, mask.PerRow, lo[a.TileAxis] - d, hi[a.TileAxis] + d, c0, c1);
    for (int32_t r = r0; r <= r1; ++r)
        for (int32_t c = c0; c <= c1; ++c)
            mask.Hidden[static_cast<size_t>(r) * mask.PerRow + c] = 0;
}

void KeepSeenPast(const TFaceGrid& hidden, const double (&eye)[3], const float (&from)[3], const float (&to)[3],
                  TTileMask& mask)
{
    // The plane through the eye and the segment: n . (x - eye) = 0.
    double u[3], v[3], n[3];
    for (int i = 0; i < 3; ++i) {
        u[i] = from[i] - eye[i];
        v[i] = double(to[i]) - from[i];
    }
    n[0] = u[1] * v[2] - u[2] * v[1];
    n[1] = u[2] * v[0] - u[0] * v[2];
    n[2] = u[0] * v[1] - u[1] * v[0];
    const TGridAxes a = AxesOf(hidden);
    const double s = hidden.Size, d = kRimDistance;
    const double base = n[a.Normal] * (hidden.T[a.Normal] - eye[a.Normal]);
    for (int32_t r = 0; r < mask.Rows; ++r) {
        const double r0 = a.RowBase + r * s - d - eye[a.RowAxis], r1 = r0 + s + 2 * d;
        const double rowLo = std::min(n[a.RowAxis] * r0, n[a.RowAxis] * r1);
        const double rowHi = std::max(n[a.RowAxis] * r0, n[a.RowAxis] * r1);
        for (int32_t c = 0; c < mask.PerRow; ++c) {
            const double c0 = a.TileBase + c * s - d - eye[a.TileAxis], c1 = c0 + s + 2 * d;
            const double lo = base + rowLo + std::min(n[a.TileAxis] * c0, n[a.TileAxis] * c1);
            const double hi = base + rowHi + std::max(n[a.TileAxis] * c0, n[a.TileAxis] * c1);
            if (lo <= 0 && hi >= 0)
                mask.Hidden[static_cast<size_t>(r) * mask.PerRow + c] = 0;
        }
    }
}

bool NoneHidden(const TTileMask& mask)
{
    return std::find(mask.Hidden.begin(), mask.Hidden.end(), uint8_t{1}) == mask.Hidden.end();
}

bool AllTilesHidden(const TTileMask& mask)
{
    return std::find(mask.Hidden.begin(), mask.Hidden.end(), uint8_t{0}) == mask.Hidden.end();
}
