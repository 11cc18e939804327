// Frame benchmark entry: `frame_bench [offscreen|window] [frames-or-seconds]`.
//
// offscreen (default): our frame against its display-list replay at
//   1920x1080 on the headless context; the last line is the ratio.
// window: the real program window on the current display (built only with
//   the Qt program), its own frames-per-second monitor against the offscreen
//   rate of the same frame at the same size; the last line is that ratio.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/OffscreenBench.h"

#ifdef STREETSCENE_BENCH_WINDOW
int RunWindowBench(int& argc, char** argv, double seconds);
#endif

namespace {

int RunOffscreen(int frames)
{
    constexpr int kWidth = 1920, kHeight = 1080;
    const TOffscreenResult r = RunOffscreenBench(kWidth, kHeight, frames);
    if (!r.Ok) {
        std::fprintf(stderr, "no headless GL context\n");
        return 1;
    }
    std::printf("offscreen %dx%d, %d frames each, full scene, initial camera\n", kWidth, kHeight, frames);
    std::printf("immediate mode (PaintFrame path): median %.2f ms (%.1f fps)\n", r.OursMs, 1000 / r.OursMs);
    std::printf("display list replay:              median %.2f ms (%.1f fps)\n", r.ListMs, 1000 / r.ListMs);
    std::printf("ratio immediate/list %.3f (target <= 1.3)\n", r.OursMs / r.ListMs);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const char* mode = argc > 1 ? argv[1] : "offscreen";
    if (std::strcmp(mode, "offscreen") == 0)
        return RunOffscreen(argc > 2 ? std::atoi(argv[2]) : 30);
    if (std::strcmp(mode, "window") == 0) {
#ifdef STREETSCENE_BENCH_WINDOW
        return RunWindowBench(argc, argv, argc > 2 ? std::atof(argv[2]) : 8);
#else
        std::fprintf(stderr, "window mode needs a build with STREETSCENE_BUILD_APP=ON\n");
        return 1;
#endif
    }
    std::fprintf(stderr, "usage: %s [offscreen [frames] | window [seconds]]\n", argv[0]);
    return 2;
}
