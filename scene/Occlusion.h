// SPDX-License-Identifier: MIT
// Tiles hidden behind another copy of a model: a building's tiles that lie,
// on screen, well inside one face of another building that is nearer at
// every point of them, are left out.
//
// The rule: let F be a face of one copy, drawn whole in the literal frame as
// one grid of tiles whose neighbours share their corners bit for bit, every
// tile clearly inside the clip volume (so each goes through the same path,
// unclipped, split along the same diagonal). The tiles then form a mesh
// without cracks, and every sample strictly inside F's snapped outline is
// covered by one of F's triangles. Let T be a tile of another copy with its
// four corners in front of the eye. If T's projection lies at least
// kOccluderErosion pixels inside F's projection, and at each of T's corners
// F's depth is below T's by more than both planes' depth change over
// 2 kSnapPixels pixels plus kOcclusionDepthGap, then at every sample that T's
// triangles cover, F's fragment is strictly nearer than T's: the snapping
// moves T's coverage and F's outline by less than kSnapPixels each, and
// moves the depth a triangle gives at a sample covered by it by at most its
// plane's depth change over that distance (the sample's barycentric weights
// are not negative), and both depths are affine in the window's x and y over
// a plane, so their difference is least at a corner of the footprint.
//
// Such a T is never what the literal frame shows at any of its samples, so
// leaving it out changes no colour and no depth, whatever else is left out
// (the winner at a sample is the nearest fragment of the literal frame, and
// that is drawn). F itself may be left out for the same reason: the rule
// needs F's fragments in the literal frame, not in the program's.
//
// Premises, as for the hidden faces (HiddenFaces.h): a depth buffer of at
// least 24 bits (kOcclusionDepthGap is 256 of its steps), no polygon
// smoothing, a rasterizer that snaps to at least 4 sub-pixel bits, the
// matrices those of the drawing (no display list being compiled, render
// mode GL_RENDER); the caller checks them. This file is pure arithmetic on
// the combined matrices and the viewport's size.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "scene/HiddenFaces.h"
#include "scene/Primitives.h"

// The values of a tile mask (TTileMask::Hidden): drawn, hidden by its own
// solid (HiddenFaces.h), or hidden behind another copy.
inline constexpr uint8_t kTileDrawn = 0, kTileHidden = 1, kTileOccluded = 2;

// How far inside an occluding face's outline a tile must lie, in pixels: the
// snapping of both (under a tenth of a pixel each on a 4-bit sub-pixel grid)
// with room to spare for the single-precision transform.
inline constexpr double kOccluderErosion = 1.0;
// The least window-depth gap, beyond the snapping's share: 256 steps of a
// 24-bit depth buffer, some two units at the far plane.
inline constexpr double kOcclusionDepthGap = 1.0 / 65536;

// One copy of a model as drawn: its faces in model coordinates and the
// projection times the copy's model-view matrix, column-major as GL stores it.
struct TModelCopy {
    std::span<const TModelFace> Faces;
    double Clip[16];
};

// True when the face's tiles share their corners exactly: the tile size is
// a multiple of 1/256 and the grid spans less than 2^15, so every sum of
// steps the tiling primitive makes is exact in single precision.
bool ExactGrid(const TFaceGrid& g);

class TOcclusion {
public:
    TOcclusion(int viewportWidth, int viewportHeight);

    // Takes the faces of copy `id` that can hide what lies behind them: a
    // grid that shares its corners, clearly inside the clip volume, facing
    // the eye, with room inside its outline after the erosion.
    void AddOccluders(int id, const TModelCopy& copy);

    // Marks kTileOccluded in `masks` (one per face of the copy) the tiles
    // that lie behind an occluder of another copy; a face whose mask is
    // empty gets one when any of its tiles goes. Tiles already marked keep
    // their mark. Returns the number of tiles newly marked.
    int64_t MarkOccluded(int id, const TModelCopy& copy, std::span<TTileMask> masks) const;

    size_t OccluderCount() const { return Occluders_.size(); }

private:
    struct TOccluder {
        int Copy;
        // The inward edge functions, in pixels: E[k] = A x + B y + C.
        double A[4], B[4], C[4];
        // The window depth over the face's plane: Zx x + Zy y + Z0, and how
        // fast it changes per pixel.
        double Zx, Zy, Z0, Slope;
        double Lo[2], Hi[2];  // the eroded outline's box
    };
    int Width_, Height_;
    std::vector<TOccluder> Occluders_;
};
