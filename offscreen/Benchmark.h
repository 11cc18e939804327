// SPDX-License-Identifier: MIT
// The benchmark command: the camera flies the camera path as a closed loop
// (navigation/CameraFlight.h), a fixed number of frames per leg, either in
// the program's real window (the frame the window draws, from the start state
// with the lamps lit) or on the headless context without any display. One
// line per finished leg goes to standard output as the flight goes on, then
// the table of FrameTimes.h; on request the same figures as JSON and a plot
// of every frame time.
//
// Frame time: in the window, the time from one presented frame to the next
// (what the user sees); offscreen, the frame up to glFinish.
//
// Exit status: 0 when every leg was flown and every file written; 1 when the
// user stopped the flight (Escape: the legs done so far are still printed),
// no GL context could be made, or a file could not be written.
#pragma once

#include <QString>

#include "offscreen/headless/FrameTimes.h"
#include "options/BenchmarkOptions.h"

// The flight on the headless context. Needs no display and no application
// object; a plot makes its own offscreen one.
int RunOffscreenBenchmark(int argc, char** argv, const TBenchmarkOptions& options);

// The flight in the program's window; the QApplication exists.
int RunWindowBenchmark(const TBenchmarkOptions& options);

// What the two share: the problem with an output file's place, checked before
// the flight ("" when none), and the printing and writing of the results,
// which returns the exit status.
std::string BenchmarkOutputProblem(const TBenchmarkOptions& options);
// Standard output at once (the progress lines must show as the flight goes).
void PrintOut(const std::string& text);
// The renderer and version strings of the current GL context, into the report.
void ReadGLStrings(TBenchmarkReport& report);
// A report of no legs yet, with what is known before the flight (whether
// every tile is drawn, too).
TBenchmarkReport NewReport(const std::string& mode, size_t legCount, int framesPerLeg);
// Counting the tiles the frames leave out: from zero when the timed frames
// begin, and into the report, per timed frame, when they are done.
void StartCountingTiles();
void ReadTileCounts(TBenchmarkReport& report);
int FinishBenchmark(const TBenchmarkReport& report, const TBenchmarkOptions& options);

// The plot of every frame time (one point per frame, legs marked, the median
// as a line) as a picture of the given size. Needs a QGuiApplication.
class QImage;
QImage PlotFrameTimes(const TBenchmarkReport& report, int width, int height);
