// SPDX-License-Identifier: MIT
// Tiling primitives and the lamps' solid cube.
//
// Why the tiles are not placed by glTranslatef: a matrix call between two
// tiles makes the GL driver finish the pending batch, so every tile becomes a
// draw of its own; on a software rasterizer that made a full frame several
// times slower than the same geometry in one batch. Instead each primitive
// keeps the running translation itself, adding the tile and row steps in
// single precision one after another exactly as the translations would add
// up, and emits each tile's vertices offset by that sum. The tiles, their
// order, normals and vertex order are unchanged, and so is the matrix each
// primitive leaves behind. Nothing is cached: every call issues its tiles
// again.
//
// Why vertex arrays: one glBegin/glEnd and five calls per tile, each corner
// transformed and lit once for every tile it belongs to, made the issuing
// of some 35,000 tiles a large part of a frame. A grid's tiles now go out as
// runs drawn with glDrawElements from one array in which neighbours share
// their corners (TTileBatch): each tile as two triangles while rendering, as
// a quad in feedback and selection modes and in a display list. The literal
// frame and the program's frame draw alike, and both stay plain OpenGL 1.1.
//
// What may be left out, and why the picture stays the same, is the frame's
// rule in FramePlan.h; here it is asked of a whole grid, then a row, then a
// tile, and once a row or a tile is found unseen, of the run of rows or
// tiles ahead of it as one (hidden tiles come in runs: a wall behind
// another, the ground behind a building). The running offset still takes
// every step, so each tile that is drawn is drawn with the very vertices,
// normal and order it has without skipping. Within a grid, runs of tiles
// that GL has to clip and runs it has not are drawn apart, which keeps a
// still view still (see TGridDrawer).
//
// Limits: counts beyond the 32-bit range are not meaningful here; DrawFloorGrid
// clamps its rounded counts to that range.
#include "scene/Primitives.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "scene/FramePlan.h"
#include "scene/TileVisibility.h"

namespace {

struct TStep {
    float X, Y, Z;
};

// The running translation of a tile loop (the sum of the steps so far).
struct TOffset {
    float X = 0.0f, Y = 0.0f, Z = 0.0f;
    void Add(const TStep& s)
    {
        X += s.X;
        Y += s.Y;
        Z += s.Z;
    }
};

// Vertices of one tile in local coordinates, in emission order.
struct TTileShape {
    float Normal[3];
    float Corner[4][3];
};

// The tiles of one grid as a vertex array and runs of quads drawn from it
// with glDrawElements: each corner is moved by the running offset exactly
// as a glVertex call would get it, and a corner whose bits equal those of
// the same grid point of a neighbour tile is that vertex, transformed and
// lit once instead of up to four times. (Within a face the steps are
// dyadic and the sums exact, so neighbours' corners do agree; where they do
// not, a corner gets a vertex of its own.) Each tile keeps its own corner
// order.
//
// Why the triangles are spelt out: the driver splits a quad of a vertex
// array along another diagonal than an immediate-mode quad, which moved
// depths and colours along the diagonals by a step and decided some
// z-fights the other way. So in render mode each tile goes as the two
// triangles an immediate-mode quad gives on Mesa: (0, 1, 2), (0, 2, 3) in a
// draw with nothing to clip, (0, 1, 3), (1, 2, 3) in one it clips (which is
// why such runs are drawn apart, see TGridDrawer; the frame's cover leaves
// a crack band along that diagonal of a tile GL clips, kClippedDiagonal,
// which this split is checked against); in feedback and selection modes
// and while a display list is compiled, quads go as quads and the driver
// splits them as it always has.
// How a batch's quads reach GL: as quads that the driver splits itself, or
// as the two triangles of the diagonal named.
enum class TSplit { Quad, FirstDiagonal, SecondDiagonal };

class TTileBatch {
public:
    void Start(const TTileShape& tile, const TStep& tileStep, const TStep& rowStep, int64_t rows, int64_t perRow)
    {
        Tile_ = &tile;
        PerRow_ = perRow;
        Verts_.clear();
        Idx_.clear();
        // The grid point of each corner: one tile step or one row on when
        // the corner lies on that side of the tile's centre.
        const double rowLen2 = rowStep.X * rowStep.X + rowStep.Y * rowStep.Y + rowStep.Z * rowStep.Z;
        const double tileLen2 = tileStep.X * tileStep.X + tileStep.Y * tileStep.Y + tileStep.Z * tileStep.Z;
        const double along =
            tileLen2 > 0 ? (rowStep.X * tileStep.X + rowStep.Y * tileStep.Y + rowStep.Z * tileStep.Z) / tileLen2 : 0;
        const double across[3] = {rowStep.X - along * tileStep.X, rowStep.Y - along * tileStep.Y,
                                  rowStep.Z - along * tileStep.Z};
        for (int k = 0; k < 4; ++k) {
            const float* c = tile.Corner[k];
            Dc_[k] = c[0] * tileStep.X + c[1] * tileStep.Y + c[2] * tileStep.Z > 0;
            Dr_[k] = rowLen2 > 0 && c[0] * across[0] + c[1] * across[1] + c[2] * across[2] > 0;
        }
        const size_t points = static_cast<size_t>(rows + 1) * static_cast<size_t>(perRow + 1);
        Slot_.assign(points < kMaxSlots ? points : 0, -1);
    }

