// SPDX-License-Identifier: MIT
// Geometry capture through GL_FEEDBACK render mode, mapped back to the
// coordinates in which it was drawn.
//
// CaptureBox sets an orthographic projection that maps the given box onto the
// viewport, with an identity model-view matrix, so that every feedback vertex
// can be turned back into scene coordinates. Anything outside the box is
// clipped away by GL, so choose a box that holds what you draw.
#pragma once

#include <functional>
#include <vector>

struct Vec3 {
    double x, y, z;
};

struct Rgba {
    double r, g, b, a;
};

struct FeedbackPrimitive {
    enum Kind { Polygon, Line, Point } kind;
    std::vector<Vec3> vertices;  // in box (scene) coordinates
    std::vector<Rgba> colours;   // one per vertex, only from a coloured capture
};

struct Box {
    double xmin, xmax, ymin, ymax, zmin, zmax;
};

struct Extent {
    double xmin = 1e300, xmax = -1e300, ymin = 1e300, ymax = -1e300, zmin = 1e300, zmax = -1e300;
    void add(const Vec3& v);
};

// Runs draw() in feedback mode under the box projection (the viewport must
// already be the context's full surface) and returns the primitives it made.
// The model-view matrix is loaded with the identity before draw() runs.
// With withColour, each vertex also carries the colour GL computed for it
// (GL_3D_COLOR feedback).
std::vector<FeedbackPrimitive> CaptureFeedback(const Box& box, int viewportW, int viewportH,
                                               const std::function<void()>& draw, bool withColour = false);

Extent ExtentOf(const std::vector<FeedbackPrimitive>& prims);
size_t CountKind(const std::vector<FeedbackPrimitive>& prims, FeedbackPrimitive::Kind kind);

// Depth of the model-view stack and the current model-view matrix.
int ModelViewDepth();
std::vector<float> ModelViewMatrix();
