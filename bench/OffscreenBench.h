// SPDX-License-Identifier: MIT
// The offscreen frame benchmark on a headless Mesa context, full scene with
// the street lamps lit:
//  - along the camera path, per view: the literal frame (no tile
//    skipping), the same calls compiled once into a display list and
//    replayed (every tile with no call overhead, rasterized only once the
//    whole list is issued), and the program's own frame with tile skipping;
//  - the fragments per pixel that the literal and the program's frame
//    rasterize, and how many of them pass the depth test, and the program's
//    frame at 16x9 pixels, where next to nothing is rasterized;
//  - the lower bound: the frame that draws only the tiles and GLU objects
//    that win a pixel, its time, and what each frame draws;
//  - the program's choice of tiles and objects drawn the same way, without
//    the planning that chose them (so the planning's cost shows apart);
//  - the program's own frame alone from the start view, for the window mode.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Fragments per screen pixel of one frame (GL_SAMPLES_PASSED): all that are
// rasterized (counted with the depth test passing everything) and those that
// pass the frame's own depth test.
struct TFragments {
    double Rasterized, Passing;
};

// The scene groups in the order the frame draws them.
enum TSurplusGroup { sgSunAndLamps, sgKiosk, sgRoads, sgBuildings, sgLawns, sgCount };
extern const char* const SurplusGroupNames[sgCount];

struct TViewTiming {
    std::string Name;
    double LiteralMs;   // median wall time of the literal frame + glFinish
    double ListMs;      // median wall time of glCallList + glFinish
    double SkippingMs;  // median wall time of the program's frame + glFinish
    // The same at 16x9 pixels (the same view, next to nothing to
    // rasterize): the fixed cost of issuing, transforming and lighting.
    double FixedMs;
    // The CPU time of the thread that issues the program's frame (our code,
    // Mesa's vertex work, triangle setup and binning; not the rasterizer's
    // threads), median per frame: it leaves out the time the thread waits
    // for a core another process holds, which wall time counts.
    double IssuingCpuMs;
    TFragments Literal, Skipping;
    // The lower bound (offscreen/headless/LowerBound.h): the frame that
    // draws only what wins a pixel, at full size and at 16x9.
    double OracleMs, OracleFixedMs;
    // The tiles and objects the program's frame draws, drawn as the lower
    // bound is (the same probe), without the planning that chose them.
    double ChosenMs;
    // Tiles and GLU objects drawn by the literal frame, the program's frame
    // and the lower bound.
    int64_t LiteralTiles, ProgramTiles, OracleTiles;
    int64_t LiteralObjects, ProgramObjects, OracleObjects;
    // What the program's frame draws that the lower bound leaves out, by
    // scene group (TSurplusGroup), tiles and GLU objects together.
    int64_t Surplus[sgCount];
};

// Renders `frames` frames of each kind per view, the three kinds in turn.
// Empty when no headless context can be made.
std::vector<TViewTiming> RunPathBench(int width, int height, int frames);

// Writes one picture per view of the camera path into `dir`
// (surplus-VIEW.ppm): the lower bound's picture, darkened, and over it what
// the program's frame draws that the bound leaves out, drawn alone in its
// own colours, brightened and reddened. False when no headless context can
// be made or a file cannot be written.
bool WriteSurplusPictures(int width, int height, const std::string& dir);

// Median wall time of the program's frame (or, with `literal`, the literal
// frame) from view `view` of the camera path (0, the start view, when out
// of range), or a negative value when no headless context can be made.
double RunProgramFrameBench(int width, int height, int frames, int view = 0, bool literal = false);
