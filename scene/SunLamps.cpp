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

#include "lighting/LightRig.h"
#include "scene/Frame.h"
#include "scene/Groups.h"
#include "scene/Primitives.h"

namespace {

constexpr float kLampGrey = 0.2f;

// Bulb and cap are flat colours: lit, they would be shaded by the lamp's own
// light sitting at the bulb centre. Lighting is off on entry.
void DrawBulbAndCap()
{
    if (LightRig.LightingOn == 1)
        glColor3f(1.0f, 0.9f, 0.1f);
    else
        glColor3f(0.25f, 0.25f, 0.25f);
    gluSphere(Quadric, 0.2, 10, 10);

    glColor3f(kLampGrey, kLampGrey, kLampGrey);
    glRotatef(90.0f, 1.0f, 0.0f, 0.0f);  // local +z now points down the world -y axis
    glTranslatef(0.0f, 0.0f, -0.3f);
    gluCylinder(Quadric, 0.1, 0.1, 0.3, 10, 10);
}

// Continues down the rotated axes from the top of the cap.
void DrawWireArmPostAndBase(float side)
{
    glTranslatef(0.0f, 0.0f, -0.68f);
    gluCylinder(Quadric, 0.01, 0.01, 1.0, 10, 10);

    glLineWidth(2.0f);
    glTranslatef(0.0f, 0.0f, 0.03f);
    glBegin(GL_LINE_STRIP);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glVertex3f(7.9f * side, 0.0f, 0.0f);  // the arm
    glVertex3f(7.9f * side, 0.0f, 8.0f);  // the post, straight down
    glEnd();

    glTranslatef(7.7f * side, 0.0f, 8.0f);
    glutSolidCube(0.5);
}

}  // namespace

void DrawSun()
{
    const float* p = LightRig.LightPos[kSunLight];
    glPushMatrix();
        glDisable(GL_LIGHTING);
        glTranslated(p[0], p[1], p[2]);
        glColor3f(0.5f, 0.5f, 0.5f);
        gluSphere(Quadric, 10.0, 30, 30);
        glEnable(GL_LIGHTING);
    glPopMatrix();
}

void DrawStreetLamp(int32_t Index, int32_t Side)
{
    const float* p = LightRig.LightPos[Index];
    glDisable(GL_LIGHTING);
    glTranslated(p[0], p[1], p[2]);
    DrawBulbAndCap();
    glEnable(GL_LIGHTING);
    DrawWireArmPostAndBase(static_cast<float>(Side));
}
