// SPDX-License-Identifier: MIT
// Which tiles can produce a pixel, and which ones the GL implementation will
// have to clip: the clip volume of the current projection and model-view
// matrices, as six linear plane functions of a point in the model-view's
// coordinates, evaluated in double precision.
//
// A point p is inside the clip volume when every plane function is >= 0
// (-w <= x, y, z <= w in clip coordinates). A point is "clearly" inside or
// outside a plane when its value is beyond a margin far larger than the
// single-precision rounding GL itself applies; a box or quad is reported
// outside only when all of its points lie clearly outside the same plane,
// so anything on or near a boundary counts as visible.
#pragma once

#include <cstdint>

struct TPoint3 {
    double X, Y, Z;
};

// Where a box or a quad lies. Inside: every point clearly inside every
// plane. Outside: every point clearly outside one plane (nothing of it can
// reach the screen). Crossing: neither, but some point is clearly outside a
// plane, so GL clips it. Marginal: neither, and no point clearly outside any
// plane (some point sits on a plane within the margin).
enum class TClipClass { Inside, Outside, Crossing, Marginal };

class TClipVolume {
public:
    // The planes of one combined (projection x model-view) matrix,
    // column-major as GL stores it (FramePlan.h keeps the frame's).
    void LoadMatrix(const double m[16]);

    // Inside or Outside for an axis-aligned box when it is wholly so,
    // otherwise Crossing (the box is not classified further).
    TClipClass Box(const TPoint3& lo, const TPoint3& hi) const;
    TClipClass Quad(const TPoint3 (&corner)[4]) const;
    // True when every corner lies inside all six planes by more than
    // `relativeMargin` of the largest size, over the corners, of the terms
    // that make up a plane's value. The plane's value is linear and the
    // size of its terms convex, so every point of the quad then lies inside
    // by that much of its own size.
    bool ClearlyInside(const TPoint3 (&corner)[4], double relativeMargin) const;
    // The same for a single point.
    bool ClearlyInside(const TPoint3& point, double relativeMargin) const;

private:
    struct TPlane {
        double A[3];
        double B;
    };
    TPlane Planes_[6] = {};
};

// The record of tile skipping, written only by the thread that draws (the
// window thread) while a frame is drawn, and by tests and the benchmark
// between frames. The one switch covers both kinds of leaving out: tiles
// outside the view, and tiles that cannot reach a pixel (FramePlan.h).
struct TTileSkipping {
    bool On;                     // off: every tile drawn as written (--literal, tests, the frame benchmark)
    int64_t SkippedTiles;        // tiles outside the view left out since the last reset
    int64_t HiddenTiles;         // tiles in the view that cannot reach a pixel, left out since the last reset
    int64_t OccludedTiles;       // of those, the tiles covered by something nearer (FramePlan.h)
    int64_t SkippedObjects = 0;  // GLU objects and cubes that cannot show, left out
};
extern TTileSkipping TileSkipping;

// A look at every tile and GLU object a frame draws, one at a time in the
// frame's order, for measuring its lower bound (offscreen/headless/
// LowerBound.h). Null in the program. Take(i, object) is asked before thing
// i of the frame (counted from Next, which the caller resets; object for a
// GLU object or cube) and false leaves it out; when Alone, the thing is
// drawn in a draw of its own and Done(i) follows it. Things the frame's
// rule leaves out are not asked about but still counted, so that i is the
// thing's place in the literal frame.
struct TTileProbe {
    virtual ~TTileProbe() = default;
    virtual bool Take(int64_t index, bool object) = 0;
    virtual void Done(int64_t) {}
    bool Alone = false;
    int64_t Next = 0;
};
extern thread_local TTileProbe* TileProbe;
