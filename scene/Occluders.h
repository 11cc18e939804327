// The buildings' upper blocks as occluders: a tile that lies wholly in the
// shadow that a block casts from the eye is hidden behind it.
//
// The rule: let B be a box inside the upper block U, every side of it at
// least kRimDistance inside U's boundary, and let the eye be outside U with
// U clear of the near plane's visible part (U is closed for the eye, see
// HiddenFaces.h). If every ray from the eye to a point p passes through B
// before reaching p, that ray entered U through a face of U's boundary that
// is drawn (a face the eye sees from outside), at least kRimDistance nearer
// than p, beyond the near plane; so p's fragment fails the depth test or is
// overwritten. The shadow of a box from a point is convex, so a box of
// tiles lies in it when its eight corners do. Where a crack between two
// drawn faces of U lets a ray in without a fragment, the ray meets a tile of
// U's own that the hidden-face planning keeps for exactly that case; so a
// building's own tiles are never left out behind its own block.
//
// Limits: the occluders of one frame are gathered before its first group
// (the roads come before the buildings) from the placement table, and hold
// only while the buildings are shown. Nothing is left out while the literal
// switch is off or a display list is compiled.
#pragma once

#include <vector>

#include "scene/TileVisibility.h"

class TShadowTest;

class TOccluders {
public:
    // Gathers the blocks of the seventeen buildings under the current
    // (base) model-view matrix, or none when the buildings are hidden, the
    // literal switch is off or a list is being compiled.
    void Gather(bool buildingsShown);
    void Clear() { Blocks_.clear(); }

    // The building whose tiles are being drawn (its own blocks do not count),
    // or -1.
    void SetOwner(int building) { Owner_ = building; }
    bool Empty() const { return Blocks_.empty(); }

private:
    friend class TShadowTest;
    struct TBlock {
        int Owner;
        double Lo[3], Hi[3];  // the box in its building's model coordinates
        double FromView[12];  // model-view coordinates to model coordinates (3 x 4, row-major)
        double Eye[3];        // the eye in model coordinates
        double Centre[3], Radius;  // a sphere around it in model-view coordinates
    };
    std::vector<TBlock> Blocks_;
    double Eye_[3] = {};  // the eye in model-view coordinates
    int Owner_ = -1;
};

// The frame's occluders; window thread, rebuilt at the start of every frame.
extern TOccluders Occluders;

// The shadow test for the tiles of one grid: the blocks whose shadow may
// reach the grid's box at all (a test of the cones from the eye around
// spheres), then each tile's corners against those.
class TShadowTest {
public:
    // From the current model-view matrix, for the box lo..hi in its coordinates.
    void Load(const TPoint3& lo, const TPoint3& hi);
    bool Any() const { return Count_ > 0; }
    // True when every point lies in the shadow of one and the same block;
    // the shadow is convex, so a box or a tile lies in it when its corners do.
    bool Hides(const TPoint3* points, int n) const;
    bool HidesBox(const TPoint3& lo, const TPoint3& hi) const;

private:
    double ModelView_[16] = {};
    int Candidates_[64] = {};
    double ToBlock_[64][12] = {};  // the grid's coordinates to each candidate's model coordinates
    int Count_ = 0;
};
