// SPDX-License-Identifier: MIT
// Whole frames rendered on the headless context and read back bit for bit,
// for the tests that hold the program's frame (tiles outside the view and
// hidden faces left out) to the literal frame (every tile drawn).
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "navigation/Navigation.h"

// The colour (RGBA bytes) and depth (the buffer's integers) of every pixel.
struct TPicture {
    int Width = 0, Height = 0;
    std::vector<unsigned char> Colour;
    std::vector<GLuint> Depth;
};

TPicture ReadPicture(int width, int height);

// Pixels whose colour or depth differ, and the first of them (x, y from the
// bottom left; -1 when there is none).
struct TPictureDifference {
    int Pixels = 0;
    int FirstX = -1, FirstY = -1;
};
TPictureDifference ComparePictures(const TPicture& a, const TPicture& b);
std::string Describe(const TPicture& a, const TPicture& b, const TPictureDifference& d);

// Runs draw() with tile skipping on or off; returns the tiles it left out:
// outside the view, and hidden (by their own solid or behind another
// building), of which Occluded behind another building. The switch is on
// again afterwards.
struct TLeftOut {
    int64_t Skipped = 0, Hidden = 0, Occluded = 0;
};
TLeftOut WithSkipping(bool on, const std::function<void()>& draw);

// Immediate-mode points far outside the clip volume: they reach no pixel, but
// move the place where the driver's buffer for begin/end vertices fills up
// and splits the next frame's batches, as a different amount of drawing
// before a frame does in the program.
void FillImmediateBuffer(int points);

// One whole frame of width x height seen from cam, skipping on or off, after
// `precedingPoints` points of other immediate-mode drawing; then its pixels.
TPicture RenderPicture(int width, int height, const TCamera& cam, bool skipping, int precedingPoints = 0,
                       TLeftOut* leftOut = nullptr);
