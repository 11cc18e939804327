// SPDX-License-Identifier: MIT
// The pointer bookkeeping on small hand-made event streams, each showing one
// way the pointer world can interleave: warps a compositor ignores or lands a
// pixel off, the menu's grab under XWayland, the focus leaving while the
// pointer stays over the form, the start, sequence numbers wrapping, a step
// the screen's edge cuts short, fractions of a pixel, and a pointer that
// follows the hand. The random model is in PointerWorld_test.cpp.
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
    void Look(const TTravelOut& client)
    {
        if (client)
            MouseLook(client->X, client->Y);
    }
    // An event no device's report came before: a warp, a grab's crossing, or
    // the pointer's own event under XWayland.
    void Event(K kind, uint32_t seq, TPoint root, bool overForm = true, uint16_t source = 2, uint32_t time = 0)
    {
        Look(NotePointerEvent(
            {kind, seq, root, overForm, source, time, {{true, true}, {double(root.X), double(root.Y)}}}));
    }
    void Report(uint16_t source, uint32_t time, double dx, double dy)
    {
        const TAxes step{{true, true}, {dx, dy}};
        Look(NoteRawMotion({source, seq_, time, step, step}));
    }
    // A device's step to root: its raw report, then its motion.
    void Step(double dx, double dy, TPoint root, uint16_t source = 6)
    {
        ++time_;
        Report(source, time_, dx, dy);
        Event(K::Motion, seq_, root, true, source, time_);
    }
    // How far the view turned, in pixels of the look model.
    double TurnedX() const { return (Camera.CenterX - start_.CenterX) * 200; }
    double TurnedY() const { return -(Camera.CenterY - start_.CenterY) * 200; }

    uint32_t seq_ = 500;
    uint32_t time_ = 1000;
    std::vector<TPoint> warps_;
    TCamera start_{};
};

TEST_F(RecentreTest, StepsCountWhereverTheCompositorPutsTheWarpedPointer)
{
    Start();
    Step(6, 0, {966, 540});
    ASSERT_TRUE(RecentreAt(kCentre, WarpFn()));
    Event(K::Motion, seq_, kCentre);     // the warp's own event
    Event(K::Motion, seq_, {959, 539});  // the compositor lands it a pixel off
    Step(6, 0, {965, 539});
    ASSERT_TRUE(RecentreAt(kCentre, WarpFn()));
    Event(K::Motion, seq_, kCentre);
    Event(K::Motion, seq_, {971, 540});  // it ignores the warp: the pointer goes back
    Step(-3, 2, {968, 542});
    Step(5, 1, {963, 541});  // fixed before the warp was done, sent after it
    EXPECT_NEAR(TurnedX(), 6 + 6 - 3 + 5, 1e-9);
    EXPECT_NEAR(TurnedY(), 2 + 1, 1e-9);
    EXPECT_FALSE(RecentreAt({963, 541}, WarpFn())) << "already there";
}

// sway and KWin through XWayland: the reports come from XWayland's relative
// pointer, the pointer's events from its other device; while the menu is
// open the compositor shows the cursor and honours no warp.
TEST_F(RecentreTest, TravelWhileTheMenuGrabsThePointerDoesNotCountUnderXWayland)
{
    constexpr uint16_t kRelative = 11, kPointer = 10;
    Start();
    Report(kRelative, ++time_, 5, 0);
    Event(K::Motion, seq_, {965, 540}, true, kPointer, time_);
    // The menu opens: the form sees the pointer leave, the menu gets the motion.
    Event(K::Leave, seq_, {965, 540});
    Event(K::Enter, seq_, {965, 540}, false);
    for (int i = 0; i < 8; ++i) {
        Report(kRelative, ++time_, 15, 9);
        Event(K::Motion, seq_, {965 + 15 * (i + 1), 540 + 9 * (i + 1)}, false, kPointer, time_);
    }
    // Closed with Escape: the pointer comes back to the form where it stands,
    // and the warp that follows is not honoured.
    Event(K::Leave, seq_, {1085, 612}, false);
    Event(K::Enter, seq_, {1085, 612});
    ASSERT_TRUE(RecentreAt(kCentre, WarpFn()));
    Report(kRelative, ++time_, 6, 0);
    Event(K::Motion, seq_, {1091, 612}, true, kPointer, time_);
    EXPECT_NEAR(TurnedX(), 5 + 6, 1e-9);
    EXPECT_NEAR(TurnedY(), 0, 1e-9);
}

