// SPDX-License-Identifier: MIT
// GL_FEEDBACK capture helpers: see Feedback.h.
#include "tests/support/Feedback.h"

#include <GL/gl.h>

#include <algorithm>

// Runs a draw callback in GL feedback mode and decodes the resulting floats into primitives in box
// coordinates. The list from CaptureFeedback can go to CountKind or to ExtentOf, which widens an
// Extent vertex by vertex through add. The last two helpers read the model-view state directly,
// and like the capture they need a current GL context.
void Extent::add(const Vec3& v)
{
    xmin = std::min(xmin, v.x);
    xmax = std::max(xmax, v.x);
    ymin = std::min(ymin, v.y);
    ymax = std::max(ymax, v.y);
    zmin = std::min(zmin, v.z);
    zmax = std::max(zmax, v.z);
}

// draw may run several times, so it must produce the same geometry on each call. The viewport and
// both matrices are left changed on return.
std::vector<FeedbackPrimitive> CaptureFeedback(const Box& box, int viewportW, int viewportH,
                                               const std::function<void()>& draw, bool withColour)
{
    std::vector<GLfloat> buffer(1 << 16);
    GLint used = -1;
    while (true) {
        glViewport(0, 0, viewportW, viewportH);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // Eye looks down -Z, so depth 0 is the box's zmax and depth 1 its zmin.
        glOrtho(box.xmin, box.xmax, box.ymin, box.ymax, -box.zmax, -box.zmin);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // GL requires the buffer to be set before feedback mode is entered.
        glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), withColour ? GL_3D_COLOR : GL_3D, buffer.data());
        glRenderMode(GL_FEEDBACK);
        draw();
        // Leaving feedback mode returns the number of floats written, or a negative value if the
        // buffer overflowed.
        used = glRenderMode(GL_RENDER);
        if (used >= 0)
            break;
        buffer.resize(buffer.size() * 4);  // overflowed: run again with room to spare
    }

    const int vertexFloats = withColour ? 7 : 3;  // x, y, z and, coloured, r, g, b, a
    // Undoes the viewport and projection. With z from -1 to 3, depth 0.25 gives 3 - 0.25 * 4 = 2.
    auto toScene = [&](const GLfloat* v) {
        return Vec3{box.xmin + v[0] / viewportW * (box.xmax - box.xmin),
                    box.ymin + v[1] / viewportH * (box.ymax - box.ymin), box.zmax - v[2] * (box.zmax - box.zmin)};
    };
    std::vector<FeedbackPrimitive> out;
    // Records differ in length, so the body advances i itself; a coloured triangle takes 2 + 3 * 7
    // = 23 floats.
    for (GLint i = 0; i < used;) {
        const auto token = static_cast<GLint>(buffer[i++]);
        FeedbackPrimitive prim{FeedbackPrimitive::Point, {}, {}};
        int count = 0;
        switch (token) {
        case GL_POLYGON_TOKEN:
            prim.kind = FeedbackPrimitive::Polygon;
            count = static_cast<int>(buffer[i++]);
            break;
        case GL_LINE_TOKEN:
        case GL_LINE_RESET_TOKEN:
            prim.kind = FeedbackPrimitive::Line;
            count = 2;
            break;
        // Bitmap and pixel records carry one vertex, which must be consumed to reach the next
        // token.
        case GL_POINT_TOKEN:
        case GL_BITMAP_TOKEN:
        case GL_DRAW_PIXEL_TOKEN:
        case GL_COPY_PIXEL_TOKEN:
            count = 1;
            break;
        // Skip the single value that follows this token.
        case GL_PASS_THROUGH_TOKEN:
            ++i;
            continue;
        default:
            return out;  // unknown token: stop rather than misread the rest
        }
        for (int k = 0; k < count; ++k, i += vertexFloats) {
            prim.vertices.push_back(toScene(&buffer[i]));
            if (withColour)
                prim.colours.push_back({buffer[i + 3], buffer[i + 4], buffer[i + 5], buffer[i + 6]});
        }
        // kind starts as Point, so the token tells real points from bitmap and pixel records,
        // which are dropped.
        if (token == GL_POINT_TOKEN || prim.kind != FeedbackPrimitive::Point)
            out.push_back(std::move(prim));
    }
    return out;
}

// An empty list returns the Extent as default-constructed.
Extent ExtentOf(const std::vector<FeedbackPrimitive>& prims)
{
    Extent e;
    for (const auto& p : prims)
        for (const auto& v : p.vertices)
            e.add(v);
    return e;
}

size_t CountKind(const std::vector<FeedbackPrimitive>& prims, FeedbackPrimitive::Kind kind)
{
    return static_cast<size_t>(
        std::count_if(prims.begin(), prims.end(), [kind](const FeedbackPrimitive& p) { return p.kind == kind; }));
}

int ModelViewDepth()
{
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    return depth;
}

std::vector<float> ModelViewMatrix()
{
    std::vector<float> m(16);
    glGetFloatv(GL_MODELVIEW_MATRIX, m.data());
    return m;
}
