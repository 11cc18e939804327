// SPDX-License-Identifier: MIT
// The pointer bookkeeping on small hand-made event streams, each showing one
// way the pointer world can interleave: events queued across a warp, a hand
// passing through the centre just before it, the menu's grab, the focus
// leaving while the pointer stays over the form, the start, and sequence
// numbers wrapping. The random model is in PointerWorld_test.cpp.
#include <gtest/gtest.h>

#include <vector>

#include "navigation/Look.h"
#include "navigation/Navigation.h"
#include "navigation/Recentre.h"

namespace {

constexpr TPoint kCentre{960, 540};
using K = TPointerEventKind;

class RecentreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetNavigationRecords();
        InitNavigation([](int, int) {});
        Camera.CenterX = Camera.EyeX;  // along -Z, level: the look model is linear here
        Camera.CenterY = Camera.EyeY;
        start_ = Camera;
        NoteFocus(true);
    }
    // A warp request: the next sequence number.
    uint32_t Warp(TPoint target)
    {
        warps_.push_back(target);
        return ++seq_;
    }
    TWarp WarpFn()
    {
        return [this](TPoint t) { return Warp(t); };
    }
    void Start(TPoint origin = {0, 0})
    {
        StartPointerHold(kCentre, origin, WarpFn());
        Event(K::Motion, seq_, kCentre);  // the start warp's own event
    }
    // One event as the program reads it; counted ones go to the look rule.
    void Event(K kind, uint32_t seq, TPoint root, bool overForm = true, uint16_t source = 2, uint32_t time = 0)
    {
        if (const auto client = NotePointerEvent({kind, seq, root, overForm, source, time, {{true, true}, {double(root.X), double(root.Y)}}}))
            MouseLook(client->X, client->Y);
    }
    // The hand stepping the pointer out of the form: the device's raw report
    // of the step comes first, as the server sends it, then the crossing.
    void HandLeaves(TPoint from, TPoint to)
    {
        const TAxes step{{true, true}, {double(to.X - from.X), double(to.Y - from.Y)}};
        NoteRawMotion({2, seq_, 0, step, step});
        Event(K::Leave, seq_, to);
    }
    // How far the view turned, in pixels of the look model.
    double TurnedX() const { return (Camera.CenterX - start_.CenterX) * 200; }
    double TurnedY() const { return -(Camera.CenterY - start_.CenterY) * 200; }

    uint32_t seq_ = 500;
    std::vector<TPoint> warps_;
    TCamera start_{};
};

TEST_F(RecentreTest, EventsQueuedAcrossAWarpAreMeasuredFromWhereEachBegan)
{
    Start();
    const uint32_t before = seq_;
    ASSERT_FALSE(RecentreAt(kCentre, WarpFn())) << "already at the centre";
    Event(K::Motion, before, {950, 540});
    ASSERT_TRUE(RecentreAt(kCentre, WarpFn()));
    // Queued before the server did the warp: from the last event.
    Event(K::Motion, before, {940, 540});
    Event(K::Motion, before, {960, 540});  // the hand passes through the centre
    Event(K::Motion, before, {955, 545});
    // After it: from the centre, whether the warp's own event came or not.
    Event(K::Motion, seq_, {957, 541});
    EXPECT_NEAR(TurnedX(), -10 - 10 + 20 - 5 - 3, 1e-9);
    EXPECT_NEAR(TurnedY(), 5 + 1, 1e-9);
    EXPECT_EQ(RecentreState.PendingCount, 0);
}

TEST_F(RecentreTest, TravelWhileTheMenuGrabsThePointerDoesNotCount)
{
    Start();
    Event(K::Motion, seq_, {965, 540});
    // The menu opens: the form sees the pointer leave, the menu gets the motion.
    Event(K::Leave, seq_, {965, 540});
    Event(K::Enter, seq_, {965, 540}, false);
    Event(K::Motion, seq_, {1085, 612}, false);
    // Closed with Escape: the pointer comes back to the form where it stands.
    Event(K::Leave, seq_, {1085, 612}, false);
    Event(K::Enter, seq_, {1085, 612});
    ASSERT_TRUE(RecentreAt(kCentre, WarpFn()));
    Event(K::Motion, seq_, kCentre);  // the warp's own event
    Event(K::Motion, seq_, {970, 540});
    EXPECT_NEAR(TurnedX(), 5 + 10, 1e-9);
    EXPECT_NEAR(TurnedY(), 0, 1e-9);
}

TEST_F(RecentreTest, TravelWithoutTheFocusDoesNotCountAndTheReferenceFollowsThePointer)
{
    Start();
    NoteFocus(false);  // another application took the focus; the pointer stays over the form
    Event(K::Motion, seq_, {1200, 700});
    NoteFocus(true);
    Event(K::Motion, seq_, {1210, 690});
    EXPECT_NEAR(TurnedX(), 10, 1e-9);
    EXPECT_NEAR(TurnedY(), -10, 1e-9);
}