    // Tile c of row r at offset o; the tiles of one run share a split.
    void Add(const TOffset& o, int64_t r, int64_t c, TSplit split)
    {
        GLuint q[4];
        for (int k = 0; k < 4; ++k) {
            const float* d = Tile_->Corner[k];
            const float v[3] = {o.X + d[0], o.Y + d[1], o.Z + d[2]};
            const size_t slot =
                static_cast<size_t>(r + Dr_[k]) * static_cast<size_t>(PerRow_ + 1) + static_cast<size_t>(c + Dc_[k]);
            int32_t unshared = -1;
            int32_t& shared = slot < Slot_.size() ? Slot_[slot] : unshared;
            if (shared >= 0 && std::memcmp(&Verts_[static_cast<size_t>(shared) * 3], v, sizeof v) == 0) {
                q[k] = static_cast<GLuint>(shared);
                continue;
            }
            const auto index = static_cast<int32_t>(Verts_.size() / 3);
            Verts_.insert(Verts_.end(), v, v + 3);
            if (shared < 0)
                shared = index;
            q[k] = static_cast<GLuint>(index);
        }
        static constexpr int kQuad[4] = {0, 1, 2, 3};
        static constexpr int kFirst[6] = {0, 1, 2, 0, 2, 3}, kSecond[6] = {0, 1, 3, 1, 2, 3};
        static_assert(kSecond[1] == kClippedDiagonal[0] && kSecond[2] == kClippedDiagonal[1] &&
                          kSecond[3] == kClippedDiagonal[0] && kSecond[5] == kClippedDiagonal[1],
                      "a clipped tile's triangles share the diagonal the cover leaves a crack band along");
        const std::span<const int> order = split == TSplit::Quad            ? std::span<const int>(kQuad)
                                           : split == TSplit::FirstDiagonal ? std::span<const int>(kFirst)
                                                                            : std::span<const int>(kSecond);
        for (int k : order)
            Idx_.push_back(q[k]);
        Mode_ = split == TSplit::Quad ? GL_QUADS : GL_TRIANGLES;
    }

