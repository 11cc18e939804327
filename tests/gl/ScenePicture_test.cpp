// SPDX-License-Identifier: MIT
// The whole frame rendered to pixels from a camera high above the junction:
// the lawns, roads, buildings and kiosk show their colours where they stand,
// and switching one group off removes it while the others keep their pixels.
//
// The lights are grey, so a lit surface's pixel is its colour times one
// factor: the tests compare hues, not brightness.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "commands/ProgramState.h"
#include "lighting/LightRig.h"
#include "scene/Frame.h"
#include "tests/support/GLTestFixture.h"

namespace {

using ScenePictureTest = HeadlessGLTest<640, 480>;
using Pixel = std::array<int, 3>;

struct Rgb {
    double r, g, b;
};

// 250 above scene point (-4, 0, -40), looking straight down with -Z up the
// picture (camera values sit 7 further along -Z than the scene, ModelOffset).
constexpr TCamera kOverhead = {-4, 250, -47, -4, 0, -47, 0, 0, -1};

// The program's creation state with the street lamps on.
void SetCreationState()
{
    ResetProgramState();
    SetCreationGLState();
    ToggleLamps();
}

struct Probe {
    std::string name;
    double x, y, z;  // a scene point on the group's top surface
    Rgb colour;      // the group's colour there
    int px = 0, py = 0;
};

// Renders one frame and returns the colour at each probe's pixel.
std::vector<Pixel> Render(HeadlessGL& gl, std::vector<Probe>& probes)
{
    SetupFrameMatrices(gl.width(), gl.height(), kOverhead);
    GLdouble model[16], proj[16];
    GLint view[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, proj);
    glGetIntegerv(GL_VIEWPORT, view);
    for (Probe& p : probes) {
        GLdouble wx = 0, wy = 0, wz = 0;
        gluProject(p.x, p.y, p.z, model, proj, view, &wx, &wy, &wz);
        p.px = static_cast<int>(wx);
        p.py = static_cast<int>(wy);
    }
    EXPECT_EQ(RenderFrame(gl.width(), gl.height(), kOverhead), TFrameOutcome::Drawn);
    glFinish();
    const std::vector<unsigned char> rgb = gl.readPixels();
    std::vector<Pixel> out;
    for (const Probe& p : probes) {
        const size_t i = (static_cast<size_t>(p.py) * gl.width() + p.px) * 3;
        out.push_back({rgb[i], rgb[i + 1], rgb[i + 2]});
    }
    return out;
}

// A visible pixel of a surface of this colour under grey light: the colour
// scaled by one factor, within the rounding to 8 bits, and not black (the
// road under ambient light alone is only about 6 of 255).
bool ShowsColour(const Pixel& p, const Rgb& c)
{
    const double k = (p[0] * c.r + p[1] * c.g + p[2] * c.b) / (c.r * c.r + c.g * c.g + c.b * c.b);
    const double want[3] = {k * c.r, k * c.g, k * c.b};
    for (int i = 0; i < 3; ++i)
        if (std::abs(p[i] - want[i]) > 1.5)
            return false;
    return std::max({want[0], want[1], want[2]}) >= 4;
}

const Rgb kLawn{0.1, 0.3, 0.1}, kRoad{0.1, 0.1, 0.1}, kKiosk{0.3, 0.3, 0.6}, kSidewalk{0.3, 0.3, 0.2};

std::vector<Probe> Probes()
{
    const double c = std::cos(10 * M_PI / 180), s = std::sin(10 * M_PI / 180);
    return {
        {"lawn 1", 80, -1, -150, kLawn},
        {"lawn 3", 60, -1, 60, kLawn},
        {"road along Z", -9, 0, 10, kRoad},
        {"road along X", 50, 0, -66, kRoad},
        {"roof of building 2", 27, 56.5, 20, {0, 0.5, 0}},
        {"roof of building 14", -5, 56.5, -102, {0.25, 0.75, 0}},
        // The middle of the roof slab's top, in the tilted roof frame.
        {"kiosk roof", -21 + 3.5 * c - 6 * s, -0.5 + 3.5 * s + 6 * c, -47.5, kKiosk},
    };
}

TEST_F(ScenePictureTest, EveryGroupShowsItsColourWhereItStands)
{
    SetCreationState();
    std::vector<Probe> probes = Probes();
    const std::vector<Pixel> full = Render(Context(), probes);
    for (size_t i = 0; i < probes.size(); ++i)
        EXPECT_TRUE(ShowsColour(full[i], probes[i].colour))
            << probes[i].name << " at pixel (" << probes[i].px << ", " << probes[i].py << ") is " << full[i][0] << " "
            << full[i][1] << " " << full[i][2];
}

TEST_F(ScenePictureTest, EachSwitchRemovesOnlyItsGroup)
{
    SetCreationState();
    std::vector<Probe> probes = Probes();
    const std::vector<Pixel> full = Render(Context(), probes);
    const Pixel black{0, 0, 0};
    const struct {
        uint8_t TSceneToggles::*flag;
        std::string prefix;  // the probes of the group the flag hides
        Rgb below;           // what shows there instead (black: nothing)
    } switches[] = {
        {&TSceneToggles::ShowGrass, "lawn", {0, 0, 0}},
        {&TSceneToggles::ShowRoad, "road", {0, 0, 0}},
        {&TSceneToggles::ShowBuildings, "roof of building", kLawn},  // both stand on lawns
        {&TSceneToggles::ShowKiosk, "kiosk", kSidewalk},
    };
    for (const auto& sw : switches) {
        SCOPED_TRACE(sw.prefix + " switched off");
        SetCreationState();
        SceneToggles.*sw.flag = 0;
        const std::vector<Pixel> without = Render(Context(), probes);
        for (size_t i = 0; i < probes.size(); ++i) {
            if (probes[i].name.rfind(sw.prefix, 0) == 0) {
                if (sw.below.r == 0 && sw.below.g == 0 && sw.below.b == 0)
                    EXPECT_EQ(without[i], black) << probes[i].name;
                else
                    EXPECT_TRUE(ShowsColour(without[i], sw.below)) << probes[i].name;
            } else {
                EXPECT_EQ(without[i], full[i]) << probes[i].name << " must keep its pixel";
            }
        }
    }
}

}  // namespace