TEST_F(RecentreTest, NothingCountsBeforeTheWindowFirstTakesThePointer)
{
    Event(K::Motion, seq_, {300, 200});
    Event(K::Motion, seq_, {370, 210});  // over the restored bounds, before covering the monitor
    EXPECT_FALSE(RecentreAt(kCentre, WarpFn())) << "no re-centring before the start";
    StartPointerHold(kCentre, {1920, 0}, WarpFn());
    Event(K::Motion, seq_ - 1, {380, 210});  // still from before the start's warp
    Event(K::Motion, seq_, {kCentre.X + 4, kCentre.Y});
    EXPECT_NEAR(TurnedX(), 4, 1e-9);
    EXPECT_NEAR(TurnedY(), 0, 1e-9);
    EXPECT_EQ(LookState.LastMouseX, static_cast<float>(kCentre.X + 4 - 1920)) << "client pixels";
}

TEST_F(RecentreTest, SequenceNumbersThatWrapStillOrderTheWarps)
{
    seq_ = 0xFFFFFFFEu;
    Start();
    Event(K::Motion, seq_, {950, 530});
    ASSERT_TRUE(RecentreAt(kCentre, WarpFn()));
    ASSERT_EQ(seq_, 0u);
    Event(K::Motion, 0xFFFFFFFFu, {945, 530});  // before the warp
    Event(K::Motion, 0u, {961, 541});           // after it
    EXPECT_NEAR(TurnedX(), -10 - 5 + 1, 1e-9);
    EXPECT_NEAR(TurnedY(), -10 + 1, 1e-9);
}

TEST_F(RecentreTest, ANewCentreWarpsAgainAndAnOriginChangeMovesTheReference)
{
    Start();
    Event(K::Motion, seq_, {980, 540});
    const TPoint newCentre{2880, 940};  // the primary moved to (1920, 400)
    ASSERT_TRUE(RecentreAt(newCentre, WarpFn()));
    SetClientOrigin({1920, 400});
    EXPECT_EQ(LookState.LastMouseX, 980.0f - 1920) << "same pointer, new client origin";
    EXPECT_FALSE(RecentreAt(newCentre, WarpFn())) << "that warp is still on its way";
    Event(K::Motion, seq_, {2881, 940});
    EXPECT_NEAR(TurnedX(), 20 + 1, 1e-9);
    EXPECT_EQ(warps_.back(), newCentre);
}

// A nested X server's pointer follows the host pointer by position: our
// warps move it, the next move puts it back where the hand is.
TEST_F(RecentreTest, APointerThatFollowsTheHandIsMeasuredFromTheHandAcrossWarps)
{
    Start();
    constexpr uint16_t kNested = 7;
    uint32_t time = 100;
    auto handAt = [&](TPoint p) {
        ++time;
        NoteRawMotion({kNested, seq_, time, {{true, true}, {double(p.X), double(p.Y)}}, {{true, true}, {double(p.X), double(p.Y)}}});
        Event(K::Motion, seq_, p, true, kNested, time);
    };
    handAt({966, 540});  // first seen: from where the pointer stood
    handAt({972, 540});
    ASSERT_TRUE(RecentreAt(kCentre, WarpFn())) << "a stepping pointer may still come";
    Event(K::Motion, seq_, kCentre, true, 2, ++time);  // the warp's own event: no raw report
    handAt({978, 543});  // from the hand at 972, not from the centre
    EXPECT_NEAR(TurnedX(), 18, 1e-9);
    EXPECT_NEAR(TurnedY(), 3, 1e-9);
    // The window layer leaves such a pointer where the hand put it.
    const size_t warps = warps_.size();
    HoldPointer(true, {0, 0, 1920, 1080}, WarpFn());
    EXPECT_EQ(warps_.size(), warps);
    // A stepping device then takes over: re-centring resumes, and its step
    // counts from where the pointer stood.
    NoteRawMotion({6, seq_, ++time, {{true, true}, {4, -2}}, {{true, true}, {4, -2}}});
    Event(K::Motion, seq_, {982, 541}, true, 6, time);
    EXPECT_NEAR(TurnedX(), 22, 1e-9);
    HoldPointer(true, {0, 0, 1920, 1080}, WarpFn());
    EXPECT_EQ(warps_.size(), warps + 1);
    EXPECT_EQ(warps_.back(), kCentre);
}

TEST_F(RecentreTest, AWindowSmallerThanItsMonitorIsHeldAtItsOwnCentreAndOnlyWhileItHoldsThePointer)
{
    const TRect window{27, 94, 500, 500};
    const TPoint centre{277, 344};
    HoldPointer(true, window, WarpFn());  // the start, not covering the monitor
    ASSERT_TRUE(RecentreState.Started);
    ASSERT_EQ(warps_.back(), centre);
    Event(K::Motion, seq_, centre);
    Event(K::Motion, seq_, {290, 344});
    // The pointer leaves the window: its travel up to the edge counts, and
    // nothing pulls it back.
    HandLeaves({290, 344}, {530, 350});
    const size_t warps = warps_.size();
    HoldPointer(true, window, WarpFn());
    EXPECT_EQ(warps_.size(), warps);
    Event(K::Enter, seq_, {520, 350});  // back in: the entry itself counts nothing
    HoldPointer(true, window, WarpFn());
    EXPECT_EQ(warps_.size(), warps + 1);
    EXPECT_EQ(warps_.back(), centre);
    HoldPointer(false, window, WarpFn());  // the menu is opening
    EXPECT_EQ(warps_.size(), warps + 1);
    EXPECT_NEAR(TurnedX(), 13 + 240, 1e-9);
    EXPECT_NEAR(TurnedY(), 6, 1e-9);
}

