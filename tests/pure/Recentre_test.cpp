// Re-centring the pointer against a model of the window system: the pointer,
// and the queue of motion events it has sent that the program has not yet
// handled. Whatever the order of warps, user moves and event delivery, the
// look model must receive exactly the user's own travel.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <random>

#include "navigation/Look.h"
#include "navigation/Navigation.h"
#include "navigation/Recentre.h"

namespace {

constexpr TPoint kCentre{960, 540};

class FakeDesktop {
public:
    TPoint pointer{320, 240};
    std::deque<TPoint> queued;  // sent by the server, not yet handled
    int warps = 0;
    bool warpWorks = true;
    bool dropWarpEvents = false;
    int handMoveDuringWarp = 0;  // pixels the hand moves right after the warp
    uint32_t nowMs = 0;
    long travelX = 0, travelY = 0;

    // The pointer stands at p and the program has seen it there.
    void StartAt(TPoint p)
    {
        pointer = p;
        ResyncLookReference(p, {0, 0});
        NoteMouseEvent(p, p);
    }
    void UserMove(int dx, int dy)
    {
        pointer = {pointer.X + dx, pointer.Y + dy};
        travelX += dx;
        travelY += dy;
        queued.push_back(pointer);
    }
    void Recentre()
    {
        RecentrePointer(kCentre, {0, 0}, nowMs, [this] { return pointer; }, [this](int x, int y) {
            ++warps;
            if (!warpWorks || (pointer == TPoint{x, y}))
                return;
            pointer = {x, y};
            if (!dropWarpEvents)
                queued.push_back(pointer);
            if (handMoveDuringWarp != 0)
                UserMove(handMoveDuringWarp, 0);
        });
    }
    void Deliver(size_t n = SIZE_MAX)
    {
        for (; n > 0 && !queued.empty(); --n) {
            const TPoint p = queued.front();
            queued.pop_front();
            NoteMouseEvent(p, p);
            MouseLook(p.X, p.Y);
        }
    }
};

class RecentreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetNavigationRecords();
        InitNavigation([](int, int) {});
        // Look straight along -Z, level, so that sweeps stay inside the look circle.
        Camera.CenterX = Camera.EyeX;
        Camera.CenterY = Camera.EyeY;
        start_ = Camera;
    }
    // The look model applied to the whole travel at once.
    void ExpectWholeTravel(const FakeDesktop& d) const
    {
        EXPECT_NEAR(Camera.CenterX - start_.CenterX, d.travelX / 200.0, 1e-9);
        EXPECT_NEAR(Camera.CenterY - start_.CenterY, -d.travelY / 200.0, 1e-9);
    }
    TCamera start_{};
};

TEST_F(RecentreTest, EventsQueuedBeforeTheWarpAreMeasuredFromTheUsersPosition)
{
    FakeDesktop d;
    for (int i = 0; i < 3; ++i)
        d.UserMove(-10, 0);
    d.Recentre();  // while three moves still wait to be handled
    d.UserMove(-10, 0);
    d.UserMove(-10, 2);
    d.Deliver();
    ExpectWholeTravel(d);
    EXPECT_EQ(d.warps, 1);
    EXPECT_FALSE(RecentreState.WarpPending);
    EXPECT_EQ(LookState.LastMouseX, 940.0f) << "the last move, measured from the centre";
    EXPECT_EQ(LookState.LastMouseY, 542.0f);
}

TEST_F(RecentreTest, WarpsOwnEventFindsNoMovement)
{
    FakeDesktop d;
    d.UserMove(300, 0);
    d.Deliver();
    const TCamera before = Camera;
    d.Recentre();
    d.Deliver();
    EXPECT_EQ(Camera.CenterX, before.CenterX);
    EXPECT_EQ(Camera.CenterY, before.CenterY);
    EXPECT_EQ(LookState.LastMouseX, 960.0f);
    EXPECT_EQ(LookState.LastMouseY, 540.0f);
}

TEST_F(RecentreTest, UserPassingThroughTheCentreBeforeTheWarpIsNotTheWarp)
{
    FakeDesktop d;
    d.StartAt({950, 540});
    d.UserMove(10, 0);  // exactly through the centre
    d.UserMove(10, 0);
    d.Recentre();
    d.UserMove(5, 0);
    d.Deliver();
    ExpectWholeTravel(d);
}

