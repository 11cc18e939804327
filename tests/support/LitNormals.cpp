// SPDX-License-Identifier: MIT
// Normals read back through lighting: see LitNormals.h.
#include "tests/support/LitNormals.h"

#include <GL/gl.h>

#include <algorithm>

#include "tests/support/ColourFeedback.h"

namespace {

// Lights one run of draw() from a single direction, so that the red of a vertex holds only the
// diffuse term. CaptureNormals runs it for both directions of each axis and matches the results by
// index, so draw() must emit the same polygons and vertices in the same order every time.
std::vector<ColouredPolygon> CaptureLitAlong(const Box& box, int w, int h, const float (&dir)[4],
                                             const std::function<void()>& draw)
{
    return CaptureColouredFeedback(box, w, h, [&] {
        const float zero[4] = {0, 0, 0, 1}, one[4] = {1, 1, 1, 1};
        // An ambient share would push bright vertices into GL's clamp at 1: 0.2 + 0.9 would read
        // as 1.
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, zero);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, zero);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, one);
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, zero);
        glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, zero);
        glLightfv(GL_LIGHT0, GL_AMBIENT, zero);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, one);
        glLightfv(GL_LIGHT0, GL_SPECULAR, zero);
        glLightfv(GL_LIGHT0, GL_POSITION, dir);  // under the identity: an eye-space direction
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        draw();
        glDisable(GL_LIGHTING);
    });
}

}  // namespace

std::vector<std::vector<Vec3>> CaptureNormals(const Box& box, int viewportW, int viewportH,
                                              const std::function<void()>& draw)
{
    std::vector<ColouredPolygon> lit[6];
    for (int axis = 0; axis < 3; ++axis)
        for (int sign = 0; sign < 2; ++sign) {
            float dir[4] = {0, 0, 0, 0};
            dir[axis] = sign == 0 ? 1.0f : -1.0f;
            lit[axis * 2 + sign] = CaptureLitAlong(box, viewportW, viewportH, dir, draw);
        }
    // The shortest pass sets the count, so that p stays in range in all six.
    size_t polygons = lit[0].size();
    for (const auto& pass : lit)
        polygons = std::min(polygons, pass.size());
    std::vector<std::vector<Vec3>> out(polygons);
    for (size_t p = 0; p < out.size(); ++p)
        for (size_t k = 0; k < lit[0][p].colours.size(); ++k) {
            double n[3];
            // At most one pass of an axis is lit, so the difference restores the sign: a y of -0.6
            // reads 0 along +Y and 0.6 along -Y, giving -0.6.
            for (size_t axis = 0; axis < 3; ++axis)
                n[axis] = lit[axis * 2][p].colours[k].r - lit[axis * 2 + 1][p].colours[k].r;
            out[p].push_back({n[0], n[1], n[2]});
        }
    return out;
}
