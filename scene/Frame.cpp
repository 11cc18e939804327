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
#include "scene/Groups.h"

namespace {
// Lamps 3 and 4 stand on the other side of the road: their arms run toward -X.
struct LampPlace {
    int32_t index;
    int32_t side;
};
constexpr LampPlace kLampPlaces[] = {{0, 1}, {1, 1}, {2, 1}, {3, -1}, {4, -1}};
}  // namespace

void SetCreationGLState()
{
    glClearColor(0, 0, 0, 1);
    glColor3f(1, 1, 1);
    for (GLenum cap : {GL_DEPTH_TEST, GL_LIGHTING, GL_LIGHT0, GL_LIGHT1, GL_LIGHT2, GL_LIGHT3,
                       GL_LIGHT4, GL_LIGHT5, GL_COLOR_MATERIAL})
        glEnable(cap);
    if (!Quadric)
        Quadric = gluNewQuadric();
}

bool SetupFrameMatrices(int width, int height, const TCamera& cam)
{
    if (height <= 0)
        return false;
    glViewport(0, 0, width, height);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(kFieldOfView, static_cast<double>(width) / static_cast<double>(height),
                   kNearPlane, kFarPlane);
    gluLookAt(cam.EyeX, cam.EyeY, cam.EyeZ, cam.CenterX, cam.CenterY, cam.CenterZ,
              cam.UpX, cam.UpY, cam.UpZ);

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(ModelOffset.TX, ModelOffset.TY, ModelOffset.TZ);
    glRotatef(ModelOffset.RotX, 1, 0, 0);
    glRotatef(ModelOffset.RotY, 0, 1, 0);
    glRotatef(ModelOffset.RotZ, 0, 0, 1);
    return true;
}

void DrawFrameContents()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    UploadLights();

    DrawSun();
    // Six copies of the base matrix: one restored after each lamp, the last
    // one after the kiosk step whether or not the kiosk is shown.
    for (int copy = 0; copy < 6; ++copy) {
        glPushMatrix();
    }
    for (const LampPlace& lamp : kLampPlaces) {
        DrawStreetLamp(lamp.index, lamp.side);
        glPopMatrix();  // each lamp ends on one saved copy
    }
    if (SceneToggles.ShowKiosk == 1)
        DrawKiosk();
    glPopMatrix();  // the sixth copy, kiosk or not

    if (SceneToggles.ShowRoad == 1)
        DrawRoads();
    if (SceneToggles.ShowBuildings == 1)
        for (const TBuildingPlacement& b : BuildingPlacements)
            DrawBuilding(b.X, b.Y, b.Z, b.RotX, b.RotY, b.RotZ, b.R, b.G, b.B);
    if (SceneToggles.ShowGrass == 1)
        DrawLawns();
}

void SetPolygonAndLineSmoothing(bool on)
{
    for (GLenum cap : {GL_POLYGON_SMOOTH, GL_LINE_SMOOTH})
        on ? glEnable(cap) : glDisable(cap);
}
