// SPDX-License-Identifier: MIT
// The offscreen frame benchmark; see OffscreenBench.h.
//
// Limits: wall-clock times on a shared machine; medians damp the noise but
// the figures are only comparable within one run.
#include "bench/OffscreenBench.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>

#include "commands/ProgramState.h"
#include "navigation/CameraPath.h"
#include "offscreen/headless/FrameTimes.h"
#include "offscreen/headless/HeadlessGL.h"
#include "offscreen/headless/LowerBound.h"
#include "scene/Frame.h"
#include "scene/SceneState.h"
#include "scene/TileVisibility.h"

namespace {

// glFinish sits inside the timed call, so the figure covers the drawing as well as the issuing of
// commands. Without it, work still queued would be charged to whichever frame is timed next.
double TimeMs(const std::function<void()>& frame)
{
    return MeasureMs([&] {
        frame();
        glFinish();
    });
}

// CPU time used so far by the calling thread alone, in milliseconds: 2 s and 500000 ns give
// 2000.5. Only the difference of two readings on the same thread means anything.
double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The drawing thread's CPU time over one frame and its glFinish.
double IssuingCpuMs(const std::function<void()>& frame)
{
    // Time the thread spends blocked in glFinish does not count, and neither does work done on
    // other threads, so this can be far below what TimeMs gives for the same frame.
    const double before = ThreadCpuMs();
    frame();
    glFinish();
    return ThreadCpuMs() - before;
}

// Draws one frame with tile skipping forced on or off. The switch is global state: it is left on
// afterwards whatever it was before, so a literal frame has to ask for skipping off each time.
void DrawFrame(int width, int height, const TCamera& cam, bool skipping)
{
    TileSkipping.On = skipping;
    if (RenderFrame(width, height, cam) == TFrameOutcome::UnbalancedMatrixStack)
        std::fprintf(stderr, "frame_bench: a frame left the model-view stack unbalanced\n");
    TileSkipping.On = true;
}

// One frame's fragments per pixel; the rasterized count takes a second
// rendering in which every fragment passes the depth test.
TFragments CountFragments(int width, int height, const TCamera& cam, bool skipping)
{
    GLuint query = 0;
    glGenQueries(1, &query);
    // Draws the whole frame inside a samples-passed query and divides by the pixel count: at
    // 1920x1080 (2073600 pixels), 4147200 samples give 2.0, as if each pixel were covered twice.
    auto count = [&](GLenum depthFunc) {
        glDepthFunc(depthFunc);
        glBeginQuery(GL_SAMPLES_PASSED, query);
        DrawFrame(width, height, cam, skipping);
        glEndQuery(GL_SAMPLES_PASSED);
        GLuint samples = 0;
        // Asking for GL_QUERY_RESULT waits until the GL has finished counting, so no glFinish is
        // needed here.
        glGetQueryObjectuiv(query, GL_QUERY_RESULT, &samples);
        return static_cast<double>(samples) / (static_cast<double>(width) * height);
    };
    // GL_ALWAYS goes first so that the GL_LESS pass leaves the depth test as the later frames
    // expect it.
    const double rasterized = count(GL_ALWAYS);
    const double passing = count(GL_LESS);  // the frame's own test, as creation leaves it
    glDeleteQueries(1, &query);
    return {rasterized, passing};
}

// Where each scene group's things start in the literal frame's order, from
// the things the frame holds with that group alone shown (the sun and the
// lamps are always drawn); the last entry is where the lawns end.
void GroupStarts(int width, int height, const TCamera& cam, int64_t (&start)[sgCount + 1])
{
    // The toggles are global and are overwritten below; the copy is put back at the end so that
    // later frames show the full scene again.
    const TSceneToggles shown = SceneToggles;
    // Counts the things of a frame with just one group switched on, or with none for a null
    // pointer. The sun and the lamps are part of every such count.
    auto alone = [&](uint8_t TSceneToggles::*group) {
        SceneToggles = {0, 0, 0, 0};
        if (group)
            SceneToggles.*group = 1;
        return FindProgramSet(width, height, cam).Things;
    };
    // Subtracting this count leaves a group's own size. With 10 things always drawn and 14 with
    // the kiosk shown, the kiosk holds 4: it starts at 10 and the roads start at 14. The sums must
    // follow the drawing order, since each start builds on the one before.
    const int64_t always = alone(nullptr);
    start[sgSunAndLamps] = 0;
    start[sgKiosk] = always;
    start[sgRoads] = start[sgKiosk] + alone(&TSceneToggles::ShowKiosk) - always;
    start[sgBuildings] = start[sgRoads] + alone(&TSceneToggles::ShowRoad) - always;
    start[sgLawns] = start[sgBuildings] + alone(&TSceneToggles::ShowBuildings) - always;
    start[sgCount] = start[sgLawns] + alone(&TSceneToggles::ShowGrass) - always;
    SceneToggles = shown;
}

// The things of `set` that the bound does not hold.
TLowerBound Surplus(const TLowerBound& set, const TLowerBound& bound)
{
    TLowerBound out = set;
    // Only the Wins flags are worked out anew; the counts copied along still describe `set`. An
    // index past the end of the bound's flags counts as not held by the bound.
    for (size_t i = 0; i < out.Wins.size(); ++i)
        out.Wins[i] = set.Wins[i] != 0 && !(i < bound.Wins.size() && bound.Wins[i] != 0);
    return out;
}

}  // namespace

