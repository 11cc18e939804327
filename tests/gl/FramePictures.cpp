// SPDX-License-Identifier: MIT
// Frames read back bit for bit; see FramePictures.h.
#include "tests/gl/FramePictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "scene/Frame.h"
#include "scene/TileVisibility.h"

// Row 0 of both arrays is the bottom row of the window, as glReadPixels delivers it.
TPicture ReadPicture(int width, int height)
{
    TPicture p{width, height, std::vector<unsigned char>(size_t(width) * height * 4),
               std::vector<GLuint>(size_t(width) * height)};
    // Rows are packed without padding, so pixel i has its colour at i * 4 and its depth at i. The
    // setting stays in the context afterwards.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, p.Colour.data());
    glReadPixels(0, 0, width, height, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, p.Depth.data());
    return p;
}

TPictureDifference ComparePictures(const TPicture& a, const TPicture& b)
{
    TPictureDifference d;
    // FirstX stays -1 here, which keeps Describe from indexing either picture. For 4x2 against
    // 3x3, Pixels is max(8, 9) = 9.
    if (a.Width != b.Width || a.Height != b.Height) {
        d.Pixels = std::max(a.Width * a.Height, b.Width * b.Height);
        return d;
    }
    for (size_t i = 0; i < a.Depth.size(); ++i) {
        if (a.Depth[i] == b.Depth[i] && std::equal(&a.Colour[i * 4], &a.Colour[i * 4 + 4], &b.Colour[i * 4]))
            continue;
        // The count is still 0 only at the first difference. At width 480, i = 965 gives (5, 2).
        if (d.Pixels++ == 0) {
            d.FirstX = static_cast<int>(i % size_t(a.Width));
            d.FirstY = static_cast<int>(i / size_t(a.Width));
        }
    }
    return d;
}

std::string Describe(const TPicture& a, const TPicture& b, const TPictureDifference& d)
{
    std::ostringstream s;
    s << d.Pixels << " pixels differ";
    if (d.FirstX >= 0) {
        const size_t i = size_t(d.FirstY) * size_t(a.Width) + size_t(d.FirstX);
        s << "; the first at (" << d.FirstX << ", " << d.FirstY << "): colour " << int(a.Colour[i * 4]) << ","
          << int(a.Colour[i * 4 + 1]) << "," << int(a.Colour[i * 4 + 2]) << " depth " << a.Depth[i] << " against "
          << int(b.Colour[i * 4]) << "," << int(b.Colour[i * 4 + 1]) << "," << int(b.Colour[i * 4 + 2]) << " depth "
          << b.Depth[i];
    }
    return s.str();
}

TLeftOut WithSkipping(bool on, const std::function<void()>& draw)
{
    // The counters are global and start from zero here, so they cover this draw() alone.
    TileSkipping = {on, 0, 0, 0};
    draw();
    // Copied before the next assignment clears the counters.
    const TLeftOut out{TileSkipping.SkippedTiles, TileSkipping.HiddenTiles, TileSkipping.OccludedTiles};
    TileSkipping = {true, 0, 0, 0};
    return out;
}

// Leaves both matrices at identity, under which z = 10 with w = 1 lies beyond the clip range of -1
// to 1.
void FillImmediateBuffer(int points)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glBegin(GL_POINTS);
    for (int i = 0; i < points; ++i)
        glVertex3f(0, 0, 10);
    glEnd();
}

TPicture RenderPicture(int width, int height, const TCamera& cam, bool skipping, int precedingPoints, TLeftOut* leftOut)
{
    FillImmediateBuffer(precedingPoints);
    // A failed expectation marks the test but does not stop it, so the pixels are still read.
    const TLeftOut out =
        WithSkipping(skipping, [&] { EXPECT_EQ(RenderFrame(width, height, cam), TFrameOutcome::Drawn); });
    if (leftOut)
        *leftOut = out;
    glFinish();
    return ReadPicture(width, height);
}
