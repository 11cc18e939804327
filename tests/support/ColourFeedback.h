// SPDX-License-Identifier: MIT
// Geometry capture through GL_FEEDBACK with the colour of every vertex
// (GL_3D_COLOR, RGBA mode), for tests that tell elements apart by colour or
// read back the result of lighting.
//
// Same projection as CaptureFeedback: the box maps onto the viewport and the
// model-view matrix is the identity when draw() starts, so vertices come back
// in the coordinates they were drawn in. Only polygons are returned; lines and
// points are skipped. Colours are what GL computed per vertex: the current
// colour with lighting off, the lit colour with lighting on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "tests/support/Feedback.h"

struct ColouredPolygon {
    std::vector<Vec3> vertices;  // in box coordinates
    std::vector<Rgba> colours;   // one per vertex
};

std::vector<ColouredPolygon> CaptureColouredFeedback(const Box& box, int viewportW, int viewportH,
                                                     const std::function<void()>& draw);

// Extent of polygons [first, first + count) of a capture.
Extent ExtentOfPolygons(const std::vector<ColouredPolygon>& polys, size_t first = 0, size_t count = SIZE_MAX);
