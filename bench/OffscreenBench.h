// The offscreen frame benchmark: the full scene from the initial camera on a
// headless Mesa context, our immediate-mode frame against the same frame's
// calls compiled once into a display list and replayed (the practical lower
// bound for this geometry on a software rasterizer).
#pragma once

struct TOffscreenResult {
    bool Ok;
    double OursMs;  // median wall time of SetupFrameMatrices + DrawFrameContents + glFinish
    double ListMs;  // median wall time of glCallList + glFinish
};

// Renders `frames` frames of each kind, alternating, at width x height.
// Sets the program's start-up records and GL state itself.
TOffscreenResult RunOffscreenBench(int width, int height, int frames);
