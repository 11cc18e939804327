// SPDX-License-Identifier: MIT
// The program inside a nested X server (Xephyr), whose pointer follows the
// host pointer by position and ignores the program's warps, as a virtual
// machine's tablet pointer or a remote desktop's does. The hand moves the
// host pointer; the view must follow it one to one: a sweep and the sweep
// back return to the start view, a single jump turns by the whole jump, and
// stillness changes nothing. Run by tests/window/nested.sh, which starts
// the nested server; skipped elsewhere.
#include "tests/window/WindowHarness.h"

#include <cstdlib>
#include <sstream>
#include <string>

namespace {

// Where the hand rests: the host position over the nested screen's centre.
TPoint HostRest()
{
    const char* at = std::getenv("STREETSCENE_NESTED_AT");  // the nested screen's (0, 0) on the host
    int x = 0, y = 0;
    if (at)
        std::istringstream(at) >> x >> y;
    const TRect screen = PrimaryDeviceRect();
    return {x + screen.W / 2, y + screen.H / 2};
}

class NestedServerTest : public WindowTest {
protected:
    void SetUp() override
    {
        if (!HostDisplay())
            GTEST_SKIP() << "runs inside a nested X server (tests/window/nested.sh)";
        // The hand rests over the middle of the nested screen before the
        // program starts, as a user's does.
        const TPoint rest = HostRest();
        ASSERT_EQ(HostXdotool("mousemove " + std::to_string(rest.X) + " " + std::to_string(rest.Y)), 0);
        WindowTest::SetUp();
        if (HasFatalFailure())
            return;
        Xdotool("key 1");  // straight along -Z, on the look circle
        ASSERT_TRUE(WaitFor([] {
            const TCamera c = LockedCamera();
            return c.CenterX == c.EyeX;
        }));
        hand_ = PointerDevicePosition();
        ASSERT_EQ(StillnessAt(hand_), "");
        start_ = LockedCamera();
    }
    TPoint hand_{};
    TCamera start_{};
};

TEST_F(NestedServerTest, ASweepAndTheSweepBackReturnToTheStartView)
{
    ASSERT_EQ(HostXdotool(RelativeMoves(20, 6, 0, 17)), 0);
    QTest::qWait(300);
    EXPECT_NEAR(LockedCamera().CenterX, start_.CenterX + 120 / 200.0, 1e-9) << "one to one with the hand";
    ASSERT_EQ(HostXdotool(RelativeMoves(20, -6, 0, 17)), 0);
    EXPECT_EQ(StillnessAt(hand_), "") << "1.5 s of stillness changes nothing, the pointer stays with the hand";
    const TCamera end = LockedCamera();
    EXPECT_NEAR(end.CenterX, start_.CenterX, 1e-9);
    EXPECT_NEAR(end.CenterY, start_.CenterY, 1e-9);
    EXPECT_NEAR(end.CenterZ, start_.CenterZ, 1e-9);
}

TEST_F(NestedServerTest, ASingleJumpTurnsByTheWholeJump)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        const TCamera before = LockedCamera();
        ASSERT_EQ(HostXdotool("mousemove_relative -- 60 -20"), 0);
        EXPECT_EQ(StillnessAt({hand_.X + 60, hand_.Y - 20}), "") << "attempt " << attempt;
        EXPECT_NEAR(LockedCamera().CenterX, before.CenterX + 0.3, 1e-9) << "attempt " << attempt;
        EXPECT_NEAR(LockedCamera().CenterY, before.CenterY + 0.1, 1e-9) << "attempt " << attempt;
        ASSERT_EQ(HostXdotool("mousemove_relative -- -60 20"), 0);
        EXPECT_EQ(StillnessAt(hand_), "") << "attempt " << attempt;
        EXPECT_NEAR(LockedCamera().CenterX, before.CenterX, 1e-9) << "attempt " << attempt;
        EXPECT_NEAR(LockedCamera().CenterY, before.CenterY, 1e-9) << "attempt " << attempt;
    }
}

}  // namespace
