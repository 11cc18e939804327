// SPDX-License-Identifier: MIT
// The benchmark command's options as values. No toolkit, no GL.
#pragma once

#include <string>
#include <string_view>

struct TBenchmarkOptions {
    bool Offscreen = false;  // the headless context instead of the window
    int Width = 0;           // 0: the window fills its monitor; offscreen 1920x1080
    int Height = 0;
    int FramesPerLeg = 60;
    std::string JsonFile;  // empty: none written
    std::string PlotFile;
    int PlotWidth = 1280;
    int PlotHeight = 720;
};

inline constexpr int kOffscreenBenchmarkWidth = 1920;
inline constexpr int kOffscreenBenchmarkHeight = 1080;
inline constexpr int kMaxFramesPerLeg = 100000;
// The plot is drawn after the whole flight: a size that cannot be held in
// memory must be refused before it, not found after.
inline constexpr int kMaxPlotSide = 16384;

// Frames per leg, a whole number from 1 to kMaxFramesPerLeg; empty on
// success, else the one-line reason.
std::string ParseFramesPerLeg(std::string_view text, int& frames);
