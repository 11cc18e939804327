// SPDX-License-Identifier: MIT
// The frame's plan and its one rule for what may be left out; see
// FramePlan.h.
#include "scene/FramePlan.h"

#include <GL/gl.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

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

// Larger grids than this (none in the scene) are not taken tile by tile.
constexpr size_t kMaxOccluderPoints = size_t{1} << 16;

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

// True when the point lies clearly between the near and the far plane.
bool WithinDepthRange(const TMatrix& clip, const TPoint3& p)
{
    const double* m = clip.M;
    double c[4], size[4];
    for (int r = 2; r < 4; ++r) {
        c[r] = m[r] * p.X + m[4 + r] * p.Y + m[8 + r] * p.Z + m[12 + r];
        size[r] = std::fabs(m[r] * p.X) + std::fabs(m[4 + r] * p.Y) + std::fabs(m[8 + r] * p.Z) + std::fabs(m[12 + r]);
    }
    const double margin = kClearlyInside * (size[2] + size[3]);
    return c[3] + c[2] > margin && c[3] - c[2] > margin;
}

// The least altitude, in pixels, of the parallelogram on a, b and c: its
// area over its longer side.
double Altitude(const TWinPoint& a, const TWinPoint& b, const TWinPoint& c)
{
    const double ux = b.X - a.X, uy = b.Y - a.Y, vx = c.X - a.X, vy = c.Y - a.Y;
    const double longer = std::sqrt(std::max(ux * ux + uy * uy, vx * vx + vy * vy));
    return longer > 0 ? std::fabs(ux * vy - uy * vx) / longer : -1;
}

// The least altitude, in pixels, of the tile whose low corner is grid point
// (i, j): its area over its longer side; negative when it cannot be projected.
double TileAltitude(const TMatrix& clip, const TFaceGrid& g, const TFaceAxes& ax, int i, int j, int w, int h)
{
    TWinPoint a, b, c;
    if (!ToWindow(clip, GridPoint(g, ax, i, j), w, h, a) || !ToWindow(clip, GridPoint(g, ax, i + 1, j), w, h, b) ||
        !ToWindow(clip, GridPoint(g, ax, i, j + 1), w, h, c))
        return -1;
    return Altitude(a, b, c);
}

