// SPDX-License-Identifier: MIT
// The camera path: each view is where the program's own navigation takes the
// user, and building the path leaves the navigation records as they were.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "navigation/CameraPath.h"
#include "navigation/Look.h"
#include "navigation/Navigation.h"

namespace {

// The look direction of a camera, and the eye in scene coordinates (the
// frame's model offset puts the scene 7 units further along -Z than the camera).
struct Look {
    double dx, dy, dz;
};
Look Direction(const TCamera& c)
{
    return {c.CenterX - c.EyeX, c.CenterY - c.EyeY, c.CenterZ - c.EyeZ};
}

const TCamera kStart = kStartCamera;

TEST(CameraPathTest, HasTheViewsAUserReaches)
{
    const std::vector<TPathView> path = CameraPath();
    ASSERT_EQ(path.size(), 9u);

    const TCamera& start = path[0].Camera;
    EXPECT_EQ(path[0].Name, "start");
    EXPECT_DOUBLE_EQ(start.EyeZ, kStart.EyeZ);
    EXPECT_DOUBLE_EQ(start.CenterX, kStart.CenterX);
    EXPECT_DOUBLE_EQ(start.CenterY, kStart.CenterY);

    // The look keys: toward -Z, +X, +Z, -X from the start position.
    const Look keys[] = {{0, 1, -3}, {3, 1, 0}, {0, 1, 3}, {-3, 1, 0}};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(path[1 + k].Name);
        const Look d = Direction(path[1 + k].Camera);
        EXPECT_NEAR(d.dx, keys[k].dx, 1e-12);
        EXPECT_NEAR(d.dy, keys[k].dy, 1e-12);
        EXPECT_NEAR(d.dz, keys[k].dz, 1e-12);
        EXPECT_DOUBLE_EQ(path[1 + k].Camera.EyeZ, kStart.EyeZ);
    }

    // Twenty steps along the start view: a tenth of the horizontal look
    // vector each, climbing a tenth of the pitch each.
    const TCamera& walked = path[5].Camera;
    EXPECT_NEAR(walked.EyeX, 0.1 - 20 * 0.04, 1e-5);
    EXPECT_NEAR(walked.EyeZ, 1 - 20 * 0.3, 1e-5);
    EXPECT_NEAR(walked.EyeY, 3 + 20 * 0.1, 1e-5);

    // The far end of the road along Z (scene z up to 119), level, looking back toward -Z.
    const TCamera& farEnd = path[6].Camera;
    const Look back = Direction(farEnd);
    EXPECT_GT(farEnd.EyeZ + 7, 105);
    EXPECT_LT(farEnd.EyeZ + 7, 119);
    EXPECT_LT(back.dz, 0);
    EXPECT_DOUBLE_EQ(back.dy, 0);

    // High above after climbing, looking down.
    const TCamera& high = path[7].Camera;
    EXPECT_GT(high.EyeY, 30);
    EXPECT_LT(Direction(high).dy, -3);

    // Looking at the ground from the start position: steeper than 45 degrees.
    const Look ground = Direction(path[8].Camera);
    EXPECT_DOUBLE_EQ(path[8].Camera.EyeY, kStart.EyeY);
    EXPECT_LT(ground.dy, -std::hypot(ground.dx, ground.dz));
}

TEST(CameraPathTest, LeavesTheNavigationRecordsAsTheyWere)
{
    ResetNavigationRecords();
    Camera = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    LookState = {-1, 1, 11.5f, 12.5f};
    MotionState.HeldS = 1;
    CameraPath();
    EXPECT_DOUBLE_EQ(Camera.EyeX, 1);
    EXPECT_DOUBLE_EQ(Camera.UpZ, 9);
    EXPECT_EQ(LookState.mnojX1, -1);
    EXPECT_FLOAT_EQ(LookState.LastMouseY, 12.5f);
    EXPECT_EQ(MotionState.HeldS, 1);
    EXPECT_EQ(MotionState.HeldW, 0);
    ResetNavigationRecords();
}

}  // namespace
