// The frames-per-second monitor.
#include <gtest/gtest.h>

#include "app/core/FloatText.h"
#include "scene/Frame.h"

namespace {

TEST(FpsCounter, MeasuringWindowsTable)
{
    struct Case {
        const char* name;
        TFpsCounter start;
        uint32_t now;
        bool updates;
        float rate;  // when it updates
    };
    const Case cases[] = {
        // The first frame closes the first window at once: WindowStart is 0.
        {"first frame", {0, 0, 0.0f}, 50000, true, 1000.0f / 50000.0f},
        {"exactly 1000 ms is not enough", {59, 2000, 7.0f}, 3000, false, 7.0f},
        {"1001 ms is", {59, 2000, 7.0f}, 3001, true, static_cast<float>(60000.0 / 1001.0)},
        {"101 frames in 1010 ms", {100, 5000, 0.0f}, 6010, true, 100.0f},
        {"across the 32-bit wrap", {29, 0xFFFFFF00u, 0.0f}, 0x000002F5u, true, static_cast<float>(30000.0 / 1013.0)},
    };
    for (const Case& c : cases) {
        TFpsCounter fps = c.start;
        UpdateFpsCounter(fps, c.now);
        EXPECT_EQ(fps.FramesPerSecond, c.rate) << c.name;
        if (c.updates) {
            EXPECT_EQ(fps.FrameCount, 0) << c.name;
            EXPECT_EQ(fps.WindowStart, c.now) << c.name;
        } else {
            EXPECT_EQ(fps.FrameCount, c.start.FrameCount + 1) << c.name;
            EXPECT_EQ(fps.WindowStart, c.start.WindowStart) << c.name;
        }
    }
}

TEST(FpsCounter, ReadoutShowsTheSinglePrecisionDigits)
{
    TFpsCounter fps{59, 2000, 0.0f};
    UpdateFpsCounter(fps, 3001);
    EXPECT_EQ(FloatText(fps.FramesPerSecond, "."), "59.9400596618652");
    fps = {100, 5000, 0.0f};
    UpdateFpsCounter(fps, 6010);
    EXPECT_EQ(FloatText(fps.FramesPerSecond, "."), "100");
}

}  // namespace
