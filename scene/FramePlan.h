// SPDX-License-Identifier: MIT
// The frame's plan: its own record of the transforms it sets, what it read
// of GL once at its start, and the one rule by which it leaves things out.
//
// THE RULE. A tile, a run of tiles or a GLU object is left out only when it
// cannot produce any pixel of the final picture, because
//  (a) its conservative footprint holds no sample position: the box of its
//      projected corners, widened by kSnapAxis pixels on each side, contains
//      no pixel centre of the viewport (a snapped triangle covers only
//      samples inside it);
//  (b) it lies outside the view volume: all its corners clearly outside one
//      clip plane (TileVisibility.h); or
//  (c) at every sample position of its footprint (its projected quad grown
//      by the snapping's reach) something that the literal frame draws is
//      certainly nearer: the cover buffer (CoverBuffer.h), built at the
//      start of the frame from the faces of the groups that are shown,
//      marks the sample nearer than the candidate's nearest corner less its
//      plane's change over the snapping's reach, by more than kCoverDepthGap.
//      A GLU object goes by (a) and (b) only: its triangles' planes are not
//      known here.
// Why the picture stays the same, colour and depth, to the bit: with the
// depth test GL_LESS and no blending, a sample shows the first fragment of
// least depth that the literal frame draws there. A fragment that is
// strictly farther than some other fragment of the literal frame at the same
// sample is never that one, and the one that is has no strictly nearer
// fragment, so it is never left out itself. So what is left out may itself
// have been an occluder. Each thing drawn is drawn with the very vertices,
// normal, colour and order it has in the literal frame (a skipped GLU object
// leaves the current normal as it would have left it).
//
// Why (c) is certain. An occluder is a rectangle of tiles of one face drawn
// in the literal frame whose neighbours share their corners bit for bit
// (the tiling primitive's exact sums, ExactGrid), each tile clearly inside
// the clip volume (so none is clipped, and together they form a mesh
// without cracks) and at least kLeastOccluderTile pixels across (snapping
// cannot fold one over). Such a mesh covers every sample farther than the
// snapping's reach from its outline, so a rectangle's sides are eroded by
// kCoverErosion, except a side that usable tiles of the same face continue:
// no crack can open there. A tile that GL clips only at the sides of the
// view (between the near and far planes) occludes alone, eroded all round,
// and along the diagonal it is drawn split by when that may cross a side:
// GL clips its two triangles one by one, so their new corners on the view's
// sides are worked out anew and may part from each other's as from its
// neighbours'. Faces drawn under different matrices meet at seams where
// cracks may open, so every rectangle's sides on a face's outline are
// eroded. A vertex moved by at most kSnapAxis per axis moves the depth a
// triangle gives at a covered sample by at most its plane's change over
// that distance (the sample's barycentric weights are not negative), so
// the occluder's greatest depth over the samples widened by kSnapAxis bounds
// it. A candidate's fragment at a sample its snapped triangle covers is its
// plane's depth within the snapping's reach of it, so never nearer than its
// nearest corner less the plane's change over that reach; a sliver (thinner
// than kLeastCandidateAltitude) has a plane too ill-conditioned for that and
// is never judged covered. The gap covers single-precision transform
// rounding and the depth buffer's own (256 steps of 24 bits).
//
// The premises, and where each is made sure of (Begin, MayLeaveOutUnseen):
//  1. The depth buffer has at least 24 bits: GL_DEPTH_BITS.
//  2. Polygon smoothing is off (partly covered pixels would blend):
//     GL_POLYGON_SMOOTH.
//  3. The rasterizer snaps to at least 4 sub-pixel bits (every conforming
//     implementation does): kSnapAxis is one sixteenth of a pixel plus the
//     transform's rounding.
//  4. Fragments are made and kept only where they should: render mode
//     GL_RENDER (feedback and selection records would lack what is left
//     out), no display list being compiled (the record says nothing about
//     the list's replays), the default depth range.
//  5. The matrices are those of the drawing: every matrix call of the scene
//     goes through PushM, PopM, TranslateM and RotateM, which keep the record;
//     the record holds the exact transforms in double precision, and every
//     margin above is far wider than GL's single-precision rounding of them.
//  6. The switch is on: TileSkipping.On (off with --literal, which draws
//     every tile).
//  7. The depth test decides what shows: GL_DEPTH_TEST on with GL_LESS or
//     GL_LEQUAL (either way a strictly farther fragment never shows),
//     GL_DEPTH_WRITEMASK on, GL_BLEND off.
// (b) alone also holds in feedback and selection modes (nothing outside the
// view is recorded there either), as it always has.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "scene/CoverBuffer.h"
#include "scene/FaceGrid.h"
#include "scene/TileVisibility.h"

// A 4 x 4 matrix, column-major as GL stores it, in double precision.
struct TMatrix {
    double M[16];
    static TMatrix Identity();
    // This matrix times a translation or rotation, as glTranslate and
    // glRotate multiply the current matrix.
    void Translate(double x, double y, double z);
    void Rotate(double degrees, double x, double y, double z);
    TMatrix operator*(const TMatrix& b) const;
};