    // Draws the tiles added since the last flush as one draw.
    void Flush()
    {
        if (Idx_.empty())
            return;
        glNormal3f(Tile_->Normal[0], Tile_->Normal[1], Tile_->Normal[2]);
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, Verts_.data());
        glDrawElements(Mode_, static_cast<GLsizei>(Idx_.size()), GL_UNSIGNED_INT, Idx_.data());
        glDisableClientState(GL_VERTEX_ARRAY);
        Idx_.clear();
    }

private:
    static constexpr size_t kMaxSlots = size_t{1} << 22;  // larger grids share no corners
    const TTileShape* Tile_ = nullptr;
    int64_t PerRow_ = 0;
    bool Dc_[4] = {}, Dr_[4] = {};
    std::vector<float> Verts_;
    std::vector<GLuint> Idx_;
    std::vector<int32_t> Slot_;  // the vertex at each grid point, -1 before the first
    GLenum Mode_ = GL_QUADS;
};

// Draws the tiles of one grid, leaving out those that cannot produce a pixel
// and keeping apart, in separate draws, the tiles GL will clip and those it
// will not.
//
// Why the separation: Mesa's llvmpipe splits a quad along one diagonal when
// the draw it arrives in holds no vertex that needs clipping, and along the
// other diagonal when it does (the whole draw then goes through its clipping
// stage). Immediate-mode vertices collect in a 512 KB buffer that carries on
// from frame to frame, and wherever it fills up it splits a batch in two, at
// a different tile in every frame. A tile that shares a batch with a clipped
// tile thus changed its diagonal from frame to frame, which moved the depth
// and colour of pixels along that diagonal and decided z-fights between
// coplanar faces differently: a still view shimmered. So runs of tiles
// wholly inside the clip volume and runs of tiles that get clipped are drawn
// apart, each run one glDrawElements, and a tile that touches a plane within
// the margin (where GL may decide either way) is drawn on its own. Each
// tile's diagonal then depends only on the tile, in every frame, with or
// without skipping.
//
// The grid's tile c of row r sits near r * RowAdvance + (c + First) *
// TileStep; the loops add their steps in single precision, so the grid and
// row boxes are widened by a margin that covers that drift, while each tile
// is classified at the corners it is emitted with.
class TGridDrawer {
public:
    TGridDrawer(const TTileShape& tile, const TStep& tileStep, const TStep& rowStep, const TStep& rowAdvance,
                int64_t rows, int64_t perRow, int64_t first)
        : Tile_(tile), TileStep_(tileStep), PerRow_(perRow), First_(first), Rows_(rows), RowStep_(rowStep)
    {
        Batch().Start(tile, tileStep, rowStep, std::max<int64_t>(rows, 0), std::max<int64_t>(perRow, 0));
        // While a display list is compiled the matrix calls are recorded, not
        // applied, so the current matrices say nothing about the tiles: the
        // list gets every tile, in one run.
        // In a frame its plan read that once; elsewhere GL is asked.
        const TFramePlan& plan = FramePlan();
        bool compiling = plan.Compiling(), rendering = plan.Rendering();
        if (!plan.Live()) {
            GLint list = 0, mode = 0;
            glGetIntegerv(GL_LIST_INDEX, &list);
            glGetIntegerv(GL_RENDER_MODE, &mode);
            compiling = list != 0;
            rendering = mode == GL_RENDER;
        }
        Active_ = rows > 0 && perRow > 0 && !compiling;
        Spelt_ = rendering;
        for (int k = 0; k < 4; ++k) {
            const float* c = tile.Corner[k];
            Far_[k] = c[0] * tileStep.X + c[1] * tileStep.Y + c[2] * tileStep.Z > 0;
        }
        if (!Active_)
            return;
        Clip_ = CurrentClip();
        Volume_.LoadMatrix(Clip_.M);
        Unseen_ = plan.MayLeaveOutUnseen();
        for (int i = 0; i < 3; ++i) {
            ShapeLo_[i] = ShapeHi_[i] = tile.Corner[0][i];
            for (const auto& c : tile.Corner) {
                ShapeLo_[i] = std::min(ShapeLo_[i], static_cast<double>(c[i]));
                ShapeHi_[i] = std::max(ShapeHi_[i], static_cast<double>(c[i]));
            }
        }
        const double last = static_cast<double>(rows - 1);
        TPoint3 lo, hi, lo2, hi2;
        RowSpan({0, 0, 0}, lo, hi);
        RowSpan({rowAdvance.X * last, rowAdvance.Y * last, rowAdvance.Z * last}, lo2, hi2);
        const TPoint3 gridLo{std::min(lo.X, lo2.X), std::min(lo.Y, lo2.Y), std::min(lo.Z, lo2.Z)};
        const TPoint3 gridHi{std::max(hi.X, hi2.X), std::max(hi.Y, hi2.Y), std::max(hi.Z, hi2.Z)};
        Grid_ = Classify(gridLo, gridHi, rows * perRow);
        if (Grid_ != TClipClass::Outside && Unseen_)
            GridSeen_ = Seen(gridLo, gridHi);
    }

