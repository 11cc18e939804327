// Coloured GL_FEEDBACK capture: see ColourFeedback.h.
#include "tests/support/ColourFeedback.h"

#include <GL/gl.h>

#include <algorithm>

namespace {

// Runs draw() in GL_3D_COLOR feedback mode, growing the buffer until it fits.
std::vector<GLfloat> RunFeedback(const Box& box, int w, int h, const std::function<void()>& draw)
{
    std::vector<GLfloat> buffer(1 << 18);
    while (true) {
        glViewport(0, 0, w, h);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(box.xmin, box.xmax, box.ymin, box.ymax, -box.zmax, -box.zmin);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
        glRenderMode(GL_FEEDBACK);
        draw();
        const GLint used = glRenderMode(GL_RENDER);
        if (used >= 0) {
            buffer.resize(static_cast<size_t>(used));
            return buffer;
        }
        buffer.resize(buffer.size() * 4);
    }
}

}  // namespace

std::vector<ColouredPolygon> CaptureColouredFeedback(const Box& box, int viewportW, int viewportH,
                                                     const std::function<void()>& draw)
{
    const std::vector<GLfloat> buf = RunFeedback(box, viewportW, viewportH, draw);
    constexpr size_t kVertexFloats = 7;  // x, y, z, r, g, b, a
    std::vector<ColouredPolygon> out;
    for (size_t i = 0; i < buf.size();) {
        const auto token = static_cast<GLint>(buf[i++]);
        size_t count = 0;
        if (token == GL_POLYGON_TOKEN)
            count = static_cast<size_t>(buf[i++]);
        else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN)
            count = 2;
        else if (token == GL_POINT_TOKEN || token == GL_BITMAP_TOKEN || token == GL_DRAW_PIXEL_TOKEN ||
                 token == GL_COPY_PIXEL_TOKEN)
            count = 1;
        else if (token == GL_PASS_THROUGH_TOKEN) {
            ++i;
            continue;
        } else
            break;  // unknown token: stop rather than misread the rest
        if (token == GL_POLYGON_TOKEN) {
            ColouredPolygon p;
            for (size_t k = 0; k < count; ++k) {
                const GLfloat* v = &buf[i + k * kVertexFloats];
                p.vertices.push_back({box.xmin + v[0] / viewportW * (box.xmax - box.xmin),
                                      box.ymin + v[1] / viewportH * (box.ymax - box.ymin),
                                      box.zmax - v[2] * (box.zmax - box.zmin)});
                p.colours.push_back({v[3], v[4], v[5], v[6]});
            }
            out.push_back(std::move(p));
        }
        i += count * kVertexFloats;
    }
    return out;
}

Extent ExtentOfPolygons(const std::vector<ColouredPolygon>& polys, size_t first, size_t count)
{
    Extent e;
    const size_t end = count > polys.size() - std::min(first, polys.size()) ? polys.size() : first + count;
    for (size_t i = first; i < end; ++i)
        for (const Vec3& v : polys[i].vertices)
            e.add(v);
    return e;
}
