// SPDX-License-Identifier: MIT
// Frame timing and the benchmark's report; see FrameTimes.h.
#include "offscreen/headless/FrameTimes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <numeric>

namespace {

// Fixed notation with `decimals` digits after '.', in no locale.
std::string Fixed(double value, int decimals)
{
    // Room for the numbers a report holds; a value with too many digits for it makes to_chars
    // report an error, and the result is "0".
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    // to_chars writes no terminating zero, so the string is built from the two ends.
    // Fixed(12.3456, 2) gives 12.35.
    return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

std::string PadRight(std::string text, size_t width)
{
    // Text already as wide as the column is kept whole, never cut, and then touches the next
    // column unless that one pads on its left.
    if (text.size() < width)
        text.append(width - text.size(), ' ');
    return text;
}

std::string PadLeft(const std::string& text, size_t width)
{
    return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

std::string LegName(const TLegTimes& leg)
{
    return leg.From + " -> " + leg.To;
}

std::string JsonString(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            // Compared as unsigned, because a plain char may be signed: the bytes of a non-ASCII
            // UTF-8 letter would then be negative and be taken for control characters.
            if (static_cast<unsigned char>(c) < 0x20) {
                const char* hex = "0123456789abcdef";
                out += "\\u00";
                out += hex[(c >> 4) & 0xf];
                out += hex[c & 0xf];
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

// The values 16.5 and 17 with 3 decimals give [16.500, 17.000]; an empty list gives [].
std::string JsonNumbers(const std::vector<double>& values, int decimals)
{
    std::string out = "[";
    for (size_t i = 0; i < values.size(); ++i)
        out += (i ? ", " : "") + Fixed(values[i], decimals);
    return out + "]";
}

}  // namespace

// Takes its own copy, because sorting the caller's list would lose the order in which the frames
// were drawn, which the plot and the JSON keep.
double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    // With an even count, the mean of the two middle values: 10, 12, 14, 20 give (12 + 14) / 2 =
    // 13. With an odd count, the middle one.
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The nearest-rank percentile, with p from 0 to 100: the result is a time that was measured, never
// a value between two.
double Percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    // p * n first: 0.99 * 200 is not 198 in binary, 99 * 200 / 100 is.
    const double rank = std::ceil(p * static_cast<double>(v.size()) / 100);
    // Ranks count from 1 and indexes from 0. For p = 99, 200 frames give rank 198 and index 197;
    // 60 frames give 59.4, rounded up to 60, which is the slowest frame. The lower bound of 1
    // keeps p = 0 from wrapping below index 0.
    const size_t index = static_cast<size_t>(std::clamp(rank, 1.0, static_cast<double>(v.size()))) - 1;
    return v[index];
}

double MeanFps(const std::vector<double>& frameMs)
{
    // Frames divided by total time, not the mean of each frame's rate: frames of 10 and 30 ms give
    // 2000 / 40 = 50 fps, where averaging 100 and 33.3 would flatter the run.
    const double total = std::accumulate(frameMs.begin(), frameMs.end(), 0.0);
    // An empty list has a total of 0 and so gives 0 fps without a division.
    return total > 0 ? 1000.0 * static_cast<double>(frameMs.size()) / total : 0;
}

double OnePercentLowFps(std::vector<double> frameMs)
{
    if (frameMs.empty())
        return 0;
    // One frame in a hundred, rounded up: 100 frames give 1, 101 give 2, 250 give 3.
    const size_t slowest = std::max<size_t>(1, (frameMs.size() + 99) / 100);
    // Only the slowest frames need to come first, longest time leading; the rest stay in no given
    // order and are cut off next.
    std::partial_sort(frameMs.begin(), frameMs.begin() + static_cast<std::ptrdiff_t>(slowest), frameMs.end(),
                      std::greater<>());
    frameMs.resize(slowest);
    // The rate over those slowest frames together: two of 40 and 60 ms give 2000 / 100 = 20 fps.
    return MeanFps(frameMs);
}

// Joins the legs in flight order with their frames in drawing order. The plot counts on this when
// it places its leg bands by adding up the legs' frame counts.
std::vector<double> AllFrameTimes(const TBenchmarkReport& report)
{
    std::vector<double> all;
    for (const TLegTimes& leg : report.Legs)
        all.insert(all.end(), leg.FrameMs.begin(), leg.FrameMs.end());
    return all;
}

std::string LegProgressLine(const TBenchmarkReport& report, size_t leg)
{
    // The index counts from 0 and must name a leg already in the report; the line shows it from 1,
    // against the legs planned and not those stored so far.
    const TLegTimes& l = report.Legs[leg];
    return "leg " + std::to_string(leg + 1) + "/" + std::to_string(report.LegCount) + " done: " + LegName(l) + ", " +
           std::to_string(l.FrameMs.size()) + " frames, " + Fixed(MeanFps(l.FrameMs), 1) + " fps";
}

std::string FormatReportTable(const TBenchmarkReport& report)
{
    // The length of the heading "from -> to", so the column fits its heading even when the leg
    // names are shorter or there are no legs.
    size_t nameWidth = 10;
    for (const TLegTimes& leg : report.Legs)
        nameWidth = std::max(nameWidth, LegName(leg).size());

    // The legs held in the report against the legs planned; the two differ when the flight was
    // stopped early.
    std::string out = "streetscene benchmark, " + report.Mode + ", " + std::to_string(report.Width) + "x" +
                      std::to_string(report.Height) + ": " + std::to_string(report.Legs.size()) + " of " +
                      std::to_string(report.LegCount) + " legs, " + std::to_string(report.FramesPerLeg) +
                      " frames each\n";
    out += PadRight("leg", 5) + PadRight("from -> to", nameWidth) + PadLeft("frames", 8) + PadLeft("median ms", 11) +
           PadLeft("p99 ms", 9) + PadLeft("mean fps", 10) + "\n";
    for (size_t i = 0; i < report.Legs.size(); ++i) {
        const TLegTimes& leg = report.Legs[i];
        out += PadRight(std::to_string(i + 1), 5) + PadRight(LegName(leg), nameWidth) +
               PadLeft(std::to_string(leg.FrameMs.size()), 8) + PadLeft(Fixed(Median(leg.FrameMs), 2), 11) +
               PadLeft(Fixed(Percentile(leg.FrameMs, 99), 2), 9) + PadLeft(Fixed(MeanFps(leg.FrameMs), 2), 10) + "\n";
    }
    // The whole run is worked out from the pooled frames, not from the rows above: the slowest
    // hundredth may lie in a single leg, and averaging the rows would hide that.
    const std::vector<double> all = AllFrameTimes(report);
    out += "whole run: " + std::to_string(all.size()) + " frames, mean " + Fixed(MeanFps(all), 2) + " fps, 1% low " +
           Fixed(OnePercentLowFps(all), 2) + " fps" + (report.Complete ? "" : " (stopped early)") + "\n";
    // With every tile drawn there is nothing to count, so the line says so instead of showing
    // zeros.
    if (report.Literal)
        out += "tiles left out: none, every tile drawn (--literal)\n";
    else
        out += "tiles left out per frame: " + Fixed(report.OutsideTilesPerFrame, 0) + " outside the view, " +
               Fixed(report.HiddenTilesPerFrame, 0) + " unable to reach a pixel, " +
               Fixed(report.OccludedTilesPerFrame, 0) + " of them behind something nearer (--literal draws them all)\n";
    out += "GL renderer: " + report.Renderer + "\n";
    out += "GL version: " + report.Version + "\n";
    out += "size: " + std::to_string(report.Width) + "x" + std::to_string(report.Height) + "\n";
    out += "CPU threads: " + std::to_string(report.CpuThreads) + "\n";
    return out;
}

std::string FormatReportJson(const TBenchmarkReport& report)
{
    const std::vector<double> all = AllFrameTimes(report);
    std::string out = "{\n";
    // Names and GL strings go through JsonString, since a quote or backslash in one would break
    // the file. Fractions go through Fixed, which writes a point in any locale.
    out += "  \"mode\": " + JsonString(report.Mode) + ",\n";
    out += "  \"complete\": " + std::string(report.Complete ? "true" : "false") + ",\n";
    out += "  \"width\": " + std::to_string(report.Width) + ",\n";
    out += "  \"height\": " + std::to_string(report.Height) + ",\n";
    out += "  \"gl_renderer\": " + JsonString(report.Renderer) + ",\n";
    out += "  \"gl_version\": " + JsonString(report.Version) + ",\n";
    out += "  \"cpu_threads\": " + std::to_string(report.CpuThreads) + ",\n";
    out += "  \"literal\": " + std::string(report.Literal ? "true" : "false") + ",\n";
    out += "  \"outside_tiles_per_frame\": " + Fixed(report.OutsideTilesPerFrame, 1) + ",\n";
    out += "  \"hidden_tiles_per_frame\": " + Fixed(report.HiddenTilesPerFrame, 1) + ",\n";
    out += "  \"occluded_tiles_per_frame\": " + Fixed(report.OccludedTilesPerFrame, 1) + ",\n";
    out += "  \"legs_planned\": " + std::to_string(report.LegCount) + ",\n";
    out += "  \"frames_per_leg\": " + std::to_string(report.FramesPerLeg) + ",\n";
    // The frames in the report, fewer than legs_planned times frames_per_leg after an early stop.
    out += "  \"frames\": " + std::to_string(all.size()) + ",\n";
    out += "  \"mean_fps\": " + Fixed(MeanFps(all), 2) + ",\n";
    out += "  \"one_percent_low_fps\": " + Fixed(OnePercentLowFps(all), 2) + ",\n";
    out += "  \"legs\": [";
    for (size_t i = 0; i < report.Legs.size(); ++i) {
        const TLegTimes& leg = report.Legs[i];
        // The comma goes before each leg but the first, because JSON allows none after the last.
        // The std::string is needed, as two plain literals cannot be added.
        out += std::string(i ? "," : "") + "\n    {\"from\": " + JsonString(leg.From) +
               ", \"to\": " + JsonString(leg.To) + ", \"frames\": " + std::to_string(leg.FrameMs.size()) +
               ", \"median_ms\": " + Fixed(Median(leg.FrameMs), 2) +
               ", \"p99_ms\": " + Fixed(Percentile(leg.FrameMs, 99), 2) +
               ", \"mean_fps\": " + Fixed(MeanFps(leg.FrameMs), 2) +
               ",\n     \"frame_ms\": " + JsonNumbers(leg.FrameMs, 3) + "}";
    }
    // With no legs the bracket closes on the same line, giving "legs": [].
    out += report.Legs.empty() ? "]\n" : "\n  ]\n";
    return out + "}\n";
}