// Column titles for TViewTiming's surplus counts, in the same order as the group starts.
const char* const SurplusGroupNames[sgCount] = {"sun+lamps", "kiosk", "roads", "buildings", "lawns"};

// Measures each view of the camera path in turn: it prepares the ways of drawing the view, warms
// them up, times them in rounds, and only then takes the counts, whose extra frames would disturb
// the timing. The result is empty when there is no GL context.
std::vector<TViewTiming> RunPathBench(int width, int height, int frames)
{
    HeadlessGL gl(width, height);
    if (!gl.ok())
        return {};
    EnterLitStartState();
    std::vector<TViewTiming> out;
    for (const TPathView& view : CameraPath()) {
        // These closures hold references to the loop's own variables, so they must not outlive
        // this pass of the loop.
        auto literal = [&] { DrawFrame(width, height, view.Camera, false); };
        auto skipping = [&] { DrawFrame(width, height, view.Camera, true); };
        // The aspect of 1920x1080, so the same view and the same tiles.
        auto tiny = [&] { DrawFrame(16, 9, view.Camera, true); };
        const GLuint list = glGenLists(1);
        // GL_COMPILE records the literal frame without drawing it. Replaying the list then repeats
        // the drawing commands without running the scene code again.
        glNewList(list, GL_COMPILE);
        literal();
        glEndList();
        auto replay = [&] { glCallList(list); };

        // Found once per view, outside the timed frames, so the oracle timings leave out the cost
        // of the search.
        const TLowerBound bound = FindLowerBound(width, height, view.Camera);
        auto oracle = [&] { DrawLowerBoundFrame(width, height, view.Camera, bound); };
        auto oracleTiny = [&] { DrawLowerBoundFrame(16, 9, view.Camera, bound); };
        // The program's own choice of tiles, drawn without the planning that made it.
        const TLowerBound programSet = FindProgramSet(width, height, view.Camera);
        auto chosen = [&] { DrawLowerBoundFrame(width, height, view.Camera, programSet); };

        for (int i = 0; i < 2; ++i) {  // warm up (first-use costs in the driver)
            TimeMs(literal);
            TimeMs(replay);
            TimeMs(skipping);
            TimeMs(tiny);
            TimeMs(oracle);
            TimeMs(oracleTiny);
            TimeMs(chosen);
        }
        std::vector<double> literalMs, listMs, skippingMs, tinyMs, issuingMs, oracleMs, oracleTinyMs, chosenMs;
        // Each round draws every kind once, rather than all frames of one kind in a row, so that a
        // slow spell on the machine falls on all of them alike.
        for (int i = 0; i < frames; ++i) {
            literalMs.push_back(TimeMs(literal));
            listMs.push_back(TimeMs(replay));
            skippingMs.push_back(TimeMs(skipping));
            oracleMs.push_back(TimeMs(oracle));
            tinyMs.push_back(TimeMs(tiny));
            oracleTinyMs.push_back(TimeMs(oracleTiny));
            chosenMs.push_back(TimeMs(chosen));
            issuingMs.push_back(IssuingCpuMs(skipping));
        }
        glDeleteLists(list, 1);
        // Cleared so that the counts read below come from the single skipping frame that follows.
        // They must be read before CountFragments, which draws more frames.
        TileSkipping.SkippedTiles = TileSkipping.HiddenTiles = TileSkipping.OccludedTiles = 0;
        TileSkipping.SkippedObjects = 0;
        skipping();
        // Things counts tiles and GLU objects together: 1000 things with 40 objects are 960 tiles,
        // and with 300 skipped and 200 hidden the program draws 460.
        const int64_t tiles = bound.Things - bound.Objects;
        const int64_t programTiles = tiles - TileSkipping.SkippedTiles - TileSkipping.HiddenTiles;
        const int64_t programObjects = bound.Objects - TileSkipping.SkippedObjects;
        const TFragments literalFragments = CountFragments(width, height, view.Camera, false);
        const TFragments skippingFragments = CountFragments(width, height, view.Camera, true);
        int64_t start[sgCount + 1];
        GroupStarts(width, height, view.Camera, start);
        // The groups measured one by one must add up to the whole frame. If they do not, the
        // surplus by group is unreliable, but the timings still stand, so the run goes on.
        if (start[sgCount] != programSet.Things)
            std::fprintf(stderr,
                         "frame_bench: the groups hold %lld things, the frame %lld; the groups are miscounted\n",
                         static_cast<long long>(start[sgCount]), static_cast<long long>(programSet.Things));
        const TLowerBound surplus = Surplus(programSet, bound);
        int64_t bySurplus[sgCount] = {};
        // A thing belongs to the last group whose start is not past its index: with starts 0, 10
        // and 14, index 12 falls in the second group. An empty group shares its start with the
        // next one and is stepped over.
        for (size_t i = 0; i < surplus.Wins.size(); ++i) {
            int g = 0;
            while (g + 1 < sgCount && static_cast<int64_t>(i) >= start[g + 1])
                ++g;
            bySurplus[g] += surplus.Wins[i] != 0 ? 1 : 0;
        }
        // The values are matched to the fields by position, and many are plain doubles, so a
        // swapped pair would compile without complaint.
        TViewTiming t{
            view.Name,
            Median(literalMs),
            Median(listMs),
            Median(skippingMs),
            Median(tinyMs),
            Median(issuingMs),
            literalFragments,
            skippingFragments,
            Median(oracleMs),
            Median(oracleTinyMs),
            Median(chosenMs),
            tiles,
            programTiles,
            bound.WinningThings - bound.WinningObjects,
            bound.Objects,
            programObjects,
            bound.WinningObjects,
            {bySurplus[0], bySurplus[1], bySurplus[2], bySurplus[3], bySurplus[4]},
        };
        out.push_back(t);
    }
    // Must come before the return, while the context `gl` owns still exists.
    ReleaseQuadric();
    return out;
}

