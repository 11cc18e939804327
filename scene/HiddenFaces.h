// SPDX-License-Identifier: MIT
// Faces that cannot be seen because the solid they bound stands between
// them and the eye: the back faces of closed solids, and which of their
// tiles may be left out with the picture staying the same to the pixel.
//
// The rule: let S be a solid (a union of boxes) whose whole boundary is
// covered by faces that are drawn, and F a face on that boundary whose face
// code points out of S. If the eye is strictly outside S and strictly on the
// inner side of F's plane, every ray from the eye to a point of F reaches
// that point from inside S, so it entered S first, through a face on S's
// boundary whose outer side the eye is on; that face is drawn (it is no back
// face) and strictly nearer, so each fragment F would give fails the depth
// test or is overwritten. The argument needs the entry point to lie beyond
// the near plane, so the solid must not reach the part of the near plane
// inside the view: there the clip cuts a hole in S's boundary and its back
// faces show through.
//
// A solid whose bottom is open (a pillar, the ground floor: nothing is drawn
// where they stand) is closed all the same for an eye above that bottom: the
// segment from such an eye to a point of the solid never goes below it.
//
// What the rasterizer adds, and why not every tile of a hidden face goes:
//  - The rim. Next to an edge where a face seen from behind meets a drawn
//    face, the two depths at a pixel differ by less than the rasterizer's
//    rounding, and the face seen from behind wins such pixels now and then
//    (measured: a few per frame along the silhouettes). So only tiles more
//    than kRimDistance from every drawn face of the model go; the drawn face
//    in front of them is then that much nearer along the ray. With a 24-bit
//    depth buffer, the near plane at 2 and the far plane at 550, one depth
//    step spans about 2^-24 z^2 / 2 units at distance z: 0.009 at z = 550,
//    so the rim is some 80 steps there along the view's axis (some 60 at the
//    view's corners) and far more nearer by. With 16 bits a step at z = 550
//    spans 2.3 units, more than the rim: then nothing is left out.
//  - Snapping. A rasterizer moves each projected vertex to its sub-pixel
//    grid; a conforming one keeps at least 4 sub-pixel bits, so a vertex
//    moves by less than sqrt(2)/16 of a pixel, a face's edge as much, and a
//    hidden tile and the drawn faces in front of it can part by twice that,
//    under kSnapPixels. A hidden tile P is safe when its projection lies at
//    least that far inside the solid's outline, whose edges are the folds
//    between faces turned to the eye and faces turned away. If P's ray
//    passes within an angle a of a fold on a face G turned away, at a point
//    L1 from the eye, and goes on L2 >= kRimDistance to P (the rim keeps P
//    that far from every drawn face), then the eye's height over G's plane
//    is at most a L1 (L1 + L2) / L2 <= a |P - eye|^2 / kRimDistance (the
//    ray's height over that plane is linear along it, and not negative at
//    the eye nor at P). So with h the least height of the eye over the
//    plane of any side of the solid's boxes turned away from it (a side may
//    be covered by a face given to another solid, as a pillar's top is by
//    the underside, or by none, as an open bottom), P goes only when
//    |P - eye|^2 < h kRimDistance / (kSnapPixels pixel angle): an eye a
//    few thousandths off a roof's or a wall's plane sees the face as a
//    sliver finer than the grid, and tiles behind its edge stay.
//  - The cracks. Two faces drawn under different matrices (each face has
//    its own translation) meet at corners that GL transforms with different
//    rounding and snapping, and where T-junctions meet no corners at all;
//    along such an edge between two drawn faces a pixel now and then stays
//    uncovered, and through it the inside of the solid shows (measured:
//    single pixels at 640x360). So the tiles that a ray passing within
//    1 + kSnapPixels pixels of such an edge may reach are drawn too; where
//    that ray meets a hidden face's plane at a slant, the band it sweeps
//    there is wider by the slant (one over the sine of the angle).
//  - A hidden face of which any tile stays (for the rim, snapping or a
//    crack) counts as drawn for the rim and the seams of its neighbours,
//    until nothing more stays.
//
// The premises, and where each is made sure of:
//  1. The solid's whole boundary is covered by drawn faces facing out: the
//     caller vouches (for the building model, its tests check the model's
//     data: BuildingSolids in the hidden-face tests).
//  2. The eye is strictly outside the solid and strictly on the inner side
//     of the face's plane, the near plane's visible part keeps clear of the
//     solid: THiddenFaceTest::ClosedFor and Hidden, with a margin.
//  3. The depth buffer has at least kDepthBitsNeeded bits: LoadFromGL reads
//     GL_DEPTH_BITS.
//  4. Polygon smoothing is off (partly covered pixels at a silhouette would
//     blend what wins there): LoadFromGL reads GL_POLYGON_SMOOTH.
//  5. The rasterizer snaps to at least 4 sub-pixel bits: the snapping rule
//     above, in THiddenModel::Plan (KeepSlivers).
//  6. A crack is narrower than one pixel: the cracks rule, KeepSeenPast.
//  7. The matrices are those of the drawing: nothing is hidden while a
//     display list is compiled (the matrices then say nothing about the
//     list's replays), while the skipping switch is off (--literal), or
//     when the projection has no eye at a finite point (LoadFromGL,
//     LoadMatrix).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "scene/Primitives.h"