// A mode change disabled the monitor under the window for a moment, and the
// server moved the pointer onto the other monitor, off the window: once the
// window is placed again, the next hold takes the pointer back to the new
// centre without a turn, and travel counts from there.
TEST_F(RecentreTest, AfterTheWindowIsPlacedAgainTheHoldTakesThePointerBackWithoutATurn)
{
    Start();
    Event(K::Motion, seq_, {970, 540});
    const double turned = TurnedX();
    // Moved by the server, off the window: the crossing is sent to the form,
    // with no device's report before it.
    Event(K::Leave, seq_, {1300, 540});
    EXPECT_NEAR(TurnedX(), turned, 1e-9) << "the server's move turned the view";
    const TRect placed{0, 0, 1280, 1024};  // the new mode
    const size_t warps = warps_.size();
    HoldPointer(true, placed, WarpFn());
    ASSERT_EQ(warps_.size(), warps) << "not held: no warp while the pointer is off the window";
    RetakePointer();
    HoldPointer(true, placed, WarpFn());
    ASSERT_EQ(warps_.size(), warps + 1);
    EXPECT_EQ(warps_.back(), (TPoint{640, 512}));
    Event(K::Enter, seq_, {640, 512});  // the warp's own event: no turn
    EXPECT_NEAR(TurnedX(), turned, 1e-9);
    Event(K::Motion, seq_, {646, 512});
    EXPECT_NEAR(TurnedX(), turned + 6, 1e-9);
    HoldPointer(true, placed, WarpFn());  // held again: back to the centre
    EXPECT_EQ(warps_.size(), warps + 2);
    EXPECT_EQ(warps_.back(), (TPoint{640, 512}));
}

// X.Org's input thread fixed a mouse step at the pointer's position before
// the server did our warp, and sent it after the warp's own event.
TEST_F(RecentreTest, AStepFixedBeforeAWarpAndSentAfterItCountsFromWhereItBegan)
{
    Start();
    uint32_t time = 300;
    auto step = [&](TPoint root, double dx, double dy) {
        NoteRawMotion({6, seq_, ++time, {{true, true}, {dx, dy}}, {{true, true}, {dx, dy}}});
        Event(K::Motion, seq_, root, true, 6, time);
    };
    step({990, 520}, 30, -20);
    ASSERT_TRUE(RecentreAt(kCentre, WarpFn()));
    Event(K::Motion, seq_, kCentre, true, 6, ++time);  // the warp's own event
    step({994, 518}, 4, -2);  // fixed at (990, 520); the pointer stays where it put it
    step({995, 519}, 1, 1);
    EXPECT_NEAR(TurnedX(), 30 + 4 + 1, 1e-9);
    EXPECT_NEAR(TurnedY(), -20 - 2 + 1, 1e-9);
}

TEST(MoveKinds, ARawReportNamingTheEventsPositionIsAHandFollowingPointer)
{
    struct Case {
        const char* what;
        TAxes raw, transformed, valuators;
        bool position;
    };
    const Case cases[] = {
        {"nested server", {{true, true}, {646, 360}}, {{true, true}, {646, 360}}, {{true, true}, {646, 360}}, true},
        {"tablet units", {{true, true}, {21964, 12240}}, {{true, true}, {0.5, 0.3}}, {{true, true}, {21964, 12240}}, true},
        {"transformed only", {{true, true}, {1, 2}}, {{true, true}, {300, 200}}, {{true, true}, {300, 200}}, true},
        {"a step", {{true, true}, {6, 0}}, {{true, true}, {6, 0}}, {{true, true}, {646, 360}}, false},
        {"a step along x from x = 0", {{true, false}, {6, 0}}, {{true, false}, {6, 0}}, {{true, true}, {6, 360}}, false},
        {"one axis differs", {{true, true}, {646, 361}}, {{true, true}, {646, 361}}, {{true, true}, {646, 360}}, false},
        {"no valuators", {{true, true}, {646, 360}}, {{true, true}, {646, 360}}, {{false, false}, {0, 0}}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReportsPosition({7, 1, 1, c.raw, c.transformed}, c.valuators), c.position) << c.what;
}

TEST(MonitorCentre, HalfTheSizeFromTheOriginWithHalvesToEven)
{
    struct Case {
        TRect monitor;
        TPoint centre;
    };
    const Case cases[] = {
        {{0, 0, 1920, 1080}, {960, 540}},
        {{1920, 0, 1920, 1080}, {2880, 540}},
        {{0, 400, 1366, 768}, {683, 784}},
        {{-1280, -1024, 1365, 1023}, {-1280 + 682, -1024 + 512}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CentreOf(c.monitor), c.centre) << c.monitor.X << "," << c.monitor.Y;
}

}  // namespace