// The least altitude of a quad's two triangles (0, 1, 2) and (0, 2, 3), in
// pixels: twice the area over the longest side.
double LeastAltitude(const TWinPoint (&q)[4])
{
    auto altitude = [](const TWinPoint& a, const TWinPoint& b, const TWinPoint& c) {
        const double area2 = std::fabs((b.X - a.X) * (c.Y - a.Y) - (c.X - a.X) * (b.Y - a.Y));
        auto len2 = [](const TWinPoint& p, const TWinPoint& q) {
            return (q.X - p.X) * (q.X - p.X) + (q.Y - p.Y) * (q.Y - p.Y);
        };
        const double longest = std::sqrt(std::max({len2(a, b), len2(b, c), len2(c, a)}));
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

// One job at a time, handed over under the lock: the drawing thread sets
// Job, the worker runs it and clears it. The plan's members that the job
// touches (the occluder scratch and the cover) are the drawing thread's
// again once it has seen Job cleared under the same lock. Once the job has
// queued the occluders, the cover's strips are marked by whichever thread
// takes them first (NextStrip): the drawing thread, which would otherwise
// only wait for the cover, takes its share from AwaitCover. A strip's cells
// are its own, and each thread counts the strips it has done under the lock
// once it finds none left.
struct TFramePlan::TWorker {
    std::mutex Lock;
    std::condition_variable Changed;
    bool Quit = false;
    TAddOccluders Job = nullptr;
    TMatrix Base{};
    unsigned Groups = 0;
    bool Marking = false;  // the strips may be taken
    std::atomic<int> NextStrip{0};
    int StripsDone = 0;
    std::thread Thread;

    explicit TWorker(TFramePlan& plan) : Thread([this, &plan] { Run(plan); }) {}
    ~TWorker()
    {
        {
            const std::lock_guard<std::mutex> hold(Lock);
            Quit = true;
        }
        Changed.notify_all();
        Thread.join();
    }
    void MarkStrips(TFramePlan& plan)
    {
        const int strips = plan.Cover_.Strips();
        int done = 0;
        for (int strip = NextStrip.fetch_add(1); strip < strips; strip = NextStrip.fetch_add(1)) {
            plan.MarkCoverStrip(strip);
            ++done;
        }
        {
            const std::lock_guard<std::mutex> hold(Lock);
            StripsDone += done;
        }
        Changed.notify_all();
    }
    void Run(TFramePlan& plan)
    {
        std::unique_lock<std::mutex> hold(Lock);
        for (;;) {
            Changed.wait(hold, [this] { return Quit || Job != nullptr; });
            if (Quit)
                return;
            const TAddOccluders job = Job;
            const TMatrix base = Base;
            const unsigned groups = Groups;
            hold.unlock();
            job(plan, base, groups);
            plan.Cover_.SortQueue();
            hold.lock();
            NextStrip = 0;
            StripsDone = 0;
            Marking = true;
            hold.unlock();
            Changed.notify_all();
            MarkStrips(plan);
            hold.lock();
            Changed.wait(hold, [this, &plan] { return StripsDone == plan.Cover_.Strips(); });
            Marking = false;
            plan.Cover_.EndBuild();
            Job = nullptr;
            Changed.notify_all();
        }
    }
};

TFramePlan::TFramePlan() = default;
TFramePlan::~TFramePlan() = default;

void TFramePlan::StartCover(TAddOccluders add, const TMatrix& base, unsigned groups)
{
    AwaitCover();
    if (!Worker_ && !NoWorker_) {
        try {
            Worker_ = std::make_unique<TWorker>(*this);
        } catch (const std::system_error&) {
            NoWorker_ = true;  // no thread to be had: the cover is built here, as outside a frame
        }
    }
    if (!Worker_) {
        add(*this, base, groups);
        BuildCover();
        return;
    }
    {
        const std::lock_guard<std::mutex> hold(Worker_->Lock);
        Worker_->Job = add;
        Worker_->Base = base;
        Worker_->Groups = groups;
    }
    CoverPending_ = true;
    Worker_->Changed.notify_all();
}

void TFramePlan::AwaitCover()
{
    if (!CoverPending_)
        return;
    std::unique_lock<std::mutex> hold(Worker_->Lock);
    Worker_->Changed.wait(hold, [this] { return Worker_->Job == nullptr || Worker_->Marking; });
    if (Worker_->Job != nullptr) {
        hold.unlock();
        Worker_->MarkStrips(*this);
        hold.lock();
        Worker_->Changed.wait(hold, [this] { return Worker_->Job == nullptr; });
    }
    CoverPending_ = false;
}

TFramePlan& FramePlan()
{
    thread_local TFramePlan plan;
    return plan;
}

void TFramePlan::Begin()
{
    AwaitCover();
    glGetDoublev(GL_PROJECTION_MATRIX, Projection_.M);
    glGetDoublev(GL_MODELVIEW_MATRIX, Stack_[0].M);
    Top_ = 0;
    GLint list = 0, mode = 0, depthBits = 0, viewport[4] = {}, depthFunc = 0;
    GLboolean depthWrites = GL_FALSE;
    GLdouble range[2] = {};
    glGetIntegerv(GL_LIST_INDEX, &list);
    glGetIntegerv(GL_RENDER_MODE, &mode);
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetDoublev(GL_DEPTH_RANGE, range);
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    DepthDecides_ = glIsEnabled(GL_DEPTH_TEST) == GL_TRUE && (depthFunc == GL_LESS || depthFunc == GL_LEQUAL) &&
                    depthWrites == GL_TRUE && glIsEnabled(GL_BLEND) == GL_FALSE;
    Compiling_ = list != 0;
    Rendering_ = mode == GL_RENDER;
    DepthBits_ = depthBits;
    Smoothing_ = glIsEnabled(GL_POLYGON_SMOOTH) == GL_TRUE;
    DefaultRange_ = range[0] == 0 && range[1] == 1 && viewport[0] == 0 && viewport[1] == 0;
    ViewportW_ = viewport[2];
    ViewportH_ = viewport[3];
    Begun_ = true;
    Broken_ = false;
    Occluding_ = MayLeaveOutUnseen();
    Cover_.Reset(Occluding_ ? ViewportW_ : 0, Occluding_ ? ViewportH_ : 0);
}

void TFramePlan::End()
{
    AwaitCover();
    Begun_ = false;
    Occluding_ = false;
}

bool TFramePlan::MayLeaveOutUnseen() const
{
    return Live() && TileSkipping.On && Rendering_ && !Compiling_ && !Smoothing_ && DefaultRange_ && DepthDecides_ &&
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
    if (!Occluding_ || g.Rows <= 0 || g.PerRow <= 0 || !FaceAxesOf(g.Face, ax) || !ExactGrid(g))
        return;
    TClipVolume volume;
    volume.LoadMatrix(clip.M);
    auto outside = [&](int i0, int i1, int j0, int j1) {
        const TPoint3 a = GridPoint(g, ax, i0, j0), b = GridPoint(g, ax, i1, j1);
        return volume.Box({std::min(a.X, b.X), std::min(a.Y, b.Y), std::min(a.Z, b.Z)},
                          {std::max(a.X, b.X), std::max(a.Y, b.Y), std::max(a.Z, b.Z)}) == TClipClass::Outside;
    };
    if (outside(0, g.Rows, 0, g.PerRow))
        return;
    const int w = ViewportW_, h = ViewportH_;
    // A block of the grid (rows i0..i1, tiles j0..j1) may occlude when its
    // corners lie clearly inside the view volume (which is convex, so then
    // every tile of it does) and its corner tiles are not too small to fold
    // (a tile's size on screen changes monotonically across a face).
    auto usable = [&](int i0, int i1, int j0, int j1) {
        const int ci[4] = {i0, i1, i1, i0}, cj[4] = {j0, j0, j1, j1};
        for (int k = 0; k < 4; ++k) {
            if (!volume.ClearlyInside(GridPoint(g, ax, ci[k], cj[k]), kClearlyInside))
                return false;
        }
        return TileAltitude(clip, g, ax, i0, j0, w, h) >= kLeastOccluderTile &&
               TileAltitude(clip, g, ax, i1 - 1, j0, w, h) >= kLeastOccluderTile &&
               TileAltitude(clip, g, ax, i0, j1 - 1, w, h) >= kLeastOccluderTile &&
               TileAltitude(clip, g, ax, i1 - 1, j1 - 1, w, h) >= kLeastOccluderTile;
    };
    auto add = [&](int i0, int i1, int j0, int j1, const bool(&erode)[4]) {
        TWinPoint win[4];
        const int ci[4] = {i0, i1, i1, i0}, cj[4] = {j0, j0, j1, j1};
        for (int k = 0; k < 4; ++k)
            if (!ToWindow(clip, GridPoint(g, ax, ci[k], cj[k]), w, h, win[k]))
                return;
        Cover_.AddOccluder(win, erode);
    };
    if (usable(0, g.Rows, 0, g.PerRow)) {
        add(0, g.Rows, 0, g.PerRow, {true, true, true, true});
        return;
    }
    // Otherwise tile by tile. A tile is usable when its corners lie clearly
    // inside the view volume and it is not so small that snapping could
    // fold it. Usable tiles of one face share their corners bit for bit, so
    // no crack can open between two of them: they go as rectangles of
    // usable tiles, eroded only on the sides that usable tiles do not
    // continue.
    const int R = g.Rows, C = g.PerRow, P = C + 1;
    const size_t points = static_cast<size_t>(R + 1) * static_cast<size_t>(P);
    if (points > kMaxOccluderPoints)
        return;
    if (Points_.size() < points) {
        Points_.resize(points);
        TileState_.resize(points);
    }
    for (int i = 0; i <= R; ++i)
        for (int j = 0; j <= C; ++j) {
            const TPoint3 p = GridPoint(g, ax, i, j);
            TPointState& st = Points_[static_cast<size_t>(i) * P + j];
            st.Inside = volume.ClearlyInside(p, kClearlyInside);
            st.InRange = WithinDepthRange(clip, p);
            st.Projected = ToWindow(clip, p, w, h, st.Win);
        }
    auto pt = [&](int i, int j) -> const TPointState& { return Points_[static_cast<size_t>(i) * P + j]; };
    auto bigEnough = [&](int i, int j) {
        return pt(i, j).Projected && pt(i + 1, j).Projected && pt(i, j + 1).Projected &&
               Altitude(pt(i, j).Win, pt(i + 1, j).Win, pt(i, j + 1).Win) >= kLeastOccluderTile;
    };
    // Most tiles that GL clips lie wholly beside the window, where they
    // have nothing to cover: only those holding a sample of it are queued.
    auto addAlone = [&](int i, int j) {
        const TPointState* corner[4] = {&pt(i, j), &pt(i + 1, j), &pt(i + 1, j + 1), &pt(i, j + 1)};
        TWinPoint win[4];
        double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
        for (int k = 0; k < 4; ++k) {
            if (!corner[k]->Projected)
                return;
            win[k] = corner[k]->Win;
            x0 = std::min(x0, win[k].X), x1 = std::max(x1, win[k].X);
            y0 = std::min(y0, win[k].Y), y1 = std::max(y1, win[k].Y);
        }
        if (Cover_.NoSample(x0, y0, x1, y1))
            return;
        // Its two triangles are clipped one by one, so where their shared
        // diagonal crosses a side of the view each works out its own point
        // there, and a crack may open along the diagonal as well. A tile
        // that GL clips is drawn split along kClippedDiagonal, here from
        // corner 1 (a row step from the low corner) to corner 3 (a tile
        // step from it): when that may cross a side (its ends not both
        // clearly inside), the tile goes as its two triangles, each eroded
        // all round.
        const int a = kClippedDiagonal[0], b = kClippedDiagonal[1];
        if (corner[a]->Inside && corner[b]->Inside) {
            Cover_.AddOccluder(win, {true, true, true, true});
            return;
        }
        Cover_.AddOccluder({win[a], win[(a + 1) % 4], win[b], win[b]}, {true, true, true, true});
        Cover_.AddOccluder({win[b], win[(b + 1) % 4], win[a], win[a]}, {true, true, true, true});
    };
    // What each tile of the grid is to the cover: not an occluder, an
    // occluder, or an occluder already taken into a rectangle.
    enum : uint8_t { kNotUsable, kUsable, kTaken };
    uint8_t* state = TileState_.data();
    for (int i = 0; i < R; ++i)
        for (int j = 0; j < C; ++j) {
            const bool in = pt(i, j).Inside && pt(i + 1, j).Inside && pt(i + 1, j + 1).Inside && pt(i, j + 1).Inside;
            state[i * C + j] = in && bigEnough(i, j) ? kUsable : kNotUsable;
        }
    auto usableAt = [&](int i, int j) { return i >= 0 && j >= 0 && i < R && j < C && state[i * C + j] != kNotUsable; };
    for (int i = 0; i < R; ++i)
        for (int j = 0; j < C; ++j) {
            if (state[i * C + j] == kNotUsable) {
                // A tile that GL clips only at the sides of the view still
                // covers the samples of the view inside it, less a crack
                // band along its sides (its new corners on the sides are
                // worked out anew) and along its split diagonal where that
                // is clipped: alone and eroded all round, it may occlude
                // (addAlone).
                const bool inRange =
                    pt(i, j).InRange && pt(i + 1, j).InRange && pt(i + 1, j + 1).InRange && pt(i, j + 1).InRange;
                if (inRange && bigEnough(i, j))
                    addAlone(i, j);
                continue;
            }
            if (state[i * C + j] == kTaken)
                continue;
            int j1 = j + 1;
            while (j1 < C && state[i * C + j1] == kUsable)
                ++j1;
            int i1 = i + 1;
            for (bool whole = true; whole && i1 < R; i1 += whole ? 1 : 0)
                for (int k = j; k < j1 && whole; ++k)
                    whole = state[i1 * C + k] == kUsable;
            bool erode[4] = {false, false, false, false};  // sides j = j, i = i1, j = j1, i = i
            for (int a = i; a < i1; ++a) {
                erode[0] = erode[0] || !usableAt(a, j - 1);
                erode[2] = erode[2] || !usableAt(a, j1);
                for (int k = j; k < j1; ++k)
                    state[a * C + k] = kTaken;
            }
            for (int k = j; k < j1; ++k) {
                erode[1] = erode[1] || !usableAt(i1, k);
                erode[3] = erode[3] || !usableAt(i - 1, k);
            }
            add(i, i1, j, j1, erode);
        }
}

void TFramePlan::BuildCover()
{
    Cover_.Build(kCoverErosion, kSnapAxis);
}

void TFramePlan::MarkCoverStrip(int strip)
{
    Cover_.MarkStrip(strip, kCoverErosion, kSnapAxis);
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
    if (n != 4 || CoverPending_ || Cover_.Empty())
        return TSeen::Maybe;
    const TWinPoint quad[4] = {w[0], w[1], w[2], w[3]};
    // The nearest corner is no nearer than the bound below: a candidate whose
    // centre is not covered even by that is seen, whatever its plane.
    if (!Cover_.MayHide(quad, z))
        return TSeen::Maybe;
    double zx, zy, z0, off;
    if (!DepthPlane(quad, zx, zy, z0, off) || LeastAltitude(quad) < kLeastCandidateAltitude)
        return TSeen::Maybe;
    const double nearest = z - (std::fabs(zx) + std::fabs(zy)) * kSnapAxis - off;
    if (Cover_.HiddenQuad(quad, kSnapAxis * M_SQRT2, nearest, kCoverDepthGap))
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

TMatrix CurrentClip()
{
    const TFramePlan& plan = FramePlan();
    if (plan.Live())
        return plan.Clip();
    TMatrix projection, modelView;
    glGetDoublev(GL_PROJECTION_MATRIX, projection.M);
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView.M);
    return projection * modelView;
}
