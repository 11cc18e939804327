// SPDX-License-Identifier: MIT
// The benchmark's flight: legs chain the path's views into a closed loop,
// start and end exactly at them, move every coordinate monotonically, and
// give a different frame at every step, with a usable look direction.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "navigation/CameraFlight.h"

namespace {

bool Same(const TCamera& a, const TCamera& b)
{
    return std::memcmp(&a, &b, sizeof(TCamera)) == 0;
}

const double TCamera::*const kFields[] = {&TCamera::EyeX,    &TCamera::EyeY,    &TCamera::EyeZ,
                                          &TCamera::CenterX, &TCamera::CenterY, &TCamera::CenterZ,
                                          &TCamera::UpX,     &TCamera::UpY,     &TCamera::UpZ};

TEST(CameraFlightTest, LegsStartAndEndExactlyAtThePathsViewsAndCloseTheLoop)
{
    const std::vector<TPathView> path = CameraPath();
    const std::vector<TFlightLeg> legs = FlightLegs(path);
    ASSERT_EQ(legs.size(), path.size());
    for (size_t k = 0; k < legs.size(); ++k) {
        const TPathView& to = path[(k + 1) % path.size()];
        SCOPED_TRACE(legs[k].From + " -> " + legs[k].To);
        EXPECT_EQ(legs[k].From, path[k].Name);
        EXPECT_EQ(legs[k].To, to.Name);
        EXPECT_TRUE(Same(FlightCamera(legs[k], 0.0), path[k].Camera));
        EXPECT_TRUE(Same(FlightCamera(legs[k], 1.0), to.Camera));
        EXPECT_TRUE(Same(FlightFrame(legs[k], 0, 37), path[k].Camera));
    }
}

TEST(CameraFlightTest, EveryCoordinateMovesMonotonicallyAndTheEyeGoesAwayFromTheStart)
{
    for (const TFlightLeg& leg : FlightLegs(CameraPath())) {
        SCOPED_TRACE(leg.From + " -> " + leg.To);
        constexpr int kFrames = 1000;
        TCamera previous = FlightFrame(leg, 0, kFrames);
        double previousDistance = 0;
        for (int f = 1; f <= kFrames; ++f) {
            const TCamera now = FlightFrame(leg, f, kFrames);
            for (const auto field : kFields) {
                const double direction = leg.End.*field - leg.Start.*field;
                const double step = now.*field - previous.*field;
                EXPECT_GE(step * direction, 0) << "frame " << f;
                if (direction == 0) {
                    EXPECT_EQ(step, 0) << "frame " << f;
                }
            }
            const double distance =
                std::hypot(now.EyeX - leg.Start.EyeX, now.EyeY - leg.Start.EyeY, now.EyeZ - leg.Start.EyeZ);
            EXPECT_GE(distance, previousDistance) << "frame " << f;
            previousDistance = distance;
            previous = now;
        }
    }
}

TEST(CameraFlightTest, EveryFrameOfTheLoopDiffersFromTheOneBeforeAndLooksSomewhere)
{
    // As the benchmark flies it, with a short and the default leg length.
    for (const int framesPerLeg : {1, 2, 60}) {
        std::vector<TCamera> frames;
        for (const TFlightLeg& leg : FlightLegs(CameraPath()))
            for (int f = 0; f < framesPerLeg; ++f)
                frames.push_back(FlightFrame(leg, f, framesPerLeg));
        for (size_t i = 0; i < frames.size(); ++i) {
            const TCamera& c = frames[i];
            const TCamera& next = frames[(i + 1) % frames.size()];
            EXPECT_FALSE(Same(c, next)) << framesPerLeg << " per leg, frame " << i;
            // The look-at transform needs a look direction that is not
            // zero and not along the up vector.
            const double dx = c.CenterX - c.EyeX, dy = c.CenterY - c.EyeY, dz = c.CenterZ - c.EyeZ;
            const double cx = dy * c.UpZ - dz * c.UpY, cy = dz * c.UpX - dx * c.UpZ, cz = dx * c.UpY - dy * c.UpX;
            EXPECT_GT(std::hypot(cx, cy, cz), 0.1) << framesPerLeg << " per leg, frame " << i;
        }
    }
}

}  // namespace
