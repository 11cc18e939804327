// SPDX-License-Identifier: MIT
// The benchmark's options; see BenchmarkOptions.h.
#include "app/core/BenchmarkOptions.h"

#include <charconv>

// Accepts a whole number from 1 to kMaxFramesPerLeg and returns an empty string, or returns the
// refusal and leaves frames untouched; "12x" is refused because parsing stops before the end.
std::string ParseFramesPerLeg(std::string_view text, int& frames)
{
    int n = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, n);
    if (text.empty() || ec != std::errc() || ptr != end || n < 1 || n > kMaxFramesPerLeg)
        return "invalid frame count '" + std::string(text) + "': expected a whole number from 1 to " +
               std::to_string(kMaxFramesPerLeg);
    frames = n;
    return {};
}
