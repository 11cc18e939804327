// SPDX-License-Identifier: MIT
// Keeps the primitives' speed-up honest: they add up the tile and row steps
// themselves instead of translating the GL matrix after every tile, and here
// their output is compared, vertex by vertex and in order, with the literal
// algorithm (a GL translation after every tile) written out below.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "scene/Primitives.h"
#include "tests/support/Feedback.h"
#include "tests/support/GLTestFixture.h"

namespace {

using PrimitivesAccumulationTest = HeadlessGLTest<512, 512>;

// DrawTiledFace as a translation after every tile.
void LiteralTiledFace(int rows, int perRow, int face, float s)
{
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
                    glVertex3f(-h, 0, -h), glVertex3f(h, 0, -h), glVertex3f(h, 0, h), glVertex3f(-h, 0, h);
                } else if (side) {
                    glNormal3f(n, 0, 0);
                    glVertex3f(0, -h, -h), glVertex3f(0, -h, h), glVertex3f(0, h, h), glVertex3f(0, h, -h);
                } else {
                    glNormal3f(0, 0, sign);
                    glVertex3f(-h, -h, 0), glVertex3f(h, -h, 0), glVertex3f(h, h, 0), glVertex3f(-h, h, 0);
                }
                glEnd();
                if (flat)
                    glTranslatef(s, 0, 0);
                else
                    glTranslatef(0, s, 0);
            }
            if (flat)
                glTranslatef(back, 0, s);
            else if (side)
                glTranslatef(0, back, s);
            else
                glTranslatef(s, back, 0);
        }
    }
    glPopMatrix();
}

// DrawFloorGrid as a translation before every tile.
void LiteralFloorGrid(float s, float rows, float perRow)
{
    const float h = s / 2;
    const long n = std::lrint(rows);
    for (long r = 0; r < n; ++r) {
        const long m = std::lrint(perRow);
        for (long c = 0; c < m; ++c) {
            glTranslatef(s, 0, 0);
            glBegin(GL_QUADS);
            glNormal3f(0, 1, 0);
            glVertex3f(-h, 0, -h), glVertex3f(h, 0, -h), glVertex3f(h, 0, h), glVertex3f(-h, 0, h);
            glEnd();
        }
        glTranslatef(-s * perRow, 0, s);
    }
}

struct ProofCase {
    std::string name;
    std::function<void()> place;  // the matrix the call is made under
    std::function<void()> ours, literal;
};

std::vector<ProofCase> Cases()
{
    auto tiled = [](int rows, int perRow, int face, float s) {
        return std::pair<std::function<void()>, std::function<void()>>{
            [=] { DrawTiledFace(rows, perRow, face, s); }, [=] { LiteralTiledFace(rows, perRow, face, s); }};
    };
    auto grid = [](float s, float rows, float perRow) {
        return std::pair<std::function<void()>, std::function<void()>>{
            [=] { DrawFloorGrid(s, rows, perRow); }, [=] { LiteralFloorGrid(s, rows, perRow); }};
    };
    std::vector<ProofCase> out;
    auto add = [&](std::string name, std::function<void()> place, auto pair) {
        out.push_back({std::move(name), std::move(place), pair.first, pair.second});
    };
    add("back wall of a building", [] { glTranslatef(0, 8.5f, -15); }, tiled(21, 24, fcBack, 2));
    add("lawn", [] { glTranslatef(-100, -1, -170); }, tiled(21, 50, fcTop, 4));
    add("edge line of 0.25 tiles", [] { glTranslatef(-100.5f, 0.05f, -80); }, tiled(1, 800, fcTop, 0.25f));
    add("road floor grid", [] { glTranslatef(-15, 0, -80); }, grid(2, 100, 10));
    add("floor grid with half counts", [] { glTranslatef(1, 2, 3); }, grid(0.3f, 3.5f, 2.5f));
    add("rotated building face",
        [] {
            glTranslatef(20, 0.5f, -48);
            glRotatef(-90, 0, 1, 0);
            glTranslatef(41, 8, -14);
        },
        tiled(8, 24, fcRight, 2));
    add("tilted kiosk roof",
        [] {
            glTranslatef(-21, -0.5f, -51);
            glRotatef(10, 0, 0, 1);
            glTranslatef(-0.5f, 6, 0.5f);
        },
        tiled(7, 8, fcTop, 1));
    add("wall of tiles whose size is no binary fraction", [] { glTranslatef(3, 1, -2); },
        tiled(37, 41, fcLeft, 0.1f));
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

}  // namespace