// Writes one picture per view into `dir`, which must already exist, as fopen creates no
// directories. False means there was no context or a picture could not be written.
bool WriteSurplusPictures(int width, int height, const std::string& dir)
{
    HeadlessGL gl(width, height);
    if (!gl.ok())
        return false;
    EnterLitStartState();
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::vector<unsigned char> bound(pixels * 3), surplus(pixels * 3), picture(pixels * 3);
    std::vector<float> depth(pixels);
    // Rows are packed without padding to fit buffers of exactly width * 3 bytes a row. Under the
    // default alignment of 4, a width of 10 would take 32 bytes a row instead of 30 and overrun
    // them.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    int index = 0;
    bool written = true;
    for (const TPathView& view : CameraPath()) {
        const TLowerBound winners = FindLowerBound(width, height, view.Camera);
        const TLowerBound extra = Surplus(FindProgramSet(width, height, view.Camera), winners);
        DrawLowerBoundFrame(width, height, view.Camera, winners);
        // Read back before the next drawing replaces it in the framebuffer. The depth is read
        // after the second drawing, because it has to tell where the surplus lies.
        glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, bound.data());
        DrawLowerBoundFrame(width, height, view.Camera, extra);
        glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, surplus.data());
        glReadPixels(0, 0, width, height, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
        // GL's rows run from the bottom, a picture's from the top.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const size_t from = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
                const size_t to =
                    static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) + static_cast<size_t>(x);
                const bool drawn = depth[from] < 1.0f;  // the clear leaves the far plane
                for (int c = 0; c < 3; ++c) {
                    // Surplus is doubled and tinted red, then capped at 255: (100, 60, 20) becomes
                    // (255, 120, 40). Elsewhere the bound's colour is halved, so 200 becomes 100.
                    const int lifted = std::min(255, (c == 0 ? 80 : 0) + 2 * surplus[from * 3 + c]);
                    picture[to * 3 + c] = static_cast<unsigned char>(drawn ? lifted : bound[from * 3 + c] / 2);
                }
            }
        // The number is the view's place on the camera path, counted from 0, as
        // RunProgramFrameBench's `view` is.
        const std::string name = dir + "/surplus-" + std::to_string(index++) + ".ppm";
        const std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(name.c_str(), "wb"), std::fclose);
        // One failed open or short write keeps the result false, though the loop still goes
        // through the remaining views. The file is closed at the end of each pass.
        written = written && file && std::fprintf(file.get(), "P6\n%d %d\n255\n", width, height) > 0 &&
                  std::fwrite(picture.data(), 1, picture.size(), file.get()) == picture.size();
    }
    ReleaseQuadric();
    return written;
}

// Median milliseconds of one view's frame, or -1 without a context, which the caller tells from a
// real time by its sign. A view number outside the path falls back to the first view.
double RunProgramFrameBench(int width, int height, int frames, int view, bool literal)
{
    HeadlessGL gl(width, height);
    if (!gl.ok())
        return -1;
    EnterLitStartState();
    const std::vector<TPathView> path = CameraPath();
    const TCamera cam =
        path[view >= 0 && static_cast<size_t>(view) < path.size() ? static_cast<size_t>(view) : 0].Camera;
    auto frame = [&] { DrawFrame(width, height, cam, !literal); };
    for (int i = 0; i < 2; ++i)
        TimeMs(frame);
    std::vector<double> ms;
    for (int i = 0; i < frames; ++i)
        ms.push_back(TimeMs(frame));
    ReleaseQuadric();
    return Median(ms);
}
