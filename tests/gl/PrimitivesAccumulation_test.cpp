// SPDX-License-Identifier: MIT
// Keeps the primitives' speed-up honest: they add up the tile and row steps
// themselves instead of translating the GL matrix after every tile, and draw
// runs of tiles from vertex arrays instead of one glBegin/glEnd per tile;
// here their output is compared, vertex by vertex and in order, with the
// literal algorithm (a GL translation and an immediate-mode quad per tile)
// written out below, and pixel for pixel, colour and depth, with the same
// immediate-mode quads at the running offsets, each a draw of its own.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "commands/ProgramState.h"
#include "scene/Frame.h"
#include "scene/Primitives.h"
#include "tests/gl/FramePictures.h"
#include "tests/support/Feedback.h"
#include "tests/support/GLTestFixture.h"

namespace {

using PrimitivesAccumulationTest = HeadlessGLTest<512, 512>;

// How the literal algorithm moves between tiles: by GL translations, or by
// a running offset added to each vertex in single precision, each tile an
// immediate-mode quad of its own (an empty GL_POINTS pair ends its draw),
// which is what the primitives drew before they used vertex arrays.
class TLiteralPen {
public:
    explicit TLiteralPen(bool offsets) : Offsets_(offsets) {}
    void Translate(float x, float y, float z)
    {
        if (!Offsets_) {
            glTranslatef(x, y, z);
            return;
        }
        X_ += x, Y_ += y, Z_ += z;
    }
    void Vertex(float x, float y, float z)
    {
        if (Offsets_)
            glVertex3f(X_ + x, Y_ + y, Z_ + z);
        else
            glVertex3f(x, y, z);
    }
    void EndTile()
    {
        if (!Offsets_)
            return;
        glBegin(GL_POINTS);
        glEnd();
    }

private:
    bool Offsets_;
    float X_ = 0, Y_ = 0, Z_ = 0;
};

// DrawTiledFace as a translation after every tile.
void LiteralTiledFace(int rows, int perRow, int face, float s, bool offsets = false)
{
    TLiteralPen pen(offsets);
    const float h = s / 2, back = -s * static_cast<float>(perRow);
    glPushMatrix();
    if (face >= 0 && face <= 5) {
        const bool flat = face == fcBottom || face == fcTop;
        const bool side = face == fcLeft || face == fcRight;
        const float n = face >= 3 ? 1.0f : -1.0f;
        const float sign = face == fcFront ? 1.0f : face == fcBack ? -1.0f : n;
        if (flat)
            glTranslatef(h, 0, 0);
        else
            glTranslatef(0, h, 0);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < perRow; ++c) {
                glBegin(GL_QUADS);
                if (flat) {
                    glNormal3f(0, n, 0);
                    pen.Vertex(-h, 0, -h), pen.Vertex(h, 0, -h), pen.Vertex(h, 0, h), pen.Vertex(-h, 0, h);
                } else if (side) {
                    glNormal3f(n, 0, 0);
                    pen.Vertex(0, -h, -h), pen.Vertex(0, -h, h), pen.Vertex(0, h, h), pen.Vertex(0, h, -h);
                } else {
                    glNormal3f(0, 0, sign);
                    pen.Vertex(-h, -h, 0), pen.Vertex(h, -h, 0), pen.Vertex(h, h, 0), pen.Vertex(-h, h, 0);
                }
                glEnd();
                pen.EndTile();
                if (flat)
                    pen.Translate(s, 0, 0);
                else
                    pen.Translate(0, s, 0);
            }
            if (flat)
                pen.Translate(back, 0, s);
            else if (side)
                pen.Translate(0, back, s);
            else
                pen.Translate(s, back, 0);
        }
    }
    glPopMatrix();
}

// DrawFloorGrid as a translation before every tile.
void LiteralFloorGrid(float s, float rows, float perRow, bool offsets = false)
{
    TLiteralPen pen(offsets);
    const float h = s / 2;
    const long n = std::lrint(rows);
    for (long r = 0; r < n; ++r) {
        const long m = std::lrint(perRow);
        for (long c = 0; c < m; ++c) {
            pen.Translate(s, 0, 0);
            glBegin(GL_QUADS);
            glNormal3f(0, 1, 0);
            pen.Vertex(-h, 0, -h), pen.Vertex(h, 0, -h), pen.Vertex(h, 0, h), pen.Vertex(-h, 0, h);
            glEnd();
            pen.EndTile();
        }
        pen.Translate(-s * perRow, 0, s);
    }
}

struct ProofCase {
    std::string name;
    std::function<void()> place;  // the matrix the call is made under
    std::function<void()> ours, literal;
    std::function<void()> immediate;  // the literal tiles at running offsets
};

