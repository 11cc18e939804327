// SPDX-License-Identifier: MIT
// Faces proven hidden:
//  - the building model's closed solids are closed by the model's own faces,
//    and every face the model gives to a solid lies on its boundary, facing
//    out of it (checked against the model's data; needs no context);
//  - hand-made views of one building and of the kiosk: whether tiles are
//    left out as hidden (counted exactly where the count follows plainly
//    from the view), and the same pixels as the literal drawing.
// (The seeded random views of the whole scene are in FrameIdentity_test.cpp.)
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "commands/ProgramState.h"
#include "scene/BuildingModel.h"
#include "scene/Frame.h"
#include "scene/Groups.h"
#include "scene/Primitives.h"
#include "scene/SceneState.h"
#include "tests/gl/FramePictures.h"
#include "tests/support/GLTestFixture.h"

namespace {

// ---------------------------------------------------------------------------
// The model's solids against the model's faces.

struct TRect {
    int Axis;         // the axis the face is normal to
    double Sign;      // its face code's direction along that axis
    double Plane;     // the plane's coordinate on that axis
    double Lo[3], Hi[3];  // the covered area (Lo == Hi == Plane on Axis)
};

// Where DrawTiledFace puts a wall's tiles, in model coordinates, from the
// wall's translation t (the layout is checked against the drawn vertices in
// Primitives_test.cpp).
TRect RectOf(const TPart& part, const TWall& w)
{
    const double t[3] = {double(part.X) + w.X, double(part.Y) + w.Y, double(part.Z) + w.Z};
    TFaceAxes ax;
    EXPECT_TRUE(FaceAxesOf(w.Face, ax));
    const double s = w.Size;
    TRect r{ax.Normal, ax.Sign, t[ax.Normal], {}, {}};
    r.Lo[ax.Normal] = r.Hi[ax.Normal] = t[ax.Normal];
    r.Lo[ax.TileAxis] = t[ax.TileAxis];
    r.Hi[ax.TileAxis] = t[ax.TileAxis] + w.PerRow * s;
    r.Lo[ax.RowAxis] = t[ax.RowAxis] - s / 2;
    r.Hi[ax.RowAxis] = t[ax.RowAxis] + w.Rows * s - s / 2;
    return r;
}

bool InSolid(const TClosedSolid& s, const double (&p)[3])
{
    for (const TBox& b : s.Boxes) {
        bool in = true;
        for (int i = 0; i < 3; ++i)
            in = in && p[i] > b.Lo[i] && p[i] < b.Hi[i];
        if (in)
            return true;
    }
    return false;
}

bool Covered(const double (&p)[3], int axis)
{
    for (const TPart& part : BuildingModel)
        for (const TWall& w : part.Walls) {
            const TRect r = RectOf(part, w);
            bool in = r.Axis == axis && r.Plane == p[axis];
            for (int i = 0; i < 3; ++i)
                in = in && (i == axis || (p[i] > r.Lo[i] && p[i] < r.Hi[i]));
            if (in)
                return true;
        }
    return false;
}

// Sample points of a rectangle, a quarter unit apart and off every tile edge
// (all edges of the model lie on multiples of a half).
template <typename F>
void ForSamples(const double (&lo)[3], const double (&hi)[3], int axis, F f)
{
    const int a = (axis + 1) % 3, b = (axis + 2) % 3;
    for (double u = lo[a] + 0.125; u < hi[a]; u += 0.25)
        for (double v = lo[b] + 0.125; v < hi[b]; v += 0.25) {
            double p[3];
            p[axis] = lo[axis];
            p[a] = u;
            p[b] = v;
            f(p);
        }
}

std::vector<const TClosedSolid*> Solids()
{
    std::vector<const TClosedSolid*> out;
    for (const TPart& part : BuildingModel)
        if (part.Solid && (out.empty() || out.back() != part.Solid))
            out.push_back(part.Solid);
    return out;
}

TEST(BuildingSolids, EverySolidIsClosedByTheModelsOwnFaces)
{
    const std::vector<const TClosedSolid*> solids = Solids();
    ASSERT_EQ(solids.size(), 8u) << "six pillars, the ground floor, the upper block";
    constexpr double kStep = 0.01;
    for (size_t s = 0; s < solids.size(); ++s) {
        const TClosedSolid& solid = *solids[s];
        double floor = 1e9;
        for (const TBox& b : solid.Boxes)
            floor = std::min(floor, double(b.Lo[1]));
        int boundary = 0, open = 0;
        for (const TBox& b : solid.Boxes)
            for (int axis = 0; axis < 3; ++axis)
                for (double sign : {-1.0, 1.0}) {
                    double lo[3] = {b.Lo[0], b.Lo[1], b.Lo[2]}, hi[3] = {b.Hi[0], b.Hi[1], b.Hi[2]};
                    lo[axis] = hi[axis] = sign > 0 ? b.Hi[axis] : b.Lo[axis];
                    ForSamples(lo, hi, axis, [&](const double (&p)[3]) {
                        double in[3] = {p[0], p[1], p[2]}, out[3] = {p[0], p[1], p[2]};
                        in[axis] -= sign * kStep;
                        out[axis] += sign * kStep;
                        if (!InSolid(solid, in) || InSolid(solid, out))
                            return;  // inside the union, not on its boundary
                        if (solid.OpenBelow && axis == 1 && sign < 0 && p[1] == floor) {
                            ++open;
                            return;
                        }
                        ++boundary;
                        if (!Covered(p, axis))
                            ADD_FAILURE() << "solid " << s << ": no face covers (" << p[0] << ", " << p[1] << ", "
                                          << p[2] << ")";
                    });
                }
        EXPECT_GT(boundary, 0) << "solid " << s;
        EXPECT_EQ(open > 0, solid.OpenBelow) << "solid " << s << ": an open bottom is where the boxes end";
    }
}

TEST(BuildingSolids, EveryFaceOfASolidLiesOnItsBoundaryFacingOut)
{
    constexpr double kStep = 0.01;
    int faces = 0;
    for (const TPart& part : BuildingModel) {
        ASSERT_NE(part.Solid, nullptr);
        for (const TWall& w : part.Walls) {
            const TRect r = RectOf(part, w);
            ++faces;
            int samples = 0;
            ForSamples(r.Lo, r.Hi, r.Axis, [&](const double (&p)[3]) {
                double in[3] = {p[0], p[1], p[2]}, out[3] = {p[0], p[1], p[2]};
                in[r.Axis] -= r.Sign * kStep;
                out[r.Axis] += r.Sign * kStep;
                ++samples;
                if (!InSolid(*part.Solid, in) || InSolid(*part.Solid, out))
                    ADD_FAILURE() << "face " << faces << " at (" << p[0] << ", " << p[1] << ", " << p[2]
                                  << ") is not on its solid's boundary facing out";
            });
            EXPECT_GT(samples, 0);
        }
    }
    EXPECT_EQ(faces, 6 * 4 + 12 + 3 + 8 + 3);
}

// ---------------------------------------------------------------------------
// Hand-made views.

constexpr int kW = 480, kH = 270;
using HiddenFaceViewTest = HeadlessGLTest<kW, kH>;

// Perspective of the frame, the look-at transform on the projection, an
// identity model-view: model coordinates are the camera's.
void LookFrom(const double (&eye)[3], const double (&centre)[3], const double (&up)[3])
{
    glViewport(0, 0, kW, kH);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(kFieldOfView, double(kW) / kH, kNearPlane, kFarPlane);
    gluLookAt(eye[0], eye[1], eye[2], centre[0], centre[1], centre[2], up[0], up[1], up[2]);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

struct TViewCase {
    const char* Name;
    double Eye[3], Centre[3], Up[3];
    bool Kiosk;      // DrawKiosk, else one building at the model origin
    int64_t Hidden;  // tiles left out as hidden
};

// Tiles left out as hidden: an exact count, kSome for "more than none" where
// the rim and the tiles seen past cracks make the count a matter of the
// view's details, or kAny where only the pixels are checked (an eye this
// close to many edges keeps most of what it could leave out).
constexpr int64_t kSome = -1, kAny = -2;

// One building at the origin (x -1..41, z -15..1, the upper block y 8..56,
// pillars and ground floor y 0..8), and the kiosk.
const TViewCase kViewCases[] = {
    {"in front, outside everything", {20, 30, 60}, {20, 30, 0}, {0, 1, 0}, false, kSome},
    // Inside the upper block none of its faces may go; looking level, the
    // pillars and the ground floor are below the view.
    {"inside the upper block", {5, 30, -8}, {5, 30, -20}, {0, 1, 0}, false, 0},
    {"under the ground, in front", {20, -3, 60}, {20, 20, 0}, {0, 1, 0}, false, kSome},
    {"on the plane of the upper block's left wall", {-1, 30, 60}, {20, 30, 0}, {0, 1, 0}, false, kSome},
    // One unit in front of the front wall the near plane lies inside the
    // block: its back wall shows through the cut, so nothing of it goes (the
    // pillars and the ground floor are below the view).
    {"just in front of the front wall", {5, 30, 2}, {5, 30, -10}, {0, 1, 0}, false, 0},
    {"between the front pillars, looking in and up", {5, 4, -1}, {5, 12, -20}, {0, 1, 0}, false, kAny},
    // The kiosk's roof slab from 40 units above: its underside (7 x 8) goes but
    // for its border: the right edge is drawn, and the front, back and left
    // edges, one tile high, stay whole in the rim of the drawn top, so they
    // are drawn too. The box keeps every face.
    {"above the kiosk", {-18, 40.5, -47.5}, {-18, 0, -47.5}, {0, 0, -1}, true, (7 - 2) * (8 - 2)},
    // From 100 units above, the slab's sides (turned away, 3.5 units off the
    // eye) are slivers finer than the sub-pixel grid, and the underside's
    // tiles lie too close inside the outline for snapping: nothing goes.
    {"high above the kiosk", {-18, 100.5, -47.5}, {-18, 0, -47.5}, {0, 0, -1}, true, 0},
    // Inside the slab nothing of it goes.
    {"inside the kiosk's roof slab", {-18.508, 5.524, -47.5}, {-18.508, 5.524, -40}, {0, 1, 0}, true, 0},
};

void DrawCase(const TViewCase& c)
{
    LookFrom(c.Eye, c.Centre, c.Up);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (c.Kiosk)
        DrawKiosk();
    else
        DrawBuilding({0, 0, 0, 0, 0, 0, 0.8f, 0.6f, 0.4f});
    glFinish();
}

TEST_F(HiddenFaceViewTest, FacesSeenFromBehindAreLeftOutOnlyWhenProvenHidden)
{
    EnterLitStartState();
    for (const TViewCase& c : kViewCases) {
        SCOPED_TRACE(c.Name);
        const TLeftOut literal = WithSkipping(false, [&] { DrawCase(c); });
        const TPicture literalPicture = ReadPicture(kW, kH);
        const TLeftOut skipping = WithSkipping(true, [&] { DrawCase(c); });
        const TPicture skippingPicture = ReadPicture(kW, kH);
        EXPECT_EQ(literal.Hidden, 0) << "the literal switch hides nothing";
        if (c.Hidden == kSome) {
            EXPECT_GT(skipping.Hidden, 0);
        } else if (c.Hidden != kAny) {
            EXPECT_EQ(skipping.Hidden, c.Hidden);
        }
        const TPictureDifference d = ComparePictures(skippingPicture, literalPicture);
        EXPECT_EQ(d.Pixels, 0) << Describe(skippingPicture, literalPicture, d);
    }
}

TEST_F(HiddenFaceViewTest, NothingIsHiddenWhileADisplayListIsCompiled)
{
    EnterLitStartState();
    const TViewCase& c = kViewCases[0];
    const GLuint list = glGenLists(1);
    const TLeftOut compiled = WithSkipping(true, [&] {
        LookFrom(c.Eye, c.Centre, c.Up);
        glNewList(list, GL_COMPILE);
        DrawBuilding({0, 0, 0, 0, 0, 0, 1, 1, 1});
        glEndList();
    });
    glDeleteLists(list, 1);
    EXPECT_EQ(compiled.Hidden, 0);
    EXPECT_GT(WithSkipping(true, [&] { DrawCase(c); }).Hidden, 0) << "the same view hides outside a list";
}

// The rim is some 80 depth steps at the far plane with 24 bits and less than
// one with 16: with too few bits nothing may be left out.
TEST_F(HiddenFaceViewTest, FacesAreLeftOutOnlyWithTheDepthBitsTheRimNeeds)
{
    struct TDepthCase {
        GLenum Format;
        GLint Bits;
        bool MayHide;
    };
    const TDepthCase cases[] = {
        {GL_DEPTH_COMPONENT16, 16, false},
        {GL_DEPTH_COMPONENT24, 24, true},
    };
    EnterLitStartState();
    for (const TDepthCase& c : cases) {
        SCOPED_TRACE(c.Bits);
        GLuint fbo = 0, buffers[2] = {};
        glGenFramebuffers(1, &fbo);
        glGenRenderbuffers(2, buffers);
        glBindRenderbuffer(GL_RENDERBUFFER, buffers[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kW, kH);
        glBindRenderbuffer(GL_RENDERBUFFER, buffers[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, c.Format, kW, kH);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers[0]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, buffers[1]);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        GLint bits = 0;
        glGetIntegerv(GL_DEPTH_BITS, &bits);
        EXPECT_EQ(bits, c.Bits);
        const TLeftOut out = WithSkipping(true, [&] { DrawCase(kViewCases[0]); });
        EXPECT_EQ(out.Hidden > 0, c.MayHide) << out.Hidden << " tiles left out as hidden";
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteRenderbuffers(2, buffers);
        glDeleteFramebuffers(1, &fbo);
    }
}

TEST_F(HiddenFaceViewTest, TheEyeIsFoundFromTheMatricesAlone)
{
    struct TEyeCase {
        double Eye[3], Centre[3], Up[3];
    };
    const TEyeCase cases[] = {
        {{20, 30, 60}, {20, 30, 0}, {0, 1, 0}},
        {{-123.5, 0.25, 77}, {-120, 2, 70}, {0.3, 1, 0.1}},
        {{0.1, 3, 1}, {-0.3, 4, -2}, {0, 1, 0}},
        {{400, 500, -300}, {0, 0, 0}, {0, 0, -1}},
    };
    for (const TEyeCase& c : cases) {
        LookFrom(c.Eye, c.Centre, c.Up);
        glTranslatef(3, -2, 5);  // a model origin away from the scene's
        THiddenFaceTest test;
        ASSERT_TRUE(test.LoadFromGL());
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(test.Eye()[i], c.Eye[i] - (i == 0 ? 3 : i == 1 ? -2 : 5), 1e-6 * (1 + std::fabs(c.Eye[i])));
        // One pixel at the centre spans the field of view over the pixels.
        EXPECT_NEAR(test.PixelAngle(), 2 * std::tan(kFieldOfView / 2 * M_PI / 180) / kH, 1e-9);
    }
    // A parallel projection has no eye at a finite point: nothing is hidden.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-10, 10, -10, 10, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    THiddenFaceTest parallel;
    EXPECT_FALSE(parallel.LoadFromGL());
    EXPECT_FALSE(parallel.Hidden(*BuildingModel.back().Solid, fcBack, {0, 8, -15}));  // the upper block
}

}  // namespace