TEST_F(RecentreTest, TravelWithoutTheFocusDoesNotCount)
{
    Start();
    NoteFocus(false);  // another application took the focus; the pointer stays over the form
    Step(240, 160, {1200, 700});
    NoteFocus(true);
    Step(10, -10, {1210, 690});
    EXPECT_NEAR(TurnedX(), 10, 1e-9);
    EXPECT_NEAR(TurnedY(), -10, 1e-9);
}

TEST_F(RecentreTest, NothingCountsBeforeTheWindowFirstTakesThePointer)
{
    Step(70, 10, {370, 210});  // over the restored bounds, before covering the monitor
    EXPECT_FALSE(RecentreAt(kCentre, WarpFn())) << "no re-centring before the start";
    StartPointerHold(kCentre, {1920, 0}, WarpFn());
    --seq_;
    Step(10, 0, {380, 210});  // still from before the start's warp
    ++seq_;
    Event(K::Motion, seq_, kCentre);
    Step(4, 0, {kCentre.X + 4, kCentre.Y});
    EXPECT_NEAR(TurnedX(), 4, 1e-9);
    EXPECT_NEAR(TurnedY(), 0, 1e-9);
    EXPECT_EQ(LookState.LastMouseX, static_cast<float>(kCentre.X + 4 - 1920)) << "client pixels";
}

TEST_F(RecentreTest, SequenceNumbersThatWrapStillMarkTheStart)
{
    seq_ = 0xFFFFFFFEu;
    StartPointerHold(kCentre, {0, 0}, WarpFn());
    ASSERT_EQ(seq_, 0xFFFFFFFFu);
    --seq_;
    Step(7, 7, {967, 547});  // before the start's warp
    seq_ += 2;
    ASSERT_EQ(seq_, 0u);
    Event(K::Motion, seq_, kCentre);
    Step(-5, 3, {955, 543});  // after it, across the wrap
    EXPECT_NEAR(TurnedX(), -5, 1e-9);
    EXPECT_NEAR(TurnedY(), 3, 1e-9);
}

TEST_F(RecentreTest, AStepTheScreensEdgeCutsShortTurnsByTheWholeStep)
{
    Start();
    Event(K::Motion, seq_, {1915, 540});  // another client's warp, near the right edge
    Step(20, 3, {1919, 543});
    Step(10, 0, {1919, 543});
    EXPECT_NEAR(TurnedX(), 30, 1e-9);
    EXPECT_NEAR(TurnedY(), 3, 1e-9);
}

TEST_F(RecentreTest, FractionsOfAPixelAreCarriedToTheNextStep)
{
    Start();
    for (int i = 0; i < 5; ++i)
        Step(0.4, -0.25, {960, 540}, 11);
    EXPECT_NEAR(TurnedX(), 2, 1e-9);
    EXPECT_NEAR(TurnedY(), -2, 1e-9);
}

TEST_F(RecentreTest, AReportWithNothingAfterItIsSettledAfterAWholePeriod)
{
    Start();
    Report(11, ++time_, 8, 0);
    Look(SettleRawMotion());
    EXPECT_NEAR(TurnedX(), 0, 1e-9) << "its motion may still be on its way";
    Look(SettleRawMotion());
    EXPECT_NEAR(TurnedX(), 8, 1e-9);
    Look(SettleRawMotion());
    Event(K::Motion, seq_, {968, 540}, true, 11, time_);  // late: counted once
    EXPECT_NEAR(TurnedX(), 8, 1e-9);
}

TEST_F(RecentreTest, ANewCentreWarpsAgainAndTravelIsInTheNewClientPixels)
{
    Start();
    Step(20, 0, {980, 540});
    const TPoint newCentre{2880, 940};  // the primary moved to (1920, 400)
    ASSERT_TRUE(RecentreAt(newCentre, WarpFn()));
    SetClientOrigin({1920, 400});
    EXPECT_TRUE(RecentreAt(newCentre, WarpFn())) << "a warp with no answer yet is made again";
    Event(K::Motion, seq_, newCentre);
    EXPECT_FALSE(RecentreAt(newCentre, WarpFn())) << "the pointer stands there";
    Step(1, 0, {2881, 940});
    EXPECT_NEAR(TurnedX(), 20 + 1, 1e-9);
    EXPECT_EQ(LookState.LastMouseX, 961.0f);
    EXPECT_EQ(warps_.back(), newCentre);
}

