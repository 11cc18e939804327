// The offscreen frame benchmark; see OffscreenBench.h.
//
// Limits: wall-clock times on a shared machine; medians damp the noise but
// the figures are only comparable within one run.
#include "bench/OffscreenBench.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

#include "lighting/LightRig.h"
#include "navigation/Navigation.h"
#include "scene/Frame.h"
#include "app/headless/HeadlessGL.h"

namespace {

constexpr TCamera kInitialCamera = {0.1, 3, 1, -0.3, 4, -2, 0, 1, 0};

// What window creation sets up, with the street lamps switched on as the
// activation keys leave them.
void SetCreationState()
{
    ResetFrameRecords();  // every group shown
    ModelOffset = {0, 0, -7, 0, 0, 0};
    SetCreationGLState();
    ResetLightRig();
    InitLightRig();
    ToggleLamps();
}

double TimeMs(const std::function<void()>& frame)
{
    const auto start = std::chrono::steady_clock::now();
    frame();
    glFinish();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

TOffscreenResult RunOffscreenBench(int width, int height, int frames)
{
    HeadlessGL gl(width, height);
    if (!gl.ok())
        return {false, 0, 0};
    SetCreationState();
    auto ours = [&] {
        SetupFrameMatrices(width, height, kInitialCamera);
        DrawFrameContents();
    };
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    ours();
    glEndList();

    for (int i = 0; i < 2; ++i) {  // warm up both paths (first-use costs in the driver)
        TimeMs(ours);
        TimeMs([&] { glCallList(list); });
    }
    std::vector<double> oursMs, listMs;
    for (int i = 0; i < frames; ++i) {
        oursMs.push_back(TimeMs(ours));
        listMs.push_back(TimeMs([&] { glCallList(list); }));
    }
    glDeleteLists(list, 1);
    gluDeleteQuadric(Quadric);
    Quadric = nullptr;
    return {true, Median(oursMs), Median(listMs)};
}
