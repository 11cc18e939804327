// SPDX-License-Identifier: MIT
// Milliseconds since system start as a wrapping 32-bit count, for the fps monitor.
#pragma once

#include <cstdint>
#include <ctime>

inline uint32_t TickCountMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u +
                                 static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}
