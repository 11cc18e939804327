// Faces that cannot be seen because the solid they bound stands between
// them and the eye: the back faces of closed solids.
//
// The rule: let S be a solid (a union of boxes) whose whole boundary is
// covered by faces that are drawn, and F a face on that boundary whose face
// code points out of S. If the eye is strictly outside S and strictly on the
// inner side of F's plane, every ray from the eye to a point of F reaches
// that point from inside S, so it entered S first, through a face on S's
// boundary whose outer side the eye is on; that face is drawn (it is no back
// face) and strictly nearer, so each fragment F would give fails the depth
// test or is overwritten. The argument needs the entry point to be in front
// of the near plane's far side, so the solid must not reach the part of the
// near plane inside the view: there the clip cuts a hole in S's boundary and
// its back faces show through.
//
// A solid whose bottom is open (a pillar, the ground floor: nothing is drawn
// where they stand) is closed all the same for an eye above that bottom: the
// segment from such an eye to a point of the solid never goes below it.
//
// Limits: the solids and their faces are given by the caller, who vouches
// for the coverage (the building model's test checks it against the model's
// data). Nothing is hidden while the literal switch is on, while a display
// list is compiled (the matrices then say nothing about the list's
// replays), or when the projection has no eye at a finite point.
#pragma once

#include <cstdint>
#include <span>

#include "scene/Primitives.h"

// An axis-aligned box in the coordinates of the current model-view matrix.
struct TBox {
    float Lo[3], Hi[3];
};

struct TClosedSolid {
    std::span<const TBox> Boxes;  // the solid is their union
    bool OpenBelow;               // no face at the lowest y of the boxes
};

// Why hidden faces keep a rim: next to an edge where a face seen from behind
// meets a drawn face, the two depths at a pixel differ by less than the
// rasterizer's rounding, and the face seen from behind wins such pixels now
// and then (a few per frame along the silhouettes, measured). So only the
// tiles that lie more than kRimDistance from every drawn face of the model
// are left out; behind them the drawn face is that much nearer, thousands of
// depth steps even at the far plane.
//
// And why some edges count as open: where two faces meet with tile corners
// that do not coincide (a T-junction), the driver may leave single pixels
// uncovered along the edge, and through them the inside of the solid shows.
// Tiles that may be seen past such an edge are drawn as well.
inline constexpr double kRimDistance = 0.75;

// The tiles of one DrawTiledFace call, in the coordinates of its model: the
// call's translation T from the model origin, and where the primitive puts
// the tiles relative to it.
struct TFaceGrid {
    int32_t Face, Rows, PerRow;
    float Size;
    float T[3];
};

// A mask for the face that marks every tile hidden.
TTileMask AllHidden(const TFaceGrid& face);

// Keeps (clears in the mask) the tiles of `hidden` that lie within
// kRimDistance of the area of `drawn`.
void KeepNear(const TFaceGrid& hidden, const TFaceGrid& drawn, TTileMask& mask);

// Keeps the tiles of `hidden` that a ray from `eye` through the segment
// from `from` to `to` may reach (within kRimDistance of where the plane
// through the eye and the segment cuts the face's plane).
void KeepSeenPast(const TFaceGrid& hidden, const double (&eye)[3], const float (&from)[3], const float (&to)[3],
                  TTileMask& mask);

// True when no tile of the mask is hidden / when every tile is.
bool NoneHidden(const TTileMask& mask);
bool AllTilesHidden(const TTileMask& mask);

// The eye and the near plane in the coordinates of the model-view matrix
// that was current when the test was loaded.
class THiddenFaceTest {
public:
    // From the current projection and model-view matrices; false when nothing
    // may be hidden now (see the file header).
    bool LoadFromGL();
    // For tests: from one combined (projection x model-view) matrix,
    // column-major as GL stores it; false for a projection without a finite eye.
    bool LoadMatrix(const double m[16]);

    // True when the face with code `face` whose plane passes through
    // `onPlane`, lying on the boundary of `solid` and pointing out of it, is
    // proven hidden. Always false before a successful load.
    bool Hidden(const TClosedSolid& solid, int32_t face, const float (&onPlane)[3]) const;

    // True when the eye is strictly outside the solid, the solid is closed
    // for it, and the near plane's visible part keeps clear of it.
    bool ClosedFor(const TClosedSolid& solid) const;

    const double (&Eye() const)[3] { return Eye_; }

private:
    bool Loaded_ = false;
    double Eye_[3] = {};
    double NearLo_[3] = {}, NearHi_[3] = {};  // box around the near plane's visible part
    double Margin_ = 0;
};
