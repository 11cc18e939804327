// SPDX-License-Identifier: MIT
// The visible models of the six lights: the grey sun sphere and the five
// street lamps, each standing at its light's x, y, z (w belongs to the light
// alone: changing it moves light 0's effect, not lamp 0's model).
//
// Limits: drawn inside a frame on the window thread, with Quadric made.
// DrawStreetLamp leaves the matrix at the lamp's base; the frame restores it
// from one of the copies it saved after the sun.
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

#include "lighting/LightRig.h"
#include "scene/Frame.h"
#include "scene/FramePlan.h"
#include "scene/Groups.h"
#include "scene/Primitives.h"

namespace {

constexpr float kLampGrey = 0.2f;

// The current normal a GLU object leaves behind, learnt once by drawing it
// in feedback mode: a lamp's line strip is lit with the normal its arm left,
// so an object left out sets that normal instead (FramePlan.h).
struct TLastNormal {
    bool Known = false;
    GLfloat N[3] = {};
};
TLastNormal SunNormal, BulbNormal, CapNormal, ArmNormal, CubeNormal;

void Learn(TLastNormal& out, void (*draw)())
{
    GLfloat buffer[16];
    glPushAttrib(GL_CURRENT_BIT);
    glFeedbackBuffer(16, GL_3D, buffer);
    glRenderMode(GL_FEEDBACK);
    draw();
    glGetFloatv(GL_CURRENT_NORMAL, out.N);
    glRenderMode(GL_RENDER);
    glPopAttrib();
    out.Known = true;
}

void SunSphere()
{
    gluSphere(Quadric, 10.0, 30, 30);
}
void BulbSphere()
{
    gluSphere(Quadric, 0.2, 10, 10);
}
void CapCylinder()
{
    gluCylinder(Quadric, 0.1, 0.1, 0.3, 10, 10);
}
void ArmCylinder()
{
    gluCylinder(Quadric, 0.01, 0.01, 1.0, 10, 10);
}
void BaseCube()
{
    glutSolidCube(0.5);
}

// Draws the object unless the frame's rule finds it cannot show; then only
// the normal it would have left is set. The box bounds it in the current
// model-view coordinates.
void DrawUnlessUnseen(void (*draw)(), const TLastNormal& last, double lox, double loy, double loz, double hix,
                      double hiy, double hiz)
{
    // A hair wider than the object: GLU computes its vertices in single precision.
    const double pad = 1e-4 * std::max({std::fabs(lox), std::fabs(hix), std::fabs(loy), std::fabs(hiy), std::fabs(loz),
                                        std::fabs(hiz)});
    const double lo[3] = {lox - pad, loy - pad, loz - pad}, hi[3] = {hix + pad, hiy + pad, hiz + pad};
    TTileProbe* probe = TileProbe;
    const int64_t index = probe ? probe->Next++ : 0;
    // The rule first: a probe is only asked about what the frame would draw.
    const bool unseen = last.Known && FramePlan().Box(lo, hi) != TSeen::Maybe;
    const bool taken = !unseen && (!probe || probe->Take(index, true));
    const bool alone = taken && probe && probe->Alone;
    if (last.Known && !taken) {
        glNormal3fv(last.N);
        ++TileSkipping.SkippedObjects;
    } else {
        draw();
    }
    if (alone)
        probe->Done(index);
}

// Bulb and cap are flat colours: lit, they would be shaded by the lamp's own
// light sitting at the bulb centre. Lighting is off on entry.
void DrawBulbAndCap()
{
    if (LightRig.LightingOn == 1)
        glColor3f(1.0f, 0.9f, 0.1f);
    else
        glColor3f(0.25f, 0.25f, 0.25f);
    DrawUnlessUnseen(BulbSphere, BulbNormal, -0.2, -0.2, -0.2, 0.2, 0.2, 0.2);

    glColor3f(kLampGrey, kLampGrey, kLampGrey);
    RotateM(90.0f, 1.0f, 0.0f, 0.0f);  // local +z now points down the world -y axis
    TranslateM(0.0f, 0.0f, -0.3f);
    DrawUnlessUnseen(CapCylinder, CapNormal, -0.1, -0.1, 0, 0.1, 0.1, 0.3);
}

// Continues down the rotated axes from the top of the cap.
void DrawWireArmPostAndBase(float side)
{
    TranslateM(0.0f, 0.0f, -0.68f);
    DrawUnlessUnseen(ArmCylinder, ArmNormal, -0.01, -0.01, 0, 0.01, 0.01, 1.0);

    glLineWidth(2.0f);
    TranslateM(0.0f, 0.0f, 0.03f);
    glBegin(GL_LINE_STRIP);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glVertex3f(7.9f * side, 0.0f, 0.0f);  // the arm
    glVertex3f(7.9f * side, 0.0f, 8.0f);  // the post, straight down
    glEnd();

    TranslateM(7.7f * side, 0.0f, 8.0f);
    DrawUnlessUnseen(BaseCube, CubeNormal, -0.25, -0.25, -0.25, 0.25, 0.25, 0.25);
}

}  // namespace

void LearnLampNormals()
{
    GLint mode = 0, list = 0;
    glGetIntegerv(GL_RENDER_MODE, &mode);
    glGetIntegerv(GL_LIST_INDEX, &list);
    if (!Quadric || mode != GL_RENDER || list != 0)
        return;
    Learn(SunNormal, SunSphere);
    Learn(BulbNormal, BulbSphere);
    Learn(CapNormal, CapCylinder);
    Learn(ArmNormal, ArmCylinder);
    Learn(CubeNormal, BaseCube);
}

void DrawSun()
{
    const float* p = LightRig.LightPos[kSunLight];
    PushM();
    glDisable(GL_LIGHTING);
    TranslateMd(p[0], p[1], p[2]);
    glColor3f(0.5f, 0.5f, 0.5f);
    DrawUnlessUnseen(SunSphere, SunNormal, -10, -10, -10, 10, 10, 10);
    glEnable(GL_LIGHTING);
    PopM();
}

void DrawStreetLamp(int32_t Index, int32_t Side)
{
    const float* p = LightRig.LightPos[Index];
    glDisable(GL_LIGHTING);
    TranslateMd(p[0], p[1], p[2]);
    DrawBulbAndCap();
    glEnable(GL_LIGHTING);
    DrawWireArmPostAndBase(static_cast<float>(Side));
}
