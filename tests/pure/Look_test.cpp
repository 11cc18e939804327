// SPDX-License-Identifier: MIT
// The mouse-look rule, the look keys and the read-outs they feed.
#include <gtest/gtest.h>

#include <cmath>

#include "commands/Readouts.h"
#include "navigation/Look.h"
#include "navigation/Motion.h"

namespace {

// Look, camera and motion records are globals, so SetUp resets them before each test. Tests that
// loop over cases call it again by hand, because each MouseLook measures its travel from the
// position the previous one left.
class LookTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetNavigationRecords();
        InitNavigation([this](int x, int y) { cursor_ = {x, y}; });
    }
    // Starts off the screen, so finding (320, 240) here proves that InitNavigation called the
    // cursor callback.
    std::pair<int, int> cursor_{-1, -1};
};

constexpr const char* kInitialReadout =
    "EyeX = 0.1 | EyeY = 3 | EyeZ = 1 | CenterX = -0.3 | CenterY = 4 | CenterZ = -2 | "
    "UpX = 0 | UpY = 1 | UpZ = 0";

TEST_F(LookTest, InitNavigationPlacesCursorAndInitialCamera)
{
    EXPECT_EQ(cursor_, std::make_pair(320, 240));
    EXPECT_EQ(LookState.LastMouseX, 320.0f);
    EXPECT_EQ(LookState.LastMouseY, 240.0f);
    EXPECT_EQ(LookState.mnojX1, 1);
    EXPECT_EQ(LookState.mnojZ1, -1);
    EXPECT_EQ(CameraReadout(Camera), kInitialReadout);
}

TEST_F(LookTest, ZeroMovementTurnsNothing)
{
    // The cursor already stands at the recorded last position, so the travel is zero.
    EXPECT_FALSE(MouseLook(320, 240)) << "the multiplier read-out stays as it is";
    EXPECT_EQ(CameraReadout(Camera), kInitialReadout);
}

struct HorizontalCase {
    const char* name;
    int dx;  // pixels right of the start (320)
    double centerX;
    double centerZ;
    int mnojX1;
    const char* caption;
};

TEST_F(LookTest, HorizontalLookFromInitialCamera)
{
    // 200 pixels turn the view by one unit, and CenterX stays within 3 units of the eye at x 0.1.
    // 600 right gives -0.3 + 3 = 2.7; CenterZ then follows from the circle: 1 - sqrt(9 - 2.6 *
    // 2.6) = 1 - sqrt(2.24). 1000 right would give 4.7, so it stops at 3.1, where CenterZ equals
    // the eye's 1.
    const HorizontalCase cases[] = {
        {"600 right stays inside", 600, 2.7, 1 - std::sqrt(2.24), 1, "mnojX1 = 1 | mnojZ1 = -1"},
        {"1000 right stops at the edge", 1000, 3.1, 1.0, -1, "mnojX1 = -1 | mnojZ1 = 1"},
        {"600 left stops at the left edge", -600, -2.9, 1.0, -1, "mnojX1 = -1 | mnojZ1 = 1"},
        {"200 left stays inside", -200, -1.3, 1 - std::sqrt(9 - 1.4 * 1.4), 1, "mnojX1 = 1 | mnojZ1 = -1"},
    };
    for (const HorizontalCase& c : cases) {
        SetUp();
        EXPECT_TRUE(MouseLook(320 + c.dx, 240)) << c.name;
        EXPECT_NEAR(Camera.CenterX, c.centerX, 1e-9) << c.name;
        EXPECT_NEAR(Camera.CenterZ, c.centerZ, 1e-6) << c.name;
        EXPECT_EQ(LookState.mnojX1, c.mnojX1) << c.name;
        EXPECT_EQ(LookState.mnojZ1, -c.mnojX1) << c.name;
        EXPECT_EQ(MultiplierReadout(LookState), c.caption) << c.name;
        EXPECT_EQ(LookState.LastMouseX, static_cast<float>(320 + c.dx)) << c.name;
    }
}

TEST_F(LookTest, PastTheEdgeTheViewCarriesRoundTheCircle)
{
    MouseLook(1320, 240);  // stops at 3.1, pair flips
    // With mnojX1 at -1 the same hand movement now lowers CenterX: 3.1 - 3 = 0.1. CenterZ takes
    // the other half of the circle, 1 + 3 = 4.
    MouseLook(1920, 240);  // another 600 right
    EXPECT_NEAR(Camera.CenterX, 0.1, 1e-9);
    EXPECT_NEAR(Camera.CenterZ, 4.0, 1e-9);  // now facing +Z
    EXPECT_EQ(LookState.mnojX1, -1);
}

