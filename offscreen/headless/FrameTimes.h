// SPDX-License-Identifier: MIT
// Frame timing of the benchmarks: a stopwatch, the order statistics of a set
// of frame times, and the benchmark's report with its two printed forms (the
// table for people, JSON for scripts). No toolkit, no GL.
//
// Numbers are written with '.' whatever the user's locale, so scripts read
// the same text everywhere.
#pragma once

#include <chrono>
#include <string>
#include <vector>

// Wall time of one call of f, in milliseconds; f includes whatever waits for
// the frame to be finished.
template <class F> double MeasureMs(F&& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The middle value (the mean of the two middle ones for an even count); 0 for none.
double Median(std::vector<double> v);
// The nearest-rank percentile p (0 < p <= 100): the smallest value with at
// least p % of the values at or below it; 0 for none.
double Percentile(std::vector<double> v, double p);
// Frames per second over a set of frame times: their count over their sum.
double MeanFps(const std::vector<double>& frameMs);
// The rate of the slowest 1 % of the frames (at least one frame): their
// count over their sum, as frames per second.
double OnePercentLowFps(std::vector<double> frameMs);

struct TLegTimes {
    std::string From;
    std::string To;
    std::vector<double> FrameMs;  // in the order drawn
};

struct TBenchmarkReport {
    std::string Mode;  // "window" or "offscreen"
    std::vector<TLegTimes> Legs;
    int LegCount = 0;  // legs of the whole flight, done or not
    int FramesPerLeg = 0;
    bool Complete = false;  // every leg flown (not stopped early)
    std::string Renderer;
    std::string Version;
    int Width = 0;
    int Height = 0;
    unsigned CpuThreads = 0;
    bool Literal = false;  // every tile drawn (--literal)
    // Tiles left out, mean per timed frame: outside the view, and proven
    // hidden (by their own building's solid or behind another building), of
    // which behind another building.
    double OutsideTilesPerFrame = 0;
    double HiddenTilesPerFrame = 0;
    double OccludedTilesPerFrame = 0;
};

// Every frame time of the run, in the order drawn.
std::vector<double> AllFrameTimes(const TBenchmarkReport& report);

// The terminal's line for a finished leg (index from 0), without a newline.
std::string LegProgressLine(const TBenchmarkReport& report, size_t leg);
// The table: a line per leg done (frames, median and 99th-percentile frame
// time, mean fps), then the whole run, what the frames left out, and the
// machine; ends with a newline.
std::string FormatReportTable(const TBenchmarkReport& report);
// The same figures as one JSON object, plus each leg's frame times.
std::string FormatReportJson(const TBenchmarkReport& report);
