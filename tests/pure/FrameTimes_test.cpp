// SPDX-License-Identifier: MIT
// Frame timing figures and the benchmark's report: the order statistics on
// hand-made sets, and the table and JSON built from one report agree with
// each other and with the frame times.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "offscreen/headless/FrameTimes.h"

namespace {

// n frames of `ms` each, then the given ones.
std::vector<double> Frames(size_t n, double ms, std::vector<double> more)
{
    // Round brackets pick the constructor that takes a count and a value; in braces the two would
    // be read as elements.
    std::vector<double> v(n, ms);
    v.insert(v.end(), more.begin(), more.end());
    return v;
}

// Median and Percentile differ on even counts. Median averages the two middle frames, so 10, 20,
// 30, 40 gives 25; Percentile picks a real frame by rank, so 50 gives the second of the four, 20.
// Input may come unsorted, and an empty set gives 0 for every figure.
TEST(FrameTimesTest, OrderStatistics)
{
    const struct {
        std::vector<double> ms;
        double median, p99, p50, meanFps, lowFps;
    } cases[] = {
        {{}, 0, 0, 0, 0, 0},
        {{20}, 20, 20, 20, 50, 50},
        {{10, 30}, 20, 30, 10, 50, 1000.0 / 30},
        {{40, 10, 30, 20}, 25, 40, 20, 40, 25},
        // 100 frames: the 99th percentile is the second slowest, the slowest 1 % one frame.
        {Frames(97, 10, {90, 70, 80}), 10, 80, 10, 1000.0 * 100 / 1210, 1000.0 / 90},
        // 200 frames: the 99th percentile is the third slowest, the slowest 1 % are two.
        {Frames(197, 10, {50, 30, 20}), 10, 20, 10, 1000.0 * 200 / 2070, 1000.0 * 2 / 80},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ms.size() << " frames");
        EXPECT_DOUBLE_EQ(Median(c.ms), c.median);
        EXPECT_DOUBLE_EQ(Percentile(c.ms, 99), c.p99);
        EXPECT_DOUBLE_EQ(Percentile(c.ms, 50), c.p50);
        // The mean rate is frames over total time, not an average of rates: 10 and 30 ms are 2
        // frames in 40 ms, so 50 fps, not 66.7.
        EXPECT_DOUBLE_EQ(MeanFps(c.ms), c.meanFps);
        // The slowest 1 % is at least one frame, so short sets give the rate of their slowest.
        // With 200 frames it is 50 and 30 ms together: 2000 / 80 = 25 fps.
        EXPECT_DOUBLE_EQ(OnePercentLowFps(c.ms), c.lowFps);
    }
}

// Two legs done of three planned, with sums easy to check by hand: 100 ms and 140 ms, so 8 frames
// in 240 ms make 33.33 fps, and the slowest, 125 ms, makes 8 fps. The renderer's quotes and
// backslash need escaping in JSON but stand as they are in the table.
TBenchmarkReport TwoLegs()
{
    TBenchmarkReport r;
    r.Mode = "offscreen";
    r.LegCount = 3;
    r.FramesPerLeg = 4;
    r.Renderer = "llvmpipe \"quoted\"\\";
    r.Version = "4.5";
    r.Width = 320;
    r.Height = 180;
    r.CpuThreads = 2;
    r.Legs = {{"start", "key 1", {10, 20, 30, 40}}, {"key 1", "key 2", {5, 5, 5, 125}}};
    return r;
}

TEST(FrameTimesTest, TableHasALinePerLegDoneThenTheRunAndTheMachine)
{
    // A locale with a decimal comma must not reach the figures.
    const char* kept = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    const std::string table = FormatReportTable(TwoLegs());
    // A null result means the locale is not installed and nothing was changed, so there is nothing
    // to put back.
    if (kept)
        std::setlocale(LC_NUMERIC, "C");
    for (const char* expected :
         {"2 of 3 legs, 4 frames each", "start -> key 1 ", "      4      25.00    40.00     40.00\n", "key 1 -> key 2 ",
          "      4       5.00   125.00     28.57\n",
          "whole run: 8 frames, mean 33.33 fps, 1% low 8.00 fps (stopped early)\n",
          "GL renderer: llvmpipe \"quoted\"\\\n", "GL version: 4.5\n", "size: 320x180\n", "CPU threads: 2\n"})
        EXPECT_NE(table.find(expected), std::string::npos) << "missing '" << expected << "' in\n" << table;
    // The leg index counts from 0 and the text from 1.
    EXPECT_EQ(LegProgressLine(TwoLegs(), 1), "leg 2/3 done: key 1 -> key 2, 4 frames, 28.6 fps");
}

TEST(FrameTimesTest, TableAndJsonSayWhatTheFramesLeftOut)
{
    const struct {
        bool literal;
        // The table rounds to whole tiles, 5678.6 to 5679, while the JSON keeps one decimal.
        double outside, hidden, occluded;
        const char* line;
        const char* json;
    } cases[] = {
        {false, 1234.4, 5678.6, 901.5,
         "tiles left out per frame: 1234 outside the view, 5679 unable to reach a pixel, 902 of them behind something "
         "nearer "
         "(--literal draws them all)\n",
         "\"literal\": false,\n  \"outside_tiles_per_frame\": 1234.4,\n  \"hidden_tiles_per_frame\": 5678.6,\n"
         "  \"occluded_tiles_per_frame\": 901.5,"},
        {true, 0, 0, 0, "tiles left out: none, every tile drawn (--literal)\n", "\"literal\": true,"},
    };
    for (const auto& c : cases) {
        TBenchmarkReport r = TwoLegs();
        r.Literal = c.literal;
        r.OutsideTilesPerFrame = c.outside;
        r.HiddenTilesPerFrame = c.hidden;
        r.OccludedTilesPerFrame = c.occluded;
        const std::string table = FormatReportTable(r), json = FormatReportJson(r);
        EXPECT_NE(table.find(c.line), std::string::npos) << table;
        EXPECT_NE(json.find(c.json), std::string::npos) << json;
    }
}

TEST(FrameTimesTest, JsonCarriesTheSameFiguresEscaped)
{
    TBenchmarkReport r = TwoLegs();
    // The flag is written as set, not worked out from the legs: it reads true here with two legs
    // of three.
    r.Complete = true;
    const std::string json = FormatReportJson(r);
    for (const char* expected : {"\"complete\": true", "\"gl_renderer\": \"llvmpipe \\\"quoted\\\"\\\\\"",
                                 "\"frames\": 8,", "\"mean_fps\": 33.33", "\"one_percent_low_fps\": 8.00",
                                 "\"legs_planned\": 3", "\"median_ms\": 25.00, \"p99_ms\": 40.00, \"mean_fps\": 40.00",
                                 "\"frame_ms\": [5.000, 5.000, 5.000, 125.000]"})
        EXPECT_NE(json.find(expected), std::string::npos) << "missing '" << expected << "' in\n" << json;
}

}  // namespace
