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
//    in front of them is then that much nearer, thousands of depth steps
//    even at the far plane.
//  - The cracks. Two faces drawn under different matrices (each face has
//    its own translation) meet at corners that GL transforms with different
//    rounding, and where T-junctions meet no corners at all; along such an
//    edge between two drawn faces a pixel now and then stays uncovered, and
//    through it the inside of the solid shows (measured: single pixels at
//    640x360). So the tiles that a ray passing within one pixel of such an
//    edge may reach are drawn too.
//
// Limits: the solids and their faces are given by the caller, who vouches
// for the coverage (the building model's test checks it against the model's
// data). Nothing is hidden while the literal switch is off, while a display
// list is compiled (the matrices then say nothing about the list's
// replays), or when the projection has no eye at a finite point.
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

// The tiles of one DrawTiledFace call in the coordinates of its model: the
// call's translation T from the model origin, and where the primitive puts
// the tiles relative to it.
struct TFaceGrid {
    int32_t Face, Rows, PerRow;
    float Size;
    float T[3];
};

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
    // false when nothing may be hidden now (see the file header).
    bool LoadFromGL();
    // The same from one combined (projection x model-view) matrix,
    // column-major as GL stores it, and the viewport's size in pixels; false
    // for a projection without a finite eye.
    bool LoadMatrix(const double m[16], int viewportWidth, int viewportHeight);

    // True when the face with code `face` whose plane passes through
    // `onPlane`, lying on the boundary of `solid` and pointing out of it, is
    // proven hidden as a whole (before the rim and the cracks).
    bool Hidden(const TClosedSolid& solid, int32_t face, const float (&onPlane)[3]) const;

    // True when the eye is strictly outside the solid, the solid is closed
    // for it, and the near plane's visible part keeps clear of it.
    bool ClosedFor(const TClosedSolid& solid) const;

    const double (&Eye() const)[3] { return Eye_; }
    // The angle one pixel spans at the centre of the view, in radians.
    double PixelAngle() const { return PixelAngle_; }

private:
    bool Loaded_ = false;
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