TEST_F(RecentreTest, NoWarpWhenThePointerIsAtTheCentreOrAWarpIsInFlight)
{
    FakeDesktop d;
    d.StartAt(kCentre);
    d.Recentre();
    EXPECT_EQ(d.warps, 0) << "no move, so no event would come to wait for";
    EXPECT_FALSE(RecentreState.WarpPending);

    d.UserMove(-40, 0);
    d.Recentre();
    ASSERT_EQ(d.warps, 1);
    d.UserMove(-40, 0);
    d.nowMs += 50;
    d.Recentre();  // the first warp's event is still queued
    EXPECT_EQ(d.warps, 1);
    d.Deliver();
    ExpectWholeTravel(d);
}

TEST_F(RecentreTest, PointerThatCannotBeMovedMakesTheCentreTheReference)
{
    FakeDesktop d;
    d.warpWorks = false;
    d.UserMove(-50, 0);
    d.Deliver();
    d.Recentre();
    EXPECT_EQ(d.warps, 1);
    EXPECT_FALSE(RecentreState.WarpPending) << "nothing to wait for";
    EXPECT_EQ(LookState.LastMouseX, 960.0f);
    EXPECT_EQ(LookState.LastMouseY, 540.0f);
}

TEST_F(RecentreTest, HandMovingRightAfterTheWarpIsNoFailedWarp)
{
    FakeDesktop d;
    for (int i = 0; i < 5; ++i)
        d.UserMove(-10, 0);
    d.handMoveDuringWarp = -3;  // before the pointer is read back
    d.Recentre();
    d.handMoveDuringWarp = 0;
    EXPECT_TRUE(RecentreState.WarpPending) << "the warp's event is still to come";
    d.Deliver();
    ExpectWholeTravel(d);
}

TEST_F(RecentreTest, LostWarpEventIsGivenUpAfterTheTimeout)
{
    FakeDesktop d;
    d.dropWarpEvents = true;  // a modal box took it
    d.UserMove(-50, 0);
    d.Recentre();
    d.Deliver();
    ASSERT_TRUE(RecentreState.WarpPending);
    d.nowMs += kWarpEventTimeoutMs - 1;
    d.Recentre();
    EXPECT_EQ(d.warps, 1) << "still waiting";
    d.nowMs += 1;
    d.Recentre();
    EXPECT_FALSE(RecentreState.WarpPending) << "the pointer stands at the centre: nothing to do";
    EXPECT_EQ(LookState.LastMouseX, 960.0f);
    d.dropWarpEvents = false;
    d.travelX = 0;
    start_ = Camera;
    d.UserMove(-10, 0);
    d.Deliver();
    ExpectWholeTravel(d);
}

TEST_F(RecentreTest, ResyncTakesThePointerAsTheReference)
{
    FakeDesktop d;
    d.UserMove(-50, 0);
    d.Recentre();
    ResyncLookReference({700, 300}, {100, 0});
    EXPECT_FALSE(RecentreState.WarpPending);
    EXPECT_EQ(LookState.LastMouseX, 600.0f);
    EXPECT_EQ(LookState.LastMouseY, 300.0f);
}

// Hand-like sweeps with re-centrings and deliveries at random moments: slow
// frames leave many events queued across each warp.
TEST_F(RecentreTest, SweepsDeliverTheWholeTravelWhateverTheTiming)
{
    std::mt19937 rng(20261216);
    for (int round = 0; round < 200; ++round) {
        SetUp();
        FakeDesktop d;
        d.StartAt(kCentre);
        const int direction = round % 2 == 0 ? -1 : 1;
        std::uniform_int_distribution<int> step(1, 15), jitter(-2, 2), action(0, 5);
        for (int move = 0; move < 30; ++move) {
            d.UserMove(direction * step(rng), jitter(rng));
            switch (action(rng)) {
            case 0: d.nowMs += 50; d.Recentre(); break;
            case 1: d.Deliver(1); break;
            case 2: d.Deliver(); break;
            default: break;
            }
        }
        d.nowMs += 50;
        d.Recentre();
        d.Deliver();
        SCOPED_TRACE("round " + std::to_string(round));
        ExpectWholeTravel(d);
    }
}

}  // namespace