// An axis-aligned box in the coordinates of the current model-view matrix.
struct TBox {
    float Lo[3], Hi[3];
};

struct TClosedSolid {
    std::span<const TBox> Boxes;  // the solid is their union
    bool OpenBelow;               // no face at the lowest y of the boxes
};

inline constexpr double kRimDistance = 0.75;
inline constexpr int kDepthBitsNeeded = 24;
// Twice the most a vertex moves on a 4-bit sub-pixel grid (sqrt(2)/16),
// rounded up.
inline constexpr double kSnapPixels = 0.25;

// The tiles of one DrawTiledFace call in the coordinates of its model: the
// call's translation T from the model origin, and where the primitive puts
// the tiles relative to it.
struct TFaceGrid {
    int32_t Face, Rows, PerRow;
    float Size;
    float T[3];
};

// Where a grid's rows start along the rows' axis: the low side of its first
// row, half a tile before the call's origin (row 0 is centred on it). Along
// the tiles' axis they start at the origin itself.
inline double GridRowBase(const TFaceGrid& g, const TFaceAxes& ax)
{
    return g.T[ax.RowAxis] - g.Size / 2.0;
}

// A face of a model and the closed solid whose boundary it lies on, facing
// out of it.
struct TModelFace {
    TFaceGrid Grid;
    const TClosedSolid* Solid;
};

// The eye, the near plane and the size of a pixel in the coordinates of the
// model-view matrix that was current when the test was loaded.
class THiddenFaceTest {
public:
    // From the current projection and model-view matrices and viewport;
    // false when nothing may be hidden now (see the file header: premises
    // 3, 4 and 7).
    bool LoadFromGL();
    // The same from one combined (projection x model-view) matrix,
    // column-major as GL stores it, and the viewport's size in pixels; false
    // for a projection without a finite eye.
    bool LoadMatrix(const double m[16], int viewportWidth, int viewportHeight);

    // True when the face with code `face` whose plane passes through
    // `onPlane`, lying on the boundary of `solid` and pointing out of it, is
    // proven hidden as a whole (before the rim, snapping and the cracks).
    bool Hidden(const TClosedSolid& solid, int32_t face, const float (&onPlane)[3]) const;

    // True when the eye is strictly outside the solid, the solid is closed
    // for it, and the near plane's visible part keeps clear of it.
    bool ClosedFor(const TClosedSolid& solid) const;

    // The least height of the eye on the inner side of the planes of the
    // solid's boxes' sides (0 within the margin of one), over the sides it
    // is not clearly outside of: the sides turned away from it.
    double LeastHeightBehind(const TClosedSolid& solid) const;

    const double (&Eye() const)[3] { return Eye_; }
    // The angle one pixel spans at the centre of the view, in radians.
    double PixelAngle() const { return PixelAngle_; }
    // The combined matrix and the viewport's size it was loaded from.
    const double (&Clip() const)[16] { return Clip_; }
    int ViewportWidth() const { return ViewportWidth_; }
    int ViewportHeight() const { return ViewportHeight_; }

private:
    bool Loaded_ = false;
    double Clip_[16] = {};
    int ViewportWidth_ = 0, ViewportHeight_ = 0;
    double Eye_[3] = {};
    double NearLo_[3] = {}, NearHi_[3] = {};  // box around the near plane's visible part
    double Margin_ = 0;
    double PixelAngle_ = 0;
};

// A model's faces, with what can be worked out once: the seams (a side of a
// face running along the outline of another face: the two meet at corners
// GL transforms differently, so a crack may open there) and, for each seam,
// the faces that lie on the boundary of the solids the seam bounds (a ray
// through a crack meets one of them first).
class THiddenModel {
public:
    explicit THiddenModel(std::span<const TModelFace> faces);

    // What one view leaves out: for each face, whether it is hidden at all,
    // and if so the mask of its tiles that go (the rim and the tiles seen
    // past open seams stay). `hidden` and `masks` have one entry per face.
    void Plan(const THiddenFaceTest& test, std::span<bool> hidden, std::span<TTileMask> masks) const;
    // The same for the current GL matrices (THiddenFaceTest::LoadFromGL);
    // false, with nothing planned, when nothing may be hidden now.
    bool PlanFromGL(std::span<bool> hidden, std::span<TTileMask> masks) const;

private:
    // Tiles of a hidden face within the rim distance of another face, which
    // stay whenever that face is drawn; the model is fixed, so the ranges
    // are worked out once.
    struct TRim {
        int Drawn;
        int32_t R0, R1, C0, C1;
    };
    struct TSeam {
        double A[3], B[3];       // the side of face First
        int First, Second;       // it runs along Second's outline
        std::vector<int> Behind; // faces on the boundary of either face's solid
    };
    std::vector<TModelFace> Faces_;
    std::vector<std::vector<TRim>> Rims_;  // per hidden face
    std::vector<TSeam> Seams_;
};

// True when `mask` hides every tile of the face: the caller draws nothing of
// it, not even its matrix bracket, and the tiles are counted as hidden.
bool WhollyHidden(const TTileMask* mask, int32_t Rows, int32_t PerRow);