    // True when the whole grid is left out (it is then counted as skipped).
    bool SkipGrid(int64_t tiles) const
    {
        if (!Active_ || !TileSkipping.On)
            return false;
        if (Grid_ != TClipClass::Outside && GridSeen_ == TSeen::Maybe)
            return false;
        Count(GridSeen_, tiles);
        return true;
    }

    // True when the current row is left out as a whole (outside the view,
    // or unseen).
    bool RowLeftOut() const
    {
        return Active_ && TileSkipping.On && (Row_ == TClipClass::Outside || RowSeen_ != TSeen::Maybe);
    }

    // Classifies the row whose running offset starts at rowStart.
    void StartRow(const TOffset& rowStart)
    {
        ++RowIndex_;
        TilesAhead_ = TRunAhead{};
        if (RowsAhead_.Take()) {
            RowSeen_ = RowsAhead_.Seen;  // left out with the rows ahead (LookAheadRows)
            Count(RowSeen_, PerRow_);
            return;
        }
        RowSeen_ = TSeen::Maybe;
        if (!Active_ || (Grid_ != TClipClass::Crossing && !Unseen_)) {
            Row_ = Grid_;
            return;
        }
        TPoint3 lo, hi;
        RowSpan({rowStart.X, rowStart.Y, rowStart.Z}, lo, hi);
        Row_ = Grid_ == TClipClass::Crossing ? Classify(lo, hi, PerRow_) : Grid_;
        RowSeen_ = Row_ != TClipClass::Outside && Unseen_ ? Seen(lo, hi) : TSeen::Maybe;
        if ((Row_ == TClipClass::Outside || RowSeen_ != TSeen::Maybe) && TileSkipping.On)
            Count(RowSeen_, PerRow_);
        if (RowSeen_ != TSeen::Maybe)
            LookAheadRows(rowStart);
        else
            RowsAhead_.Found(TSeen::Maybe, 0, 0);
    }

    // Draws, skips or separates tile c of row r, at offset o.
    void Tile(const TOffset& o, int64_t row, int64_t col)
    {
        if (!Active_) {
            Batch().Add(o, row, col, TSplit::Quad);
            return;
        }
        if (RowLeftOut())
            return;  // counted with its row
        if (TilesAhead_.Take()) {
            Count(TilesAhead_.Seen, 1);  // left out with the run ahead (LookAhead)
            return;
        }
        TPoint3 corner[4];
        Corners(o, corner);
        const TClipClass c = Row_ == TClipClass::Crossing ? Volume_.Quad(corner) : Row_;
        if (c == TClipClass::Outside && TileSkipping.On) {
            Count(TSeen::Maybe, 1);
            return;
        }
        if (Unseen_) {
            const TSeen seen = FramePlan().Quad(Clip_, corner);
            if (seen != TSeen::Maybe) {
                Count(seen, 1);
                LookAhead(o, col);
                return;
            }
            TilesAhead_.Found(TSeen::Maybe, 0, 0);
        }
        TTileProbe* probe = TileProbe;
        const int64_t index = probe ? probe->Next++ : 0;
        if (probe && !probe->Take(index, false))
            return;
        // A tile wholly outside that is drawn all the same gets clipped, like a crossing one.
        const TClipClass run = c == TClipClass::Outside ? TClipClass::Crossing : c;
        if (Drawn_ && (run != Run_ || run == TClipClass::Marginal))
            Batch().Flush();  // a draw of its own: see the class comment
        Drawn_ = true;
        Run_ = run;
        Batch().Add(o, row, col,
                    !Spelt_                     ? TSplit::Quad
                    : run == TClipClass::Inside ? TSplit::FirstDiagonal
                                                : TSplit::SecondDiagonal);
        if (probe && probe->Alone) {
            Batch().Flush();
            probe->Done(index);
        }
    }

