// SPDX-License-Identifier: MIT
// Coloured GL_FEEDBACK capture: see ColourFeedback.h.
#include "tests/support/ColourFeedback.h"

#include <algorithm>

// Runs CaptureFeedback with colours on and moves the vertices and colours of the polygons out of
// its result, in drawing order; ExtentOfPolygons then measures a run of them by index.
std::vector<ColouredPolygon> CaptureColouredFeedback(const Box& box, int viewportW, int viewportH,
                                                     const std::function<void()>& draw)
{
    std::vector<ColouredPolygon> out;
    for (FeedbackPrimitive& p : CaptureFeedback(box, viewportW, viewportH, draw, true))
        if (p.kind == FeedbackPrimitive::Polygon)
            out.push_back({std::move(p.vertices), std::move(p.colours)});
    return out;
}

Extent ExtentOfPolygons(const std::vector<ColouredPolygon>& polys, size_t first, size_t count)
{
    Extent e;
    // Compares count with what is left after first, because first + SIZE_MAX would wrap around. A
    // first past the end gives an empty range.
    const size_t end = count > polys.size() - std::min(first, polys.size()) ? polys.size() : first + count;
    for (size_t i = first; i < end; ++i)
        for (const Vec3& v : polys[i].vertices)
            e.add(v);
    return e;
}
