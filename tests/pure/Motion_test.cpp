// SPDX-License-Identifier: MIT
// Walking and climbing from held keys.
#include <gtest/gtest.h>

#include "navigation/Look.h"
#include "navigation/Motion.h"

namespace {

// Holds and releases walk keys, then calls ApplyMotion once per tick to see how the eye and the
// look-at point travel together. StartWalking stores a step worked out from the view at that
// moment, and ApplyMotion applies the steps of held keys to both points, which keeps the view
// direction. A look key leaves a held step alone; the next MouseLook call refreshes it.
class MotionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetNavigationRecords();
        InitNavigation([](int, int) {});
    }
    static void Ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            ApplyMotion();
    }
};

TEST_F(MotionTest, WalkingForwardClimbsTowardTheLookAtPoint)
{
    StartWalking(TWalk::Forward);
    // The step is eye minus look-at point over ten: (0.1 + 0.3) / 10 = 0.04 and (1 + 2) / 10 =
    // 0.3. Walking forward subtracts it, so Z goes from 1 to 0.7.
    EXPECT_EQ(MotionState.StepW.X, 0.04f);
    EXPECT_EQ(MotionState.StepW.Z, 0.3f);
    ApplyMotion();
    EXPECT_NEAR(Camera.EyeX, 0.06, 1e-6);
    EXPECT_NEAR(Camera.EyeZ, 0.7, 1e-6);
    EXPECT_NEAR(Camera.EyeY, 3.1, 1e-6);
    EXPECT_NEAR(Camera.CenterY, 4.1, 1e-6);
    // Ten ticks in all cover the whole distance, so the eye arrives at the first look-at point,
    // (-0.3, 4, -2).
    Ticks(9);
    EXPECT_NEAR(Camera.EyeX, -0.3, 1e-5);
    EXPECT_NEAR(Camera.EyeY, 4.0, 1e-5);
    EXPECT_NEAR(Camera.EyeZ, -2.0, 1e-5);
    EXPECT_NEAR(Camera.CenterX, -0.7, 1e-5);
    EXPECT_NEAR(Camera.CenterY, 5.0, 1e-5);
    EXPECT_NEAR(Camera.CenterZ, -5.0, 1e-5);
}

TEST_F(MotionTest, WalkingBackSinksThroughTheGround)
{
    StartWalking(TWalk::Back);
    Ticks(10);
    EXPECT_NEAR(Camera.EyeY, 2.0, 1e-5);
    EXPECT_NEAR(Camera.EyeX, 0.5, 1e-5);
    EXPECT_NEAR(Camera.EyeZ, 4.0, 1e-5);
    Ticks(20);
    EXPECT_NEAR(Camera.EyeY, 0.0, 1e-5);
    Ticks(10);
    EXPECT_LT(Camera.EyeY, -0.9);
    EXPECT_NEAR(Camera.CenterY - Camera.EyeY, 1.0, 1e-5) << "the pitch is kept while sinking";
}

TEST_F(MotionTest, StrafingIsCrosswiseAndLevel)
{
    struct Case {
        TWalk walk;
        double dx, dz;
    };
    // A forward tick is (-0.04, -0.3) in X and Z. Both rows are at right angles to it: for Left,
    // 0.3 * 0.04 - 0.04 * 0.3 = 0.
    for (const Case& c : {Case{TWalk::Left, -0.3, 0.04}, Case{TWalk::Right, 0.3, -0.04}}) {
        SetUp();
        StartWalking(c.walk);
        ApplyMotion();
        EXPECT_NEAR(Camera.EyeX - 0.1, c.dx, 1e-6);
        EXPECT_NEAR(Camera.EyeZ - 1.0, c.dz, 1e-6);
        EXPECT_NEAR(Camera.CenterX + 0.3, c.dx, 1e-6);
        EXPECT_NEAR(Camera.CenterZ + 2.0, c.dz, 1e-6);
        EXPECT_EQ(Camera.EyeY, 3.0);
        EXPECT_EQ(Camera.CenterY, 4.0);
    }
}

TEST_F(MotionTest, LevelLookWalksWithoutClimbing)
{
    // Takes away the one unit of height difference that makes a walk climb or sink.
    Camera.CenterY = Camera.EyeY;
    StartWalking(TWalk::Forward);
    StartWalking(TWalk::Back);
    Ticks(5);
    EXPECT_EQ(Camera.EyeY, 3.0);
    EXPECT_EQ(Camera.CenterY, 3.0);
}

TEST_F(MotionTest, ForwardAndBackTogetherCancel)
{
    StartWalking(TWalk::Forward);
    StartWalking(TWalk::Back);
    Ticks(50);
    EXPECT_NEAR(Camera.EyeX, 0.1, 1e-9);
    EXPECT_NEAR(Camera.EyeY, 3.0, 1e-9);
    EXPECT_NEAR(Camera.EyeZ, 1.0, 1e-9);
    EXPECT_NEAR(Camera.CenterY, 4.0, 1e-9);
}

TEST_F(MotionTest, ReleaseStopsMotionButKeepsTheStep)
{
    StartWalking(TWalk::Forward);
    ApplyMotion();
    StopWalking(TWalk::Forward);
    const TCamera before = Camera;
    Ticks(3);
    EXPECT_EQ(Camera.EyeZ, before.EyeZ);
    EXPECT_EQ(MotionState.HeldW, 0);
    // Release clears only the held flag, so a leftover step is no sign of motion.
    EXPECT_EQ(MotionState.StepW.Z, 0.3f);
}

TEST_F(MotionTest, LookKeyDoesNotTurnAHeldWalk)
{
    StartWalking(TWalk::Forward);
    LookAlong(+1, 0);  // look toward +X
    ApplyMotion();
    EXPECT_NEAR(Camera.EyeZ, 0.7, 1e-6) << "still walking toward -Z";
    // The next mouse event recomputes the step from the new view.
    MouseLook(static_cast<int>(LookState.LastMouseX), static_cast<int>(LookState.LastMouseY));
    // The refresh came without any mouse movement. The key had put the look-at point at x 3.1, z
    // 1, so the step is (0.1 - 3.1) / 10 = -0.3 and (1 - 1) / 10 = 0.
    EXPECT_FLOAT_EQ(MotionState.StepW.X, -0.3f);
    EXPECT_FLOAT_EQ(MotionState.StepW.Z, 0.0f);
}

}  // namespace