// A nested X server's pointer follows the host pointer by position: our
// warps move it, the next move puts it back where the hand is.
TEST_F(RecentreTest, APointerThatFollowsTheHandIsMeasuredFromTheHandAcrossWarps)
{
    Start();
    constexpr uint16_t kNested = 7;
    auto handAt = [&](TPoint p) {
        ++time_;
        NoteRawMotion({kNested,
                       seq_,
                       time_,
                       {{true, true}, {double(p.X), double(p.Y)}},
                       {{true, true}, {double(p.X), double(p.Y)}}});
        Event(K::Motion, seq_, p, true, kNested, time_);
    };
    handAt({966, 540});  // first seen: from where the pointer stood
    handAt({972, 540});
    ASSERT_TRUE(RecentreAt(kCentre, WarpFn())) << "a stepping pointer may still come";
    Event(K::Motion, seq_, kCentre, true, 2, ++time_);  // the warp's own event: no raw report
    handAt({978, 543});                                 // from the hand at 972, not from the centre
    EXPECT_NEAR(TurnedX(), 18, 1e-9);
    EXPECT_NEAR(TurnedY(), 3, 1e-9);
    // The window layer leaves such a pointer where the hand put it.
    const size_t warps = warps_.size();
    HoldPointer(true, {0, 0, 1920, 1080}, WarpFn());
    EXPECT_EQ(warps_.size(), warps);
    // Its report with no motion of ours after it: the pointer went where we
    // did not see it, and carries no travel.
    NoteRawMotion({kNested, seq_, ++time_, {{true, true}, {5, 5}}, {{true, true}, {5, 5}}});
    Look(SettleRawMotion());
    Look(SettleRawMotion());
    EXPECT_NEAR(TurnedX(), 18, 1e-9);
    // A stepping device then takes over: re-centring resumes.
    Step(4, -2, {982, 541});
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
    Step(13, 0, {290, 344});
    // The step that takes the pointer out of the window counts; nothing
    // pulls it back, and nothing counts out there.
    Report(6, ++time_, 240, 6);
    Event(K::Leave, seq_, {530, 350}, true, 6, time_);
    Report(6, ++time_, 50, 0);
    Look(NotePointerEvent({K::Motion, seq_, {580, 350}, false, 6, time_, {}}));
    const size_t warps = warps_.size();
    HoldPointer(true, window, WarpFn());
    EXPECT_EQ(warps_.size(), warps);
    Report(6, ++time_, -60, 0);
    Event(K::Enter, seq_, {520, 350}, true, 6, time_);  // back in: the entry itself counts nothing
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
    Step(10, 0, {970, 540});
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
    Step(6, 0, {646, 512});
    EXPECT_NEAR(TurnedX(), turned + 6, 1e-9);
    HoldPointer(true, placed, WarpFn());  // held again: back to the centre
    EXPECT_EQ(warps_.size(), warps + 2);
    EXPECT_EQ(warps_.back(), (TPoint{640, 512}));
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
        {"tablet units",
         {{true, true}, {21964, 12240}},
         {{true, true}, {0.5, 0.3}},
         {{true, true}, {21964, 12240}},
         true},
        {"transformed only", {{true, true}, {1, 2}}, {{true, true}, {300, 200}}, {{true, true}, {300, 200}}, true},
        {"a step", {{true, true}, {6, 0}}, {{true, true}, {6, 0}}, {{true, true}, {646, 360}}, false},
        {"a step along x from x = 0",
         {{true, false}, {6, 0}},
         {{true, false}, {6, 0}},
         {{true, true}, {6, 360}},
         false},
        {"one axis differs", {{true, true}, {646, 361}}, {{true, true}, {646, 361}}, {{true, true}, {646, 360}}, false},
        {"no valuators", {{true, true}, {646, 360}}, {{true, true}, {646, 360}}, {{false, false}, {0, 0}}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReportsPosition({7, 1, 1, c.raw, c.transformed}, c.valuators), c.position) << c.what;
}

TEST(CentreOf, HalfTheSizeFromTheOriginWithHalvesToEven)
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
        {{0, 0, 1, 3}, {0, 2}},  // 0.5 and 1.5: both halves go to the even neighbour
    };
    for (const Case& c : cases)
        EXPECT_EQ(CentreOf(c.monitor), c.centre) << c.monitor.X << "," << c.monitor.Y;
}

}  // namespace
