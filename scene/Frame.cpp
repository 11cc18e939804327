// SPDX-License-Identifier: MIT
// The frame renderer's GL steps, the scene switches and the fps monitor.
//
// The look-at transform lives on the projection matrix, so the model-view
// matrix only ever holds ModelOffset and what the groups stack on it; the
// light positions are uploaded under that same base matrix and so stay fixed
// in the scene while the camera moves.
#include "scene/Frame.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include "lighting/LightRig.h"
#include "scene/FramePlan.h"
#include "scene/Groups.h"
#include "scene/Primitives.h"

GLUquadric* Quadric = nullptr;

void SetCreationGLState()
{
    glClearColor(0, 0, 0, 1);
    glColor3f(1, 1, 1);
    for (GLenum cap : {GL_DEPTH_TEST, GL_LIGHTING, GL_LIGHT0, GL_LIGHT1, GL_LIGHT2, GL_LIGHT3, GL_LIGHT4, GL_LIGHT5,
                       GL_COLOR_MATERIAL})
        glEnable(cap);
    if (!Quadric)
        Quadric = gluNewQuadric();
    LearnLampNormals();
}

void ReleaseQuadric()
{
    if (Quadric)
        gluDeleteQuadric(Quadric);
    Quadric = nullptr;
}

namespace {
// Scalars go through the vector form too, each from its field's address.
void UploadLight(int index)
{
    const TLightParams& p = LightRig.Lights[index];
    const GLenum light = GL_LIGHT0 + static_cast<GLenum>(index);
    glLightfv(light, GL_AMBIENT, p.Ambient);
    glLightfv(light, GL_DIFFUSE, p.Diffuse);
    glLightfv(light, GL_SPECULAR, p.Specular);
    glLightfv(light, GL_POSITION, LightRig.LightPos[index]);
    glLightfv(light, GL_SPOT_DIRECTION, p.SpotDirection);
    glLightfv(light, GL_SPOT_EXPONENT, &p.SpotExponent);
    glLightfv(light, GL_SPOT_CUTOFF, &p.SpotCutoff);
    glLightfv(light, GL_CONSTANT_ATTENUATION, &p.ConstantAttenuation);
    glLightfv(light, GL_LINEAR_ATTENUATION, &p.LinearAttenuation);
    glLightfv(light, GL_QUADRATIC_ATTENUATION, &p.QuadraticAttenuation);
}
}  // namespace

// Positions go out under the current (base) matrix, so the lights stay fixed
// in the scene; the sun's colours are rebuilt first so that each frame shows
// the intensity of that frame.
void UploadLights()
{
    RefreshSunColours();
    for (int i = 0; i < kLampCount; ++i)
        UploadLight(i);
    UploadLight(kSunLight);
}

bool SetupFrameMatrices(int width, int height, const TCamera& cam)
{
    if (height <= 0)
        return false;
    glViewport(0, 0, width, height);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(kFieldOfView, static_cast<double>(width) / static_cast<double>(height), kNearPlane, kFarPlane);
    gluLookAt(cam.EyeX, cam.EyeY, cam.EyeZ, cam.CenterX, cam.CenterY, cam.CenterZ, cam.UpX, cam.UpY, cam.UpZ);

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(ModelOffset.TX, ModelOffset.TY, ModelOffset.TZ);
    glRotatef(ModelOffset.RotX, 1, 0, 0);
    glRotatef(ModelOffset.RotY, 0, 1, 0);
    glRotatef(ModelOffset.RotZ, 0, 0, 1);
    return true;
}

namespace {

enum : unsigned { kOccludingBuildings = 1, kOccludingKiosk = 2, kOccludingRoad = 4 };

void AddFrameOccluders(TFramePlan& plan, const TMatrix& base, unsigned groups)
{
    if (groups & kOccludingBuildings)
        AddBuildingOccluders(plan, base);
    if (groups & kOccludingKiosk)
        AddKioskOccluders(plan, base);
    if (groups & kOccludingRoad)
        AddRoadOccluders(plan, base);
}

}  // namespace

void DrawFrameContents()
{
    TFramePlan& plan = FramePlan();
    plan.Begin();
    const TMatrix base = plan.Clip();
    // Every occluder must be known before the first tiled group is drawn,
    // since the ground drawn early can lie behind a building drawn late. The
    // sun and the lamps ask the plan only whether they reach the view, which
    // needs no occluders, so the occluders and the cover are worked out on
    // the plan's worker thread while this one issues the clear, the lights,
    // the sun and the lamps, and hands them on to the rasterizer (see the
    // flushes below). The switches are read here, once, for the worker.
    if (plan.MayLeaveOutUnseen()) {
        const unsigned groups = (SceneToggles.ShowBuildings == 1 ? kOccludingBuildings : 0u) |
                                (SceneToggles.ShowKiosk == 1 ? kOccludingKiosk : 0u) |
                                (SceneToggles.ShowRoad == 1 ? kOccludingRoad : 0u);
        plan.StartCover(AddFrameOccluders, base, groups);
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    UploadLights();

    DrawSun();
    // Six copies of the base matrix: one restored after each lamp, the last
    // one after the kiosk step whether or not the kiosk is shown.
    for (int copy = 0; copy < 6; ++copy) {
        PushM();
    }
    for (const TLampPlace& lamp : LampPlaces) {
        DrawStreetLamp(lamp.Index, lamp.Side);
        PopM();  // each lamp ends on one saved copy
    }
    glFlush();

    plan.AwaitCover();
    if (SceneToggles.ShowKiosk == 1)
        DrawKiosk();
    PopM();  // the sixth copy, kiosk or not

    // Why the flushes: a software rasterizer such as Mesa's llvmpipe starts
    // on what it was given only when it is flushed. Handed on group by
    // group, the first groups are rasterized on the other cores while this
    // thread plans and issues the next, instead of all of it after the
    // last. The commands, and so the picture, are the same.
    glFlush();
    if (SceneToggles.ShowRoad == 1)
        DrawRoads();
    glFlush();
    if (SceneToggles.ShowBuildings == 1) {
        // The buildings are most of the frame's rasterizing: handed on in
        // parts, the last part is all that is left to wait for at the end.
        // A flush after every building cost a tenth on two rasterizer
        // threads; one after every fifth gains a tenth on four and costs
        // nothing measurable on two.
        constexpr int kBuildingsPerFlush = 5;
        int drawn = 0;
        for (const TBuildingPlacement& b : BuildingPlacements) {
            DrawBuilding(b);
            if (++drawn % kBuildingsPerFlush == 0)
                glFlush();
        }
    }
    glFlush();
    if (SceneToggles.ShowGrass == 1)
        DrawLawns();
    plan.End();
}

TFrameOutcome RenderFrame(int width, int height, const TCamera& cam)
{
    if (!SetupFrameMatrices(width, height, cam))
        return TFrameOutcome::NoClientArea;
    GLint depthBefore = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthBefore);
    DrawFrameContents();
    GLint depthAfter = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthAfter);
    return depthAfter == depthBefore ? TFrameOutcome::Drawn : TFrameOutcome::UnbalancedMatrixStack;
}

void SetPolygonAndLineSmoothing(bool on)
{
    for (GLenum cap : {GL_POLYGON_SMOOTH, GL_LINE_SMOOTH})
        on ? glEnable(cap) : glDisable(cap);
}
