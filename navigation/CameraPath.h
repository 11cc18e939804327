// SPDX-License-Identifier: MIT
// The camera path: views a user reaches with the program's own navigation,
// from the start view through the look keys, walking, climbing and looking
// down. Defined once, used by the frame tests and the frame benchmark.
//
// Each view is produced by running the navigation operations (InitNavigation,
// the look keys, mouse look, held W with the tick's motion step) on the
// navigation records, which are saved before and restored after, so the
// caller sees them unchanged. Not for use while the tick thread runs.
#pragma once

#include <string>
#include <vector>

#include "navigation/Navigation.h"

struct TPathView {
    std::string Name;
    TCamera Camera;
};

std::vector<TPathView> CameraPath();