std::vector<ProofCase> Cases()
{
    using TDraw = std::function<void()>;
    auto tiled = [](int rows, int perRow, int face, float s) {
        return std::array<TDraw, 3>{[=] { DrawTiledFace(rows, perRow, face, s); },
                                    [=] { LiteralTiledFace(rows, perRow, face, s); },
                                    [=] { LiteralTiledFace(rows, perRow, face, s, true); }};
    };
    auto grid = [](float s, float rows, float perRow) {
        return std::array<TDraw, 3>{[=] { DrawFloorGrid(s, rows, perRow); }, [=] { LiteralFloorGrid(s, rows, perRow); },
                                    [=] { LiteralFloorGrid(s, rows, perRow, true); }};
    };
    std::vector<ProofCase> out;
    auto add = [&](std::string name, TDraw place, const std::array<TDraw, 3>& draws) {
        out.push_back({std::move(name), std::move(place), draws[0], draws[1], draws[2]});
    };
    add(
        "back wall of a building", [] { glTranslatef(0, 8.5f, -15); }, tiled(21, 24, fcBack, 2));
    add(
        "lawn", [] { glTranslatef(-100, -1, -170); }, tiled(21, 50, fcTop, 4));
    add(
        "edge line of 0.25 tiles", [] { glTranslatef(-100.5f, 0.05f, -80); }, tiled(1, 800, fcTop, 0.25f));
    add(
        "road floor grid", [] { glTranslatef(-15, 0, -80); }, grid(2, 100, 10));
    add(
        "floor grid with half counts", [] { glTranslatef(1, 2, 3); }, grid(0.3f, 3.5f, 2.5f));
    add(
        "rotated building face",
        [] {
            glTranslatef(20, 0.5f, -48);
            glRotatef(-90, 0, 1, 0);
            glTranslatef(41, 8, -14);
        },
        tiled(8, 24, fcRight, 2));
    add(
        "tilted kiosk roof",
        [] {
            glTranslatef(-21, -0.5f, -51);
            glRotatef(10, 0, 0, 1);
            glTranslatef(-0.5f, 6, 0.5f);
        },
        tiled(7, 8, fcTop, 1));
    add(
        "wall of tiles whose size is no binary fraction", [] { glTranslatef(3, 1, -2); }, tiled(37, 41, fcLeft, 0.1f));
    return out;
}

struct Captured {
    std::vector<FeedbackPrimitive> prims;
    std::vector<float> matrixAfter;
};

Captured Capture(const ProofCase& c, const std::function<void()>& draw)
{
    const Box box{-130, 130, -10, 70, -180, 130};
    Captured run;
    run.prims = CaptureFeedback(box, 512, 512, [&] {
        c.place();
        draw();
        run.matrixAfter = ModelViewMatrix();
    });
    return run;
}

TEST_F(PrimitivesAccumulationTest, PrimitivesEmitTheVerticesOfTheLiteralTranslations)
{
    // Far below any tile (the smallest is 0.25 wide) and above the float
    // rounding of coordinates of a few hundred units.
    constexpr double kTol = 2e-4;
    for (const ProofCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        const Captured ours = Capture(c, c.ours), literal = Capture(c, c.literal);
        ASSERT_FALSE(literal.prims.empty());
        ASSERT_EQ(ours.prims.size(), literal.prims.size());
        double worst = 0;
        for (size_t p = 0; p < ours.prims.size(); ++p) {
            ASSERT_EQ(ours.prims[p].vertices.size(), literal.prims[p].vertices.size());
            for (size_t k = 0; k < ours.prims[p].vertices.size(); ++k) {
                const Vec3 &a = ours.prims[p].vertices[k], &b = literal.prims[p].vertices[k];
                worst = std::max({worst, std::abs(a.x - b.x), std::abs(a.y - b.y), std::abs(a.z - b.z)});
            }
        }
        EXPECT_LT(worst, kTol);
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(ours.matrixAfter[i], literal.matrixAfter[i], kTol) << "matrix element " << i;
    }
}

// The frame's perspective and lights, looking at the case's origin from
// near by, so that some of its tiles are clipped and others are not.
TPicture Render(const ProofCase& c, const std::function<void()>& draw)
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    c.place();
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    glViewport(0, 0, 512, 512);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(kFieldOfView, 1, kNearPlane, kFarPlane);
    gluLookAt(m[12] + 4, m[13] + 9, m[14] + 14, m[12] + 6, m[13], m[14] - 4, 0, 1, 0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    UploadLights();
    glColor3f(0.6f, 0.5f, 0.3f);
    glPushMatrix();
    c.place();
    draw();
    glPopMatrix();
    glFinish();
    return ReadPicture(512, 512);
}

TEST_F(PrimitivesAccumulationTest, PrimitivesDrawThePixelsOfImmediateModeQuadsAtTheSameOffsets)
{
    EnterLitStartState();
    for (const ProofCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        const TPicture ours = Render(c, c.ours), literal = Render(c, c.immediate);
        const TPictureDifference d = ComparePictures(ours, literal);
        EXPECT_EQ(d.Pixels, 0) << Describe(ours, literal, d);
        const size_t drawn = static_cast<size_t>(
            std::count_if(literal.Depth.begin(), literal.Depth.end(), [](GLuint z) { return z != 0xFFFFFFFFu; }));
        EXPECT_GT(drawn, 200u) << "the view must show the case";
    }
}

}  // namespace
