// SPDX-License-Identifier: MIT
// The normal GL used at each vertex, read back through lighting: a test can
// check which way tiles face without access to the calls that drew them.
//
// draw() runs six times under the same box projection as CaptureFeedback,
// with one white directional light along +X, -X, +Y, -Y, +Z and -Z in turn
// and a white, diffuse-only material, so that each lit colour is
// max(0, N.L): the two passes of an axis give that component of N. Lighting
// is on only for these captures and the light and material settings it
// needs are left changed; colour material must be off.
#pragma once

#include <functional>
#include <vector>

#include "tests/support/Feedback.h"

// Per polygon (in feedback order), the eye-space normal of each vertex.
std::vector<std::vector<Vec3>> CaptureNormals(const Box& box, int viewportW, int viewportH,
                                              const std::function<void()>& draw);