    // Draws what is still pending; call once after the last tile.
    void Finish() { Batch().Flush(); }

private:
    // One batch per thread that draws, kept from grid to grid for its memory.
    static TTileBatch& Batch()
    {
        thread_local TTileBatch batch;
        return batch;
    }

    // Unseen tiles come in runs (a wall behind another, the ground under a
    // building): once a tile is found unseen, the next Stride tiles of its
    // row are asked about as one quad, from the low corners of the first
    // to the high corners of the last, at the offsets the row's loop will
    // give them. Every one of them lies in that quad, in its plane, so what
    // the rule finds of the quad holds for each. The stride doubles while
    // runs are found unseen and starts again at the next seen tile.
    void LookAhead(const TOffset& o, int64_t col)
    {
        const int64_t k = std::min<int64_t>(TilesAhead_.Stride, PerRow_ - 1 - col);
        if (k < 2)
            return;  // a single tile is asked about on its own
        TOffset first = o;
        first.Add(TileStep_);
        TOffset last = first;
        for (int64_t j = 1; j < k; ++j)
            last.Add(TileStep_);
        TPoint3 corner[4];
        for (int c = 0; c < 4; ++c) {
            const TOffset& at = Far_[c] ? last : first;
            corner[c] = {at.X + Tile_.Corner[c][0], at.Y + Tile_.Corner[c][1], at.Z + Tile_.Corner[c][2]};
        }
        TilesAhead_.Found(FramePlan().Quad(Clip_, corner), k, kMostTilesAhead);
    }

    // The same for rows: once a row is found unseen, the next Stride
    // rows are asked about as one flat box, from the span of the first to
    // that of the last, at the starts the loops will give them (a row's
    // tile steps, then the row step).
    void LookAheadRows(const TOffset& rowStart)
    {
        const int64_t k = std::min<int64_t>(RowsAhead_.Stride, Rows_ - 1 - RowIndex_);
        if (k < 2)
            return;
        TOffset start = rowStart, first{};
        for (int64_t j = 1; j <= k; ++j) {
            for (int64_t t = 0; t < PerRow_; ++t)
                start.Add(TileStep_);
            start.Add(RowStep_);
            if (j == 1)
                first = start;
        }
        TPoint3 lo, hi, lo2, hi2;
        RowSpan({first.X, first.Y, first.Z}, lo, hi);
        RowSpan({start.X, start.Y, start.Z}, lo2, hi2);
        const TSeen seen = Seen({std::min(lo.X, lo2.X), std::min(lo.Y, lo2.Y), std::min(lo.Z, lo2.Z)},
                                {std::max(hi.X, hi2.X), std::max(hi.Y, hi2.Y), std::max(hi.Z, hi2.Z)});
        RowsAhead_.Found(seen, k, kMostRowsAhead);
    }

    // The tile's corners exactly as TTileBatch::Add computes them.
    void Corners(const TOffset& o, TPoint3 (&corner)[4]) const
    {
        for (int k = 0; k < 4; ++k)
            corner[k] = {o.X + Tile_.Corner[k][0], o.Y + Tile_.Corner[k][1], o.Z + Tile_.Corner[k][2]};
    }

