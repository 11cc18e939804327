// SPDX-License-Identifier: MIT
// The benchmark's options; see BenchmarkOptions.h.
#include "options/BenchmarkOptions.h"

#include "options/SnapshotOptions.h"

// Parses into a local, so frames keeps its old value on a refusal: for "12x" WholeNumber stores 12
// before returning false.
std::string ParseFramesPerLeg(std::string_view text, int& frames)
{
    int n = 0;
    if (!WholeNumber(text, n) || n < 1 || n > kMaxFramesPerLeg)
        return "invalid frame count '" + std::string(text) + "': expected a whole number from 1 to " +
               std::to_string(kMaxFramesPerLeg);
    frames = n;
    return {};
}
