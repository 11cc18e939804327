// SPDX-License-Identifier: MIT
// A conservative occlusion buffer: which sample positions of the window are
// certainly covered by a face the frame draws, and how far away that face
// can be there at most. Pure arithmetic in window coordinates (x and y in
// pixels from the bottom left, sample positions at pixel centres, z the
// window depth in [0, 1]); the frame's plan (FramePlan.h) feeds it and says
// why what it answers holds for the picture.
//
// The window is cut into cells of 8 x 8 pixels. A cell holds two layers,
// each a mask of its 64 samples and a depth: every sample whose bit is set
// is covered by an occluder whose depth at that sample is at most the
// layer's depth. An occluder marks a sample only when the sample lies
// farther than `erosion` pixels inside its eroded sides, and its depth over
// a cell is the
// greatest its plane takes over the cell's samples widened by `widen`
// pixels on each side (so a sample whose triangle's corners moved by up to
// that much still finds it no farther). Cells combine occluders so that both
// layers stay true: an occluder adds only the samples no layer covers as
// near already, and goes where the cell loses least depth (Merge).
//
// A candidate is hidden when every sample of its footprint (its quad grown
// by `grow`) is marked in a layer of its cell whose depth is below the
// candidate's nearest depth by more than `gap`.
#pragma once

#include <cstdint>
#include <vector>

struct TWinPoint {
    double X, Y, Z;
};

// The window depth over the plane of four projected corners: z = zx x +
// zy y + z0, from the three corners that span the largest triangle; `off`
// is how far the fourth lies from that plane. False when the quad is seen
// edge-on.
bool DepthPlane(const TWinPoint (&w)[4], double& zx, double& zy, double& z0, double& off);

class TCoverBuffer {
public:
    static constexpr int kCell = 8;

    // Empties the buffer for a window of width x height pixels; keeps the
    // memory of earlier frames.
    void Reset(int width, int height);

    // Queues a planar convex quadrilateral (either winding) for Build, or a
    // triangle given with one corner twice; side k runs from corner k to
    // corner k + 1, and only the sides marked in `erode` are moved inwards
    // by the erosion.
    void AddOccluder(const TWinPoint (&corner)[4], const bool (&erode)[4]);
    // Marks the queued occluders, nearest first, and empties the queue.
    void Build(double erosion, double widen);
    // Build in parts, for more than one thread: SortQueue, then MarkStrip
    // once for each strip of cell rows (in any order, from any thread at
    // the same time: a strip's cells are its own, and each takes every
    // queued occluder in the same order), then EndBuild. The cells come out
    // as Build leaves them, which is this in one go.
    void SortQueue();
    int Strips() const { return (CellsY_ + kStripCells - 1) / kStripCells; }
    void MarkStrip(int strip, double erosion, double widen);
    void EndBuild();

    // True when every sample position of the window (a sample of pixel i
    // lies at i + 0.5) within `grow` pixels of a convex quad, either
    // winding, is covered nearer than zNear - gap; false when the quad has
    // no area to tell its sides by.
    bool HiddenQuad(const TWinPoint (&p)[4], double grow, double zNear, double gap) const;

    // False when the sample nearest the quad's centre is not covered nearer
    // than zNear: then no gap or growth can make HiddenQuad true, and the
    // caller need not work out more of the candidate.
    bool MayHide(const TWinPoint (&p)[4], double zNear) const;

    // True when the box holds no sample position of the window.
    bool NoSample(double x0, double y0, double x1, double y1) const;

    bool Empty() const { return Marked_ == 0; }

private:
    struct TCell {
        uint64_t Mask;  // one layer: samples covered no farther than Depth
        double Depth;
        uint64_t Mask1;  // the other layer, likewise
        double Depth1;
    };
    static void Merge(TCell& cell, uint64_t m, double far);
    // The samples of the cell covered nearer than `limit`.
    static uint64_t Usable(const TCell& cell, double limit)
    {
        return (cell.Depth < limit ? cell.Mask : 0) | (cell.Mask1 != 0 && cell.Depth1 < limit ? cell.Mask1 : 0);
    }
    struct TQueued {
        TWinPoint Corner[4];
        bool Erode[4];
        double Nearest;
        double Xlo, Xhi, Ylo, Yhi;  // of the corners
        // One smaller than a cell adds little for its cost: it is not marked.
        bool Small;
    };
    static constexpr int kStripCells = 8;  // cell rows of a strip
    // Marks the occluder's samples in pixel rows rowLo to rowHi, which hold
    // whole rows of cells; counts in `marked` the cells it is the first to
    // reach.
    void Mark(const TQueued& q, double erosion, double widen, int rowLo, int rowHi, int64_t& marked);
    // The sample nearest the quad's centre is covered nearer than `limit`,
    // or lies outside the window.
    bool CentreCovered(const TWinPoint (&p)[4], double limit) const;
    // Every sample position in the box is covered nearer than `limit`
    // (false when it holds none). When some sample is not, `open` says
    // where the first such was found: the cell and its samples in the box
    // that are not covered.
    struct TOpenCell {
        int Cx = -1, Cy = -1;
        uint64_t Missing = 0;
    };
    bool BoxCovered(double x0, double y0, double x1, double y1, double limit, TOpenCell* open = nullptr) const;
    // The samples of cell (cx, cy) that lie in the window.
    uint64_t FullMask(int cx, int cy) const;

    int Width_ = 0, Height_ = 0, CellsX_ = 0, CellsY_ = 0;
    int64_t Marked_ = 0;
    std::vector<TCell> Cells_;
    std::vector<TQueued> Queue_;
    std::vector<int64_t> StripMarked_;  // what each strip's marking adds to Marked_
};