TEST_F(LookTest, ExactEdgeFlipsOnlyWhenMovingRight)
{
    // Eye at x 0 so that 600 pixels (3 units) land exactly on an edge.
    Camera.EyeX = 0;
    // Whole numbers keep the sum exact, so the comparisons below can ask for equality.
    Camera.CenterX = 0;
    MouseLook(920, 240);
    EXPECT_EQ(Camera.CenterX, 3.0);
    EXPECT_EQ(LookState.mnojX1, -1) << "moving right onto the edge flips";

    SetUp();
    Camera.EyeX = 0;
    Camera.CenterX = 0;
    MouseLook(-280, 240);
    EXPECT_EQ(Camera.CenterX, -3.0);
    EXPECT_EQ(LookState.mnojX1, 1) << "moving left onto the edge does not flip";
}

TEST_F(LookTest, AfterRWithEyeFarAwayTheNextEventSnapsToTheEdge)
{
    // With the eye at x 10 the circle spans 7 to 13, and a centre at x 0 lies far outside it. The
    // direction of a single pixel picks the edge, and both edges flip the pair.
    for (int direction : {-1, +1}) {
        SetUp();
        Camera.EyeX = 10;
        LookAtOriginLine();
        EXPECT_EQ(Camera.CenterX, 0);
        EXPECT_EQ(Camera.CenterY, 0);
        MouseLook(320 + direction, 240);
        EXPECT_EQ(Camera.CenterX, direction < 0 ? 7.0 : 13.0);
        EXPECT_EQ(LookState.mnojX1, -1);
        EXPECT_EQ(LookState.mnojZ1, 1);
    }
}

TEST_F(LookTest, VerticalBandOvershootsOnceThenHolds)
{
    MouseLook(320, -760);  // 1000 up
    EXPECT_DOUBLE_EQ(Camera.CenterY, 9.0);
    MouseLook(320, -860);  // further up: ignored, past the band
    EXPECT_DOUBLE_EQ(Camera.CenterY, 9.0);
    // The ignored move still updated the last mouse position. These 200 pixels count from -860 and
    // give 9 - 1 = 8; counted from -760 they would give 8.5.
    MouseLook(320, -660);  // 200 down
    EXPECT_DOUBLE_EQ(Camera.CenterY, 8.0);
}

TEST_F(LookTest, Key3ThenHorizontalMovementJumpsToMinusZ)
{
    // The key sets the centre but leaves mnojZ1 at -1, so the next horizontal move recomputes
    // CenterZ on the -Z half, close to -2.
    LookAlong(0, +1);  // key 3
    EXPECT_DOUBLE_EQ(Camera.CenterZ, 4.0);
    MouseLook(321, 240);
    EXPECT_LT(Camera.CenterZ, Camera.EyeZ);
}

TEST_F(LookTest, LookKeysTable)
{
    struct KeyCase {
        int dirX, dirZ;
        double cx, cz;
    };
    const KeyCase cases[] = {{0, -1, 0.1, -2.0}, {+1, 0, 3.1, 1.0}, {0, +1, 0.1, 4.0}, {-1, 0, -2.9, 1.0}};
    for (const KeyCase& c : cases) {
        SetUp();
        LookAlong(c.dirX, c.dirZ);
        EXPECT_DOUBLE_EQ(Camera.CenterX, c.cx);
        EXPECT_DOUBLE_EQ(Camera.CenterZ, c.cz);
        EXPECT_EQ(Camera.CenterY, 4.0);
        EXPECT_EQ(LookState.mnojX1, 1);
    }
}

TEST_F(LookTest, TenUpArrowsTiltTheUpVector)
{
    // Each call adds its step to UpX and takes it from UpZ, leaving UpY alone. Sums of 0.1 are not
    // exact in binary, hence the tolerance.
    for (int i = 0; i < 10; ++i)
        TiltUp(+0.1);
    EXPECT_NEAR(Camera.UpX, 1.0, 1e-9);
    EXPECT_EQ(Camera.UpY, 1.0);
    EXPECT_NEAR(Camera.UpZ, -1.0, 1e-9);
    TiltUp(-0.1);
    EXPECT_NEAR(Camera.UpX, 0.9, 1e-9);
    EXPECT_NEAR(Camera.UpZ, -0.9, 1e-9);
}

TEST_F(LookTest, MouseMoveRefreshesStepsOfHeldKeysOnly)
{
    StartWalking(TWalk::Forward);
    // A marker value that survives only if the mouse move leaves this step alone.
    MotionState.StepS = {7, 7};
    MouseLook(920, 240);  // look far to the right
    // Worked out after the look, so it uses the turned camera; a step kept from before the turn
    // would differ.
    const TStepVector expected = StepFor(TWalk::Forward, Camera);
    EXPECT_EQ(MotionState.StepW.X, expected.X);
    EXPECT_EQ(MotionState.StepW.Z, expected.Z);
    EXPECT_EQ(MotionState.StepS.X, 7.0f) << "S is not held: its step stays";
}

}  // namespace
