// SPDX-License-Identifier: MIT
// The benchmark command's offscreen flight and the results of both flights;
// see Benchmark.h.
#include "offscreen/Benchmark.h"

#include <QGuiApplication>
#include <QImage>

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <thread>

#include "commands/ProgramState.h"
#include "navigation/CameraFlight.h"
#include "offscreen/OutputFile.h"
#include "offscreen/headless/HeadlessGL.h"
#include "offscreen/headless/RuntimeDir.h"
#include "options/Exit.h"
#include "scene/Frame.h"
#include "scene/TileVisibility.h"

namespace {

// Frames drawn and thrown away before the first timed one, so that whatever the first frames cost
// beyond later ones stays out of leg 1's times.
constexpr int kWarmUpFrames = 2;

}  // namespace

void PrintOut(const std::string& text)
{
    // Written by length and not as a format string, so a % in a leg's name prints as it is.
    std::fwrite(text.data(), 1, text.size(), stdout);
    // Standard output to a pipe or file is held in a buffer, and without the flush the progress
    // lines would come out in bursts or only at the end.
    std::fflush(stdout);
}

TBenchmarkReport NewReport(const std::string& mode, size_t legCount, int framesPerLeg)
{
    TBenchmarkReport report;
    report.Mode = mode;
    report.LegCount = static_cast<int>(legCount);
    report.FramesPerLeg = framesPerLeg;
    // The standard library may return 0 here when it cannot tell, and the report then shows 0.
    report.CpuThreads = std::thread::hardware_concurrency();
    report.Literal = !TileSkipping.On;
    return report;
}

void StartCountingTiles()
{
    // The counters are shared by the whole program, so this has to run after the warm-up frames:
    // ReadTileCounts divides by the timed frames alone.
    TileSkipping.SkippedTiles = TileSkipping.HiddenTiles = TileSkipping.OccludedTiles = 0;
}

void ReadTileCounts(TBenchmarkReport& report)
{
    // At least 1, so a flight stopped before its first timed frame divides by 1 and not by 0. The
    // divisor comes from the frames in the report: 1200 tiles over 400 frames give 3 per frame.
    // Drop an unfinished leg only after this call, or its tiles are spread over too few frames.
    const double frames = static_cast<double>(std::max<size_t>(AllFrameTimes(report).size(), 1));
    report.OutsideTilesPerFrame = static_cast<double>(TileSkipping.SkippedTiles) / frames;
    report.HiddenTilesPerFrame = static_cast<double>(TileSkipping.HiddenTiles) / frames;
    report.OccludedTilesPerFrame = static_cast<double>(TileSkipping.OccludedTiles) / frames;
}

void ReadGLStrings(TBenchmarkReport& report)
{
    auto text = [](GLenum name) {
        // glGetString returns null on failure, for instance with no current context, and a
        // std::string must not be built from null.
        const auto* chars = reinterpret_cast<const char*>(glGetString(name));
        return std::string(chars ? chars : "unknown");
    };
    report.Renderer = text(GL_RENDERER);
    report.Version = text(GL_VERSION);
}

std::string BenchmarkOutputProblem(const TBenchmarkOptions& o)
{
    // An empty path means that output was not asked for. The JSON file is checked first, and the
    // first problem found ends the check.
    for (const std::string& path : {o.JsonFile, o.PlotFile})
        if (!path.empty())
            if (std::string problem = OutputTargetProblem(QString::fromStdString(path)); !problem.empty())
                return problem;
    return {};
}

int FinishBenchmark(const TBenchmarkReport& report, const TBenchmarkOptions& o)
{
    PrintOut(FormatReportTable(report));
    // A flight stopped early still gets its table and files, but starts from the failure status,
    // which nothing below turns back to 0.
    int status = report.Complete ? 0 : kExitFailure;
    // A failure here only sets the status; the plot is still tried.
    if (!o.JsonFile.empty())
        if (const std::string problem =
                WriteWholeFile(QString::fromStdString(o.JsonFile), QByteArray::fromStdString(FormatReportJson(report)));
            !problem.empty())
            status = Fail(problem);
    if (!o.PlotFile.empty()) {
        QByteArray png;
        const QImage plot = PlotFrameTimes(report, o.PlotWidth, o.PlotHeight);
        // The picture is null when it could not be made in the size asked for, so that is tested
        // before encoding.
        if (plot.isNull() || !EncodePicture(plot, "png", png))
            status = Fail("cannot draw the plot of " + std::to_string(o.PlotWidth) + "x" +
                          std::to_string(o.PlotHeight) + " pixels");
        else if (const std::string problem = WriteWholeFile(QString::fromStdString(o.PlotFile), png); !problem.empty())
            status = Fail(problem);
    }
    return status;
}

int RunOffscreenBenchmark(int argc, char** argv, const TBenchmarkOptions& o)
{
    if (const std::string problem = BenchmarkOutputProblem(o); !problem.empty())
        return Fail(problem);
    // A width of 0 or less stands for the default, and so does such a height, each on its own.
    const int width = o.Width > 0 ? o.Width : kOffscreenBenchmarkWidth;
    const int height = o.Height > 0 ? o.Height : kOffscreenBenchmarkHeight;

    // The warm-up below uses the first leg, so the path must give at least one.
    const std::vector<TFlightLeg> legs = FlightLegs(CameraPath());
    TBenchmarkReport report = NewReport("offscreen", legs.size(), o.FramesPerLeg);
    {
        // The context object lives only to the end of this block, so it is gone before the plot's
        // application object is made.
        HeadlessGL gl(width, height);
        if (!gl.ok())
            return Fail("cannot run the benchmark: " + gl.error());
        report.Width = width;
        report.Height = height;
        ReadGLStrings(report);

        EnterLitStartState();
        // The warm-up draws the view the first leg starts from, so the first timed frame does not
        // jump there from elsewhere.
        for (int i = 0; i < kWarmUpFrames; ++i) {
            RenderFrame(width, height, legs.front().Start);
            // Waits until the warm-up's drawing is done, or its remains would be charged to the
            // first timed frame.
            glFinish();
        }
        StartCountingTiles();
        for (const TFlightLeg& leg : legs) {
            TLegTimes times{leg.From, leg.To, {}};
            for (int f = 0; f < o.FramesPerLeg; ++f) {
                // Worked out before the clock starts, so the time covers drawing alone.
                const TCamera cam = FlightFrame(leg, f, o.FramesPerLeg);
                times.FrameMs.push_back(MeasureMs([&] {
                    RenderFrame(width, height, cam);
                    glFinish();
                }));
            }
            // Stored before the progress line is printed, since LegProgressLine reads the leg from
            // the report: after the first leg the index is 0 and the line says leg 1.
            report.Legs.push_back(std::move(times));
            PrintOut(LegProgressLine(report, report.Legs.size() - 1) + "\n");
        }
        // Reached only when the loop has flown all legs; FinishBenchmark needs it for exit status
        // 0.
        report.Complete = true;
        ReadTileCounts(report);
        // Kept inside the block, while the context still exists.
        ReleaseQuadric();
    }
    if (o.PlotFile.empty())
        return FinishBenchmark(report, o);
    // The plot's text needs fonts, which need an application object; the
    // offscreen platform opens no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Declared before the application object and so destroyed after it: the directory object
    // outlasts Qt's use of it.
    const TRuntimeDirForRun runtimeDir;
    const QGuiApplication app(argc, argv);
    return FinishBenchmark(report, o);
}