    // A flat box of tiles (a row or the grid: every tile lies in one
    // plane) as a planar quad, judged by the frame's rule.
    TSeen Seen(const TPoint3& lo, const TPoint3& hi) const
    {
        const double ext[3] = {hi.X - lo.X, hi.Y - lo.Y, hi.Z - lo.Z};
        const int flat = ext[0] <= ext[1] && ext[0] <= ext[2] ? 0 : ext[1] <= ext[2] ? 1 : 2;
        if (ext[flat] != 0)
            return TSeen::Maybe;
        const int a = flat == 0 ? 1 : 0, b = flat == 2 ? 1 : 2;
        const double l[3] = {lo.X, lo.Y, lo.Z}, h[3] = {hi.X, hi.Y, hi.Z};
        TPoint3 corner[4];
        for (int k = 0; k < 4; ++k) {
            double p[3] = {l[0], l[1], l[2]};
            p[a] = k == 1 || k == 2 ? h[a] : l[a];
            p[b] = k >= 2 ? h[b] : l[b];
            corner[k] = {p[0], p[1], p[2]};
        }
        return FramePlan().Quad(Clip_, corner);
    }

    // Tiles left out: outside the view (Maybe, as the clip test found),
    // with no sample, or covered.
    static void Count(TSeen seen, int64_t tiles)
    {
        if (TileProbe)
            TileProbe->Next += tiles;  // the probe counts the literal frame's tiles
        if (seen == TSeen::Maybe) {
            TileSkipping.SkippedTiles += tiles;
            return;
        }
        TileSkipping.HiddenTiles += tiles;
        if (seen == TSeen::Covered)
            TileSkipping.OccludedTiles += tiles;
    }

    // The box of the row whose running offset starts at `start`.
    void RowSpan(const TPoint3& start, TPoint3& lo, TPoint3& hi) const
    {
        const double firstK = static_cast<double>(First_), lastK = static_cast<double>(First_ + PerRow_ - 1);
        const double a[3] = {start.X + TileStep_.X * firstK, start.Y + TileStep_.Y * firstK,
                             start.Z + TileStep_.Z * firstK};
        const double b[3] = {start.X + TileStep_.X * lastK, start.Y + TileStep_.Y * lastK,
                             start.Z + TileStep_.Z * lastK};
        double l[3], h[3];
        for (int i = 0; i < 3; ++i) {
            l[i] = std::min(a[i], b[i]) + ShapeLo_[i];
            h[i] = std::max(a[i], b[i]) + ShapeHi_[i];
        }
        lo = {l[0], l[1], l[2]};
        hi = {h[0], h[1], h[2]};
    }

    // The box widened by the drift of `steps` single-precision additions,
    // each off by at most half a unit in the last place of the sum.
    TClipClass Classify(TPoint3 lo, TPoint3 hi, int64_t steps) const
    {
        const double largest = std::max(
            {std::fabs(lo.X), std::fabs(lo.Y), std::fabs(lo.Z), std::fabs(hi.X), std::fabs(hi.Y), std::fabs(hi.Z)});
        const double m = (1e-4 + 1e-7 * static_cast<double>(steps)) * (1 + largest);
        return Volume_.Box({lo.X - m, lo.Y - m, lo.Z - m}, {hi.X + m, hi.Y + m, hi.Z + m});
    }

