// SPDX-License-Identifier: MIT
// The benchmark's flight: the camera path flown as a closed loop, leg by leg
// from each view to the next and from the last back to the first, with the
// eye, the look-at point and the up vector moved smoothly between them, as a
// recorded demo would move them.
//
// Rule: a leg's camera at t = 0 is exactly its first view and at t = 1
// exactly its last (bit for bit), and every coordinate moves monotonically
// in between, so a leg sampled at t = i / n for i = 0..n-1 shows n different
// frames and the next leg takes over exactly where it ends.
#pragma once

#include <string>
#include <vector>

#include "navigation/CameraPath.h"

struct TFlightLeg {
    std::string From;  // names of the views it starts and ends at
    std::string To;
    TCamera Start;
    TCamera End;
};

// One leg per view of the path: view k to view k + 1, the last back to the first.
std::vector<TFlightLeg> FlightLegs(const std::vector<TPathView>& path);

// The camera at fraction t (0..1) of a leg.
TCamera FlightCamera(const TFlightLeg& leg, double t);

// The camera of frame `frame` (0..framesPerLeg - 1) of a leg of framesPerLeg frames.
TCamera FlightFrame(const TFlightLeg& leg, int frame, int framesPerLeg);
