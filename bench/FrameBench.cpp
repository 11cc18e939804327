// SPDX-License-Identifier: MIT
// Frame benchmark entry (see bench/README.md):
//
//   frame_bench offscreen [frames]
//     along the camera path at 1920x1080 on the headless context, per view:
//     the literal frame, its display-list replay and the program's frame
//     with tile skipping; then the lower bound and the program's choice of
//     tiles drawn alone; the last line is the mean ratio skipping/list.
//   frame_bench surplus DIR
//     per view, DIR/surplus-VIEW.ppm: the lower bound's picture darkened,
//     and over it what the program's frame draws that the bound leaves out.
//   frame_bench window [seconds] [rounds]
//     (only in a build with the Qt program) the real program window on the
//     current display against the offscreen rate of the same frame at the
//     same size; the last line is their ratio.
//
// Window mode alternates rounds of the two, each in a child process of its
// own, so that load from elsewhere on the machine falls on both alike.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/OffscreenBench.h"
#include "offscreen/headless/FrameTimes.h"

#ifdef STREETSCENE_BENCH_WINDOW
int RunWindowRound(int& argc, char** argv, double seconds);
#endif

namespace {

int RunOffscreen(int frames)
{
    constexpr int kWidth = 1920, kHeight = 1080;
    const std::vector<TViewTiming> views = RunPathBench(kWidth, kHeight, frames);
    if (views.empty()) {
        std::fprintf(stderr, "no headless GL context\n");
        return 1;
    }
    std::printf("offscreen %dx%d, %d frames of each kind per view, full scene, lamps lit; median ms\n", kWidth, kHeight,
                frames);
    std::printf("fragments per pixel: rasterized/passing the depth test, literal and skipping frame;\n"
                "fixed: the skipping frame at 16x9 (issuing, transforming, lighting; next to no rasterizing);\n"
                "issuing: CPU ms of the thread that issues the skipping frame (not the rasterizer's threads)\n");
    std::printf("%-34s %8s %8s %8s %8s %8s %11s %11s %8s %8s\n", "view", "literal", "list", "skipping", "lit/list",
                "skip/list", "lit frags", "skip frags", "fixed", "issuing");
    double sum = 0;
    for (const TViewTiming& v : views) {
        const double ratio = v.SkippingMs / v.ListMs;
        sum += ratio;
        std::printf("%-34s %8.2f %8.2f %8.2f %8.3f %8.3f %5.2f/%-5.2f %5.2f/%-5.2f %8.2f %8.2f\n", v.Name.c_str(),
                    v.LiteralMs, v.ListMs, v.SkippingMs, v.LiteralMs / v.ListMs, ratio, v.Literal.Rasterized,
                    v.Literal.Passing, v.Skipping.Rasterized, v.Skipping.Passing, v.FixedMs, v.IssuingCpuMs);
    }
    std::printf("\nthe lower bound (only what wins a pixel, in the literal frame's order): tiles and GLU objects\n"
                "drawn by the literal frame / the program's frame / the bound; the bound's ms at full size and\n"
                "at 16x9, and the program's over the bound's; chosen: what the program's frame draws, drawn\n"
                "the same way as the bound, without the planning that chose it\n");
    std::printf("%-34s %20s %14s %8s %8s %9s %11s %8s %9s\n", "view", "tiles", "objects", "bound", "b fixed",
                "skip/bnd", "fixed/bnd", "chosen", "chos/bnd");
    double worst = 0;
    for (const TViewTiming& v : views) {
        const double ratio = v.SkippingMs / v.OracleMs;
        worst = std::max(worst, ratio);
        std::printf("%-34s %6lld/%6lld/%6lld %4lld/%4lld/%4lld %8.2f %8.2f %9.3f %11.3f %8.2f %9.3f\n", v.Name.c_str(),
                    static_cast<long long>(v.LiteralTiles), static_cast<long long>(v.ProgramTiles),
                    static_cast<long long>(v.OracleTiles), static_cast<long long>(v.LiteralObjects),
                    static_cast<long long>(v.ProgramObjects), static_cast<long long>(v.OracleObjects), v.OracleMs,
                    v.OracleFixedMs, ratio, v.FixedMs / v.OracleFixedMs, v.ChosenMs, v.ChosenMs / v.OracleMs);
    }
    std::printf("\nwhat the program's frame draws that the bound leaves out, tiles and GLU objects, by group\n");
    std::printf("%-34s", "view");
    for (const char* name : SurplusGroupNames)
        std::printf(" %10s", name);
    std::printf("\n");
    double boundSum = 0;
    for (const TViewTiming& v : views) {
        boundSum += v.OracleMs / v.ListMs;
        std::printf("%-34s", v.Name.c_str());
        for (int64_t n : v.Surplus)
            std::printf(" %10lld", static_cast<long long>(n));
        std::printf("\n");
    }
    const double count = static_cast<double>(views.size());
    std::printf("largest skipping/bound %.3f (target <= 1.3)\n", worst);
    // The bound's own mean says how low the program's could go by leaving
    // out what wins no pixel; a target below it asks for more than that.
    std::printf("mean ratio bound/list over %zu views %.3f\n", views.size(), boundSum / count);
    std::printf("mean ratio skipping/list over %zu views %.3f (target <= 0.55 on 2 rasterizer threads)\n", views.size(),
                sum / count);
    return 0;
}

// The program's frame alone at a given size, for the window mode's comparison
// (and, from another view or literal, for comparing two builds).
int RunOffscreenRound(int width, int height, int frames, int view, bool literal)
{
    const double ms = RunProgramFrameBench(width, height, frames, view, literal);
    if (ms <= 0)
        return 1;
    std::printf("offscreen %.3f\n", 1000 / ms);
    return 0;
}

#ifdef STREETSCENE_BENCH_WINDOW
// Runs this program with the given arguments and returns the last number of
// its one line of output, or a negative value.
double ChildFigure(const char* self, const std::string& args, int* width = nullptr, int* height = nullptr)
{
    const std::string command = std::string("'") + self + "' " + args;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    char line[256] = {};
    const bool got = std::fgets(line, sizeof line, pipe) != nullptr;
    pclose(pipe);
    int w = 0, h = 0;
    double value = -1;
    if (!got)
        return -1;
    if (std::sscanf(line, "window %d %d %lf", &w, &h, &value) == 3) {
        if (width)
            *width = w;
        if (height)
            *height = h;
        return value;
    }
    if (std::sscanf(line, "offscreen %lf", &value) == 1)
        return value;
    return -1;
}

int RunWindowRounds(const char* self, double seconds, int rounds)
{
    std::vector<double> windowFps, offscreenFps;
    int width = 0, height = 0;
    for (int r = 0; r < rounds; ++r) {
        const double win = ChildFigure(self, "window-round " + std::to_string(seconds), &width, &height);
        const double off =
            width > 0
                ? ChildFigure(self, "offscreen-round " + std::to_string(width) + " " + std::to_string(height) + " 10")
                : -1;
        if (win <= 0 || off <= 0) {
            std::fprintf(stderr, "round %d failed (window %.2f, offscreen %.2f)\n", r + 1, win, off);
            return 1;
        }
        std::printf("round %d: window %.2f fps, offscreen %.2f fps\n", r + 1, win, off);
        windowFps.push_back(win);
        offscreenFps.push_back(off);
    }
    const double win = Median(windowFps), off = Median(offscreenFps);
    std::printf("window %dx%d (program's own monitor): median %.2f fps\n", width, height, win);
    std::printf("offscreen same frame %dx%d:           median %.2f fps\n", width, height, off);
    std::printf("ratio window/offscreen %.3f (target >= 0.8)\n", win / off);
    return 0;
}
#endif

}  // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "offscreen";
    if (mode == "offscreen")
        return RunOffscreen(argc > 2 ? std::atoi(argv[2]) : 30);
    if (mode == "offscreen-round" && argc > 4)
        return RunOffscreenRound(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]),
                                 argc > 5 ? std::atoi(argv[5]) : 0, argc > 6 && std::string(argv[6]) == "literal");
    if (mode == "surplus" && argc > 2) {
        if (WriteSurplusPictures(1920, 1080, argv[2]))
            return 0;
        std::fprintf(stderr, "no headless GL context, or %s could not be written\n", argv[2]);
        return 1;
    }
#ifdef STREETSCENE_BENCH_WINDOW
    if (mode == "window")
        return RunWindowRounds(std::filesystem::read_symlink("/proc/self/exe").c_str(),
                               argc > 2 ? std::atof(argv[2]) : 6, argc > 3 ? std::atoi(argv[3]) : 4);
    if (mode == "window-round" && argc > 2) {
        int childArgc = 1;  // Qt sees no benchmark arguments
        return RunWindowRound(childArgc, argv, std::atof(argv[2]));
    }
#else
    if (mode == "window") {
        std::fprintf(stderr, "window mode needs a build with STREETSCENE_BUILD_APP=ON\n");
        return 1;
    }
#endif
    std::fprintf(stderr,
                 "usage: %s [offscreen [frames] | offscreen-round width height frames [view [literal]] | surplus dir | "
                 "window [seconds-per-round [rounds]]]\n",
                 argv[0]);
    return 2;
}