    const TTileShape& Tile_;
    TStep TileStep_;
    int64_t PerRow_, First_;
    TClipVolume Volume_;
    TMatrix Clip_{};
    bool Unseen_ = false;  // the frame's rule may leave out unseen tiles here
    TSeen GridSeen_ = TSeen::Maybe, RowSeen_ = TSeen::Maybe;
    double ShapeLo_[3] = {}, ShapeHi_[3] = {};
    bool Active_ = false;
    bool Spelt_ = false;  // the triangles spelt out (see the class comment)
    TClipClass Grid_ = TClipClass::Crossing;
    TClipClass Row_ = TClipClass::Crossing;
    bool Drawn_ = false;                   // a tile of this grid has been emitted
    TClipClass Run_ = TClipClass::Inside;  // the run that tile belongs to
    // A run of tiles or rows ahead (LookAhead, LookAheadRows): how long the
    // next one asked about is, how many of the last one found unseen are
    // still to come, and what it was found to be.
    struct TRunAhead {
        static constexpr int64_t kFirst = 2;
        int64_t Stride = kFirst, Left = 0;
        TSeen Seen = TSeen::Maybe;
        // What the run of the next k was found to be: unseen lengthens the
        // stride (up to `most`), seen starts it again.
        void Found(TSeen seen, int64_t k, int64_t most)
        {
            if (seen == TSeen::Maybe) {
                Stride = kFirst;
                return;
            }
            Left = k;
            Seen = seen;
            Stride = std::min(Stride * 2, most);
        }
        // True, once for each of them, while the run found unseen goes on.
        bool Take()
        {
            if (Left == 0)
                return false;
            --Left;
            return true;
        }
    };
    static constexpr int64_t kMostTilesAhead = 64, kMostRowsAhead = 16;
    TRunAhead TilesAhead_, RowsAhead_;
    bool Far_[4] = {};  // the corners of a tile that lie a tile step on (those of a run's last)
    int64_t Rows_ = 0, RowIndex_ = -1;
    TStep RowStep_{};
};

// The geometry of one face code: start offset, tile shape and the steps.
struct TFaceLayout {
    TStep Start;
    TTileShape Tile;
    TStep TileStep;
    TStep RowStep;
};

bool LayoutOf(int32_t face, int32_t perRow, float s, TFaceLayout& out)
{
    TFaceAxes ax;
    if (!FaceAxesOf(face, ax))
        return false;
    const float h = s / 2.0f;
    float start[3] = {}, normal[3] = {}, tileStep[3] = {}, rowStep[3] = {}, corner[4][3] = {};
    start[ax.TileAxis] = h;
    normal[ax.Normal] = ax.Sign;
    tileStep[ax.TileAxis] = s;
    rowStep[ax.TileAxis] = -s * static_cast<float>(perRow);
    rowStep[ax.RowAxis] = s;
    // Round the square from its low corner: (tile, row) offsets in order.
    const float tileFirst[4][2] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
    const float rowFirst[4][2] = {{-h, -h}, {-h, h}, {h, h}, {h, -h}};
    for (int k = 0; k < 4; ++k) {
        const float(&o)[2] = ax.RowFirst ? rowFirst[k] : tileFirst[k];
        corner[k][ax.TileAxis] = o[0];
        corner[k][ax.RowAxis] = o[1];
    }
    auto step = [](const float(&v)[3]) { return TStep{v[0], v[1], v[2]}; };
    out.Start = step(start);
    out.TileStep = step(tileStep);
    out.RowStep = step(rowStep);
    for (int i = 0; i < 3; ++i) {
        out.Tile.Normal[i] = normal[i];
        for (int k = 0; k < 4; ++k)
            out.Tile.Corner[k][i] = corner[k][i];
    }
    return true;
}

// Nearest whole number, halves to the even neighbour; 0 for NaN, clamped to
// the 32-bit range so a huge float cannot overflow the conversion.
int64_t RoundHalfEven(float v)
{
    const double r = std::nearbyint(static_cast<double>(v));  // default mode: to nearest, ties to even
    if (!(r > 0.0))
        return 0;
    return r > static_cast<double>(INT32_MAX) ? INT32_MAX : static_cast<int64_t>(r);
}

}  // namespace

