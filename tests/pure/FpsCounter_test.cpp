// SPDX-License-Identifier: MIT
// The frames-per-second monitor.
#include <gtest/gtest.h>

#include "commands/FloatText.h"
#include "commands/Readouts.h"
#include "scene/Frame.h"

namespace {

TEST(FpsCounter, MeasuringWindowsTable)
{
    struct Case {
        const char* name;
        TFpsCounter start;
        uint32_t now;
        bool updates;
        float rate;        // when it updates
        const char* text;  // the read-out of the rate
    };
    const Case cases[] = {
        // The first frame closes the first window at once: WindowStart is 0.
        {"first frame", {0, 0, 0.0f}, 50000, true, 1000.0f / 50000.0f, "0.0199999995529652"},
        {"exactly 1000 ms is not enough", {59, 2000, 7.0f}, 3000, false, 7.0f, "7"},
        // The digits of the single-precision value, not of the exact quotient.
        {"1001 ms is", {59, 2000, 7.0f}, 3001, true, static_cast<float>(60000.0 / 1001.0), "59.9400596618652"},
        {"101 frames in 1010 ms", {100, 5000, 0.0f}, 6010, true, 100.0f, "100"},
        {"across the 32-bit wrap",
         {29, 0xFFFFFF00u, 0.0f},
         0x000002F5u,
         true,
         static_cast<float>(30000.0 / 1013.0),
         "29.6150054931641"},
    };
    for (const Case& c : cases) {
        TFpsCounter fps = c.start;
        UpdateFpsCounter(fps, c.now);
        EXPECT_EQ(fps.FramesPerSecond, c.rate) << c.name;
        EXPECT_EQ(FpsReadout(fps.FramesPerSecond), c.text) << c.name;
        if (c.updates) {
            EXPECT_EQ(fps.FrameCount, 0) << c.name;
            EXPECT_EQ(fps.WindowStart, c.now) << c.name;
        } else {
            EXPECT_EQ(fps.FrameCount, c.start.FrameCount + 1) << c.name;
            EXPECT_EQ(fps.WindowStart, c.start.WindowStart) << c.name;
        }
    }
}

}  // namespace