inline constexpr int kDepthBitsNeeded = 24;
inline constexpr double kSnapAxis = 1.0 / 16 + 1.0 / 64;
inline constexpr double kCoverErosion = 0.25;
inline constexpr double kLeastOccluderTile = 1.0;
inline constexpr double kCoverDepthGap = 1.0 / 65536;
// A candidate thinner than this on screen is never judged covered.
inline constexpr double kLeastCandidateAltitude = 0.05;

// What a candidate is found to be.
enum class TSeen { Maybe, NoSample, Covered };

class TFramePlan {
public:
    // Starts the record from the current GL matrices and reads the state the
    // rule needs, once; the frame calls it before its groups.
    void Begin();
    void End();
    // In a frame, with the record intact.
    bool Live() const { return Begun_ && !Broken_; }

    // The record's side of the matrix calls (PushM and friends call them).
    void Push();
    void Pop();
    void Translate(double x, double y, double z);
    void Rotate(double degrees, double x, double y, double z);

    // The projection times the current model-view matrix.
    TMatrix Clip() const;
    bool Compiling() const { return Compiling_; }
    bool Rendering() const { return Rendering_; }
    int ViewportWidth() const { return ViewportW_; }
    int ViewportHeight() const { return ViewportH_; }
    int DepthBits() const { return DepthBits_; }
    bool Smoothing() const { return Smoothing_; }
    // Rules (a) and (c) may be applied now (premises 1 to 7).
    bool MayLeaveOutUnseen() const;

    // Takes the face as an occluder, drawn under `clip` in this frame.
    void AddFaceOccluder(const TMatrix& clip, const TFaceGrid& g);
    // Builds the cover buffer from the occluders; call once, before drawing.
    void BuildCover();

    // Both of the above on the plan's own worker thread: `add` feeds this
    // plan the occluders of the groups named by `groups` (its own flags)
    // under the clip matrix `base`, and the cover is built from them, while
    // this thread goes on with what needs no occluders. Until AwaitCover
    // returns, the plan judges as though nothing were covered, and nothing
    // on this thread may add occluders. `add` may only read tables and call
    // AddFaceOccluder: it runs beside the drawing. Where no thread can be
    // started, StartCover does it all itself before it returns. Once a
    // frame; End awaits a cover not yet awaited. AwaitCover marks strips of
    // the cover beside the worker while any is left, then waits for the
    // worker's last.
    using TAddOccluders = void (*)(TFramePlan& plan, const TMatrix& base, unsigned groups);
    void StartCover(TAddOccluders add, const TMatrix& base, unsigned groups);
    void AwaitCover();

    TFramePlan();
    ~TFramePlan();
    TFramePlan(const TFramePlan&) = delete;
    TFramePlan& operator=(const TFramePlan&) = delete;

    // A planar quad under `clip` (tile, row of tiles or whole grid).
    TSeen Quad(const TMatrix& clip, const TPoint3 (&corner)[4]) const;
    // A box in the current model-view coordinates, under the current matrix.
    TSeen Box(const double (&lo)[3], const double (&hi)[3]) const;

private:
    TSeen Footprint(const TMatrix& clip, const TPoint3* corner, int n) const;

    bool Begun_ = false, Broken_ = false;
    // What MayLeaveOutUnseen said at Begin: the occluders are taken by it,
    // so that the worker reads nothing the drawing changes.
    bool Occluding_ = false;
    // Between StartCover and AwaitCover (only the drawing thread reads it).
    bool CoverPending_ = false;
    bool Compiling_ = false, Rendering_ = false, Smoothing_ = false, DefaultRange_ = false, DepthDecides_ = false;
    int DepthBits_ = 0, ViewportW_ = 0, ViewportH_ = 0;
    TMatrix Projection_{};
    static constexpr int kDepth = 32;
    TMatrix Stack_[kDepth]{};
    int Top_ = 0;
    TCoverBuffer Cover_;
    // One face's grid points and tiles while it is taken as an occluder.
    struct TPointState {
        bool Inside, InRange, Projected;
        TWinPoint Win;
    };
    std::vector<TPointState> Points_;  // kept from face to face and frame to frame
    std::vector<uint8_t> TileState_;
    // BuildCover for one strip of the cover (TCoverBuffer::MarkStrip).
    void MarkCoverStrip(int strip);
    struct TWorker;
    std::unique_ptr<TWorker> Worker_;  // started by the first StartCover
    bool NoWorker_ = false;            // its thread could not be started
};

// The window thread's plan (each thread that draws has its own).
TFramePlan& FramePlan();

// A group drawn outside a frame (the tests draw one model alone) plans for
// itself: the record starts from the current GL state and the group's own
// faces are the only occluders. Inside a frame it does nothing.
class TGroupPlan {
public:
    template <class AddOccluders> explicit TGroupPlan(AddOccluders add)
    {
        TFramePlan& plan = FramePlan();
        if (plan.Live())
            return;
        Own_ = true;
        plan.Begin();
        if (plan.MayLeaveOutUnseen()) {
            add(plan, plan.Clip());
            plan.BuildCover();
        }
    }
    ~TGroupPlan()
    {
        if (Own_)
            FramePlan().End();
    }
    TGroupPlan(const TGroupPlan&) = delete;
    TGroupPlan& operator=(const TGroupPlan&) = delete;

private:
    bool Own_ = false;
};

// The current projection times model-view matrix: from the record in a
// frame, else read from GL.
TMatrix CurrentClip();