void DrawTiledFace(int32_t Rows, int32_t PerRow, int32_t Face, float TileSize)
{
    PushM();
    TFaceLayout f;
    if (LayoutOf(Face, PerRow, TileSize, f)) {
        TranslateM(f.Start.X, f.Start.Y, f.Start.Z);
        // One row moves the offset PerRow tile steps and then the row step.
        const float per = static_cast<float>(PerRow);
        const TStep advance{f.TileStep.X * per + f.RowStep.X, f.TileStep.Y * per + f.RowStep.Y,
                            f.TileStep.Z * per + f.RowStep.Z};
        TGridDrawer grid(f.Tile, f.TileStep, f.RowStep, advance, Rows, PerRow, 0);
        if (!grid.SkipGrid(static_cast<int64_t>(Rows) * PerRow)) {
            TOffset o;
            for (int32_t r = 0; r < Rows; ++r) {
                grid.StartRow(o);
                for (int32_t c = 0; c < PerRow; ++c) {
                    grid.Tile(o, r, c);
                    o.Add(f.TileStep);
                }
                o.Add(f.RowStep);
            }
            grid.Finish();
        }
    }
    PopM();
}

void DrawFloorGrid(float TileSize, float Rows, float PerRow)
{
    const int64_t rows = RoundHalfEven(Rows);
    if (rows <= 0)
        return;
    const float h = TileSize / 2.0f;
    const TTileShape tile{{0, 1, 0}, {{-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h}}};
    const TStep tileStep{TileSize, 0, 0};
    const TStep rowStep{-TileSize * PerRow, 0, TileSize};  // the unrounded PerRow
    const int64_t perRow = RoundHalfEven(PerRow);
    const float per = static_cast<float>(perRow);
    const TStep advance{tileStep.X * per + rowStep.X, 0, rowStep.Z};
    // This grid steps before each tile, not after: tile c of a row sits c + 1 steps in.
    TGridDrawer grid(tile, tileStep, rowStep, advance, rows, perRow, 1);
    const bool skipped = grid.SkipGrid(rows * perRow);
    TOffset o;
    for (int64_t r = 0; r < rows; ++r) {
        // A skipped grid still takes every step: it leaves the matrix moved by all of them.
        if (!skipped)
            grid.StartRow(o);
        for (int64_t c = 0; c < perRow; ++c) {
            o.Add(tileStep);
            if (!skipped)
                grid.Tile(o, r, c);
        }
        o.Add(rowStep);
    }
    grid.Finish();
    // The grid leaves the matrix moved by all its steps; the caller brackets it.
    TranslateM(o.X, o.Y, o.Z);
}

void glutSolidCube(double Size)
{
    const double a = Size / 2.0;
    // Per face: outward normal, then four corners counter-clockwise seen from outside.
    static const double faces[6][5][3] = {
        {{1, 0, 0}, {1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}},
        {{-1, 0, 0}, {-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}},
        {{0, 1, 0}, {-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, -1}},
        {{0, -1, 0}, {-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}},
        {{0, 0, 1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},
        {{0, 0, -1}, {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}},
    };
    glBegin(GL_QUADS);
    for (const auto& f : faces) {
        glNormal3dv(f[0]);
        for (int k = 1; k < 5; ++k)
            glVertex3d(f[k][0] * a, f[k][1] * a, f[k][2] * a);
    }
    glEnd();
}

// Each keeps the frame's record of the transforms (FramePlan.h) in step with GL.
void PushM()
{
    glPushMatrix();
    FramePlan().Push();
}
void PopM()
{
    glPopMatrix();
    FramePlan().Pop();
}
void TranslateM(float x, float y, float z)
{
    glTranslatef(x, y, z);
    FramePlan().Translate(x, y, z);
}
void TranslateMd(double x, double y, double z)
{
    glTranslated(x, y, z);
    FramePlan().Translate(x, y, z);
}
void RotateM(float degrees, float x, float y, float z)
{
    glRotatef(degrees, x, y, z);
    FramePlan().Rotate(degrees, x, y, z);
}
