// SPDX-License-Identifier: MIT
// Mouse look through a locked pointer, case by case: when the first hold
// begins, when the lock is taken and given up, what the compositor's own
// moves with the lock (late, lost, never made) change, and the carried
// fractions of the relative deltas, measured where they end up: in the
// look rule and the camera. The random model is in LockWorld_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "navigation/Look.h"
#include "navigation/Navigation.h"
#include "navigation/PointerLock.h"

namespace {

constexpr TPoint kCentre{640, 360};
// The camera adds each pixel's 1/200 in doubles: a turn matches whole pixels to this.
constexpr double kExact = 1e-9;

// A relative delta as the compositor sends it: wl_fixed_t, 1/256 of a pixel.
constexpr double Fixed(int units)
{
    return units / 256.0;
}

class PointerLock : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }

    void Reset()
    {
        ResetNavigationRecords();
        InitNavigation([](int, int) {});
        ResetPointerLock();
        // Straight along -Z and level: the look model is linear here, so the
        // camera shows the travel it received.
        Camera.CenterX = Camera.EyeX;
        Camera.CenterY = Camera.EyeY;
        start_ = Camera;
    }

    // The form focused and under the pointer, and the window keeping it.
    void Hold()
    {
        NoteLockFocus(true);
        NoteLockInside(true);
        EXPECT_EQ(HoldLock(true, kCentre), TLockRequest::Take);
    }

    // A relative event handed on as the window layer does: the travel the
    // look rule measured from its reference, or nothing.
    std::optional<TPoint> Move(double dx, double dy = 0)
    {
        const TTravelOut client = NoteRelativeMotion(dx, dy);
        if (!client)
            return std::nullopt;
        const TLookState before = LookSnapshot();
        const TPoint measured{client->X - static_cast<int>(std::lround(before.LastMouseX)),
                              client->Y - static_cast<int>(std::lround(before.LastMouseY))};
        MouseLook(client->X, client->Y);
        return measured;
    }

    // How far the view turned, in pixels of the look model.
    double TurnedX() const { return (CameraSnapshot().CenterX - start_.CenterX) * kMouseScale; }
    double TurnedY() const { return -(CameraSnapshot().CenterY - start_.CenterY) * kMouseScale; }

    TCamera start_{};
};

// ---- the first hold

TEST_F(PointerLock, FirstHoldWaitsForFocusAndWindowKeepsAtTheSameCall)
{
    struct Case {
        const char* name;
        bool focused;
        bool windowKeeps;
    };
    const Case cases[] = {
        {"unfocused", false, true},
        {"window lets go", true, false},
        {"neither", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        NoteLockFocus(c.focused);
        NoteLockInside(true);
        EXPECT_EQ(HoldLock(c.windowKeeps, kCentre), TLockRequest::Keep);
        EXPECT_EQ(Move(4, 4), std::nullopt);
        // The missing half arriving without a HoldLock call begins nothing.
        NoteLockFocus(true);
        EXPECT_EQ(Move(4, 4), std::nullopt);
        EXPECT_EQ(TurnedX(), 0);
        EXPECT_EQ(TurnedY(), 0);

        EXPECT_EQ(HoldLock(true, kCentre), TLockRequest::Take);
        EXPECT_EQ(Move(3, -2), (TPoint{3, -2}));
        EXPECT_NEAR(TurnedX(), 3, kExact);
        EXPECT_NEAR(TurnedY(), -2, kExact);
    }
}

TEST_F(PointerLock, FirstHoldBeginsWithThePointerElsewhereAndCountsOnceItComes)
{
    NoteLockFocus(true);
    // Begun, but not held: no lock while the pointer is off the form.
    EXPECT_EQ(HoldLock(true, kCentre), TLockRequest::Keep);
    EXPECT_EQ(PointerLockState.Phase, TLockPhase::None);
    EXPECT_EQ(Move(5), std::nullopt);

    // The hold decides: the pointer's coming counts at once, before the
    // window layer gets round to the lock.
    NoteLockInside(true);
    EXPECT_EQ(Move(5), (TPoint{5, 0}));
    EXPECT_EQ(HoldLock(true, kCentre), TLockRequest::Take);
    EXPECT_NEAR(TurnedX(), 5, kExact);
}

TEST_F(PointerLock, TravelBeforeTheFirstHoldLeavesNoFractionBehind)
{
    NoteLockFocus(true);
    NoteLockInside(true);
    for (double d : {0.5, 0.75, 3.0, -2.5})
        EXPECT_EQ(Move(d, d), std::nullopt) << d;
    EXPECT_EQ(TurnedX(), 0);
    EXPECT_EQ(TurnedY(), 0);

    ASSERT_EQ(HoldLock(true, kCentre), TLockRequest::Take);
    // Had the early 0.5 been carried, this half would make a whole pixel.
    EXPECT_EQ(Move(0.5, 0.5), (TPoint{0, 0}));
    EXPECT_EQ(Move(0.5, 0.5), (TPoint{1, 1}));
    EXPECT_NEAR(TurnedX(), 1, kExact);
    EXPECT_NEAR(TurnedY(), 1, kExact);
}

// ---- taking and giving up the lock

TEST_F(PointerLock, TakenOnceAndNotAgainWhileAskedForOrLocked)
{
    Hold();
    EXPECT_EQ(PointerLockState.Phase, TLockPhase::Requested);
    for (int call = 0; call < 3; ++call)
        EXPECT_EQ(HoldLock(true, kCentre), TLockRequest::Keep) << "unconfirmed, call " << call;

    NoteLocked();
    EXPECT_EQ(PointerLockState.Phase, TLockPhase::Locked);
    EXPECT_EQ(HoldLock(true, kCentre), TLockRequest::Keep);

    // Persistent: taken away and given back by the compositor alone.
    NoteUnlocked();
    EXPECT_EQ(PointerLockState.Phase, TLockPhase::Requested);
    EXPECT_EQ(HoldLock(true, kCentre), TLockRequest::Keep);
    NoteLocked();
    EXPECT_EQ(PointerLockState.Phase, TLockPhase::Locked);
    EXPECT_EQ(HoldLock(true, kCentre), TLockRequest::Keep);
}

TEST_F(PointerLock, ReleasedWhenTheHoldEndsAndTakenAgainAfter)
{
    const auto OwnWindow = [](bool open) { return [open] { NoteLockOwnWindow(open); }; };
    struct Case {
        const char* name;
        std::function<void()> end;
        std::function<void()> restore;
        bool windowKeepsMeanwhile;
        bool travelCountsMeanwhile;  // the hold alone decides, whatever the window layer keeps
    };
    const Case cases[] = {
        {"our menu or box opens", OwnWindow(true), OwnWindow(false), true, false},
        {"a menu about to open", [] {}, [] {}, false, true},
        {"menu about to open and open", OwnWindow(true), OwnWindow(false), false, false},
        {"focus lost", [] { NoteLockFocus(false); }, [] { NoteLockFocus(true); }, true, false},
        {"pointer left", [] { NoteLockInside(false); }, [] { NoteLockInside(true); }, true, false},
    };
    for (const Case& c : cases) {
        for (const bool confirmed : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (confirmed ? ", locked" : ", not yet locked"));
            Reset();
            Hold();
            if (confirmed)
                NoteLocked();
            c.end();
            EXPECT_EQ(HoldLock(c.windowKeepsMeanwhile, kCentre), TLockRequest::Release);
            EXPECT_EQ(PointerLockState.Phase, TLockPhase::None);
            // Given up once: there is no object left to destroy.
            EXPECT_EQ(HoldLock(c.windowKeepsMeanwhile, kCentre), TLockRequest::Keep);
            const std::optional<TPoint> meanwhile = Move(2, 1);
            EXPECT_EQ(meanwhile.has_value(), c.travelCountsMeanwhile);

            c.restore();
            EXPECT_EQ(HoldLock(true, kCentre), TLockRequest::Take);
            EXPECT_EQ(Move(3, -1), (TPoint{3, -1}));
            const double before = c.travelCountsMeanwhile ? 2 : 0;
            EXPECT_NEAR(TurnedX(), before + 3, kExact);
            EXPECT_NEAR(TurnedY(), before / 2 - 1, kExact);
        }
    }
}

TEST_F(PointerLock, RelativeEventsBeforeTheCompositorConfirmsCount)
{
    Hold();
    ASSERT_EQ(PointerLockState.Phase, TLockPhase::Requested);
    EXPECT_EQ(Move(7, -4), (TPoint{7, -4}));
    EXPECT_EQ(Move(-2, 1), (TPoint{-2, 1}));
    NoteLocked();
    EXPECT_EQ(Move(1, 1), (TPoint{1, 1}));
    EXPECT_NEAR(TurnedX(), 6, kExact);
    EXPECT_NEAR(TurnedY(), -2, kExact);
}

TEST_F(PointerLock, ALockTheCompositorTakesAwayKeepsCountingAndIsNotAskedForAgain)
{
    Hold();
    NoteLocked();
    NoteUnlocked();
    EXPECT_EQ(PointerLockState.Phase, TLockPhase::Requested);
    EXPECT_EQ(Move(4, 2), (TPoint{4, 2}));
    for (int call = 0; call < 3; ++call)
        EXPECT_EQ(HoldLock(true, kCentre), TLockRequest::Keep) << "call " << call;
    EXPECT_EQ(Move(1, 0), (TPoint{1, 0}));
    EXPECT_NEAR(TurnedX(), 5, kExact);

    // The object still exists while taken away: the end of the hold destroys it.
    NoteLockInside(false);
    EXPECT_EQ(HoldLock(true, kCentre), TLockRequest::Release);
    EXPECT_EQ(Move(9, 9), std::nullopt);
    EXPECT_NEAR(TurnedX(), 5, kExact);
}

TEST_F(PointerLock, LateLockEventsAfterTheReleaseAreIgnored)
{
    struct Case {
        const char* name;
        std::function<void()> late;
    };
    const Case cases[] = {
        {"locked", [] { NoteLocked(); }},
        {"unlocked", [] { NoteUnlocked(); }},
        {"locked then unlocked",
         [] {
             NoteLocked();
             NoteUnlocked();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        Hold();
        NoteLockFocus(false);
        ASSERT_EQ(HoldLock(true, kCentre), TLockRequest::Release);
        c.late();
        EXPECT_EQ(PointerLockState.Phase, TLockPhase::None);
        // Not holding, no object: nothing to destroy.
        EXPECT_EQ(HoldLock(true, kCentre), TLockRequest::Keep);
        // A revived phase would answer Keep here and leave the pointer unlocked.
        NoteLockFocus(true);
        EXPECT_EQ(HoldLock(true, kCentre), TLockRequest::Take);
    }
}

TEST_F(PointerLock, ALockNotMadeIsAskedForAtTheNextCall)
{
    Hold();
    NoteLockNotMade();
    EXPECT_EQ(PointerLockState.Phase, TLockPhase::None);
    // Mouse look works with a pointer that moves.
    EXPECT_EQ(Move(2, 3), (TPoint{2, 3}));
    EXPECT_EQ(HoldLock(true, kCentre), TLockRequest::Take);
    EXPECT_EQ(HoldLock(true, kCentre), TLockRequest::Keep);
}

TEST_F(PointerLock, ALockNotMadeIsNotReleased)
{
    Hold();
    NoteLockNotMade();
    NoteLockOwnWindow(true);
    EXPECT_EQ(HoldLock(false, kCentre), TLockRequest::Keep);
    EXPECT_EQ(Move(2, 3), std::nullopt);
}

// ---- the look reference

TEST_F(PointerLock, TheLookMeasuresTheTravelFromTheLatestCentre)
{
    Hold();
    EXPECT_EQ(NoteRelativeMotion(3, 1), (TPoint{kCentre.X + 3, kCentre.Y + 1}));
    const TPoint moved{1000, 20};
    EXPECT_EQ(HoldLock(true, moved), TLockRequest::Keep);
    const TTravelOut client = NoteRelativeMotion(-2, 5);
    EXPECT_EQ(client, (TPoint{moved.X - 2, moved.Y + 5}));
    const TLookState reference = LookSnapshot();
    EXPECT_EQ(reference.LastMouseX, moved.X);
    EXPECT_EQ(reference.LastMouseY, moved.Y);
}

TEST_F(PointerLock, AReferenceLeftElsewhereDoesNotTurnTheView)
{
    Hold();
    // Whatever last moved the reference, the next event measures only its own travel.
    for (const TPoint elsewhere : {TPoint{17, 900}, TPoint{kCentre.X + 40, kCentre.Y}, TPoint{0, 0}}) {
        {
            std::lock_guard lock(NavLock);
            LookState.LastMouseX = static_cast<float>(elsewhere.X);
            LookState.LastMouseY = static_cast<float>(elsewhere.Y);
        }
        const double x = TurnedX();
        const double y = TurnedY();
        EXPECT_EQ(Move(1, -1), (TPoint{1, -1}));
        EXPECT_NEAR(TurnedX() - x, 1, kExact);
        EXPECT_NEAR(TurnedY() - y, -1, kExact);
    }
}

// ---- fractions of a pixel

TEST_F(PointerLock, FractionsAreCarriedToWholePixels)
{
    struct Case {
        const char* name;
        double dx, dy;
        int count;
        TPoint whole;  // what the sum comes to, rounded down
    };
    const Case cases[] = {
        {"0.4 five times", 0.4, 0, 5, {2, 0}},
        {"quarters", 0.25, -0.25, 4, {1, -1}},
        {"1/256 of a pixel", Fixed(1), Fixed(-1), 256, {1, -1}},
        {"a pixel and a half", 1.5, -1.5, 3, {4, -5}},
        {"one axis leaves the other alone", Fixed(128), 0, 3, {1, 0}},
        {"102/256 five times", Fixed(102), Fixed(-102), 5, {1, -2}},
        {"whole pixels", 3, -2, 4, {12, -8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        Hold();
        TPoint sum{0, 0};
        for (int i = 0; i < c.count; ++i) {
            const std::optional<TPoint> step = Move(c.dx, c.dy);
            ASSERT_TRUE(step);
            sum.X += step->X;
            sum.Y += step->Y;
        }
        EXPECT_EQ(sum, c.whole);
        EXPECT_NEAR(TurnedX(), c.whole.X, kExact);
        EXPECT_NEAR(TurnedY(), c.whole.Y, kExact);
    }
}

TEST_F(PointerLock, NegativeFractionsRoundDown)
{
    struct Case {
        const char* name;
        std::vector<double> steps;
        std::vector<int> whole;  // each event's pixels
    };
    const Case cases[] = {
        {"a bit left and back", {-0.25, 0.25}, {-1, 1}},
        {"three quarters and a quarter", {-0.75, -0.25}, {-1, 0}},
        {"minus a half, then quarters", {-0.5, 0.25, 0.25}, {-1, 0, 1}},
        {"minus a pixel and a half", {-1.5, -1.5}, {-2, -1}},
        {"whole negative pixels", {-2, -3}, {-2, -3}},
        {"1/256 either way", {Fixed(-1), Fixed(1), Fixed(1)}, {-1, 1, 0}},
    };
    for (const Case& c : cases) {
        for (int axis = 0; axis < 2; ++axis) {
            SCOPED_TRACE(std::string(c.name) + (axis ? ", vertical" : ", horizontal"));
            Reset();
            Hold();
            ASSERT_EQ(c.steps.size(), c.whole.size());
            int sum = 0;
            for (size_t i = 0; i < c.steps.size(); ++i) {
                const std::optional<TPoint> step = axis ? Move(0, c.steps[i]) : Move(c.steps[i], 0);
                ASSERT_TRUE(step);
                EXPECT_EQ(axis ? step->Y : step->X, c.whole[i]) << "event " << i;
                EXPECT_EQ(axis ? step->X : step->Y, 0) << "event " << i;
                sum += c.whole[i];
            }
            EXPECT_NEAR(axis ? TurnedY() : TurnedX(), sum, kExact);
        }
    }
}

TEST_F(PointerLock, ASweepAndItsNegationReturnTheLookExactly)
{
    struct Case {
        const char* name;
        int maxUnits;   // the largest step, 1/256 of a pixel
        bool reversed;  // the way back retraces the steps in reverse order
    };
    const Case cases[] = {
        {"fine steps, same order", 200, false},
        {"fine steps, retraced", 200, true},
        {"coarse steps, same order", 900, false},
        {"coarse steps, retraced", 900, true},
    };
    for (const Case& c : cases) {
        for (uint32_t seed = 1; seed <= 20; ++seed) {
            SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
            Reset();
            Hold();
            std::mt19937 rng(seed);
            // Either way on each axis, biased so that the sweep goes somewhere.
            std::uniform_int_distribution<int> right(-c.maxUnits / 2, c.maxUnits);
            std::uniform_int_distribution<int> up(-c.maxUnits, c.maxUnits / 2);
            std::vector<std::pair<double, double>> sweep(150);
            for (auto& [dx, dy] : sweep) {
                dx = Fixed(right(rng));
                dy = Fixed(up(rng));
            }
            auto back = sweep;
            if (c.reversed)
                std::reverse(back.begin(), back.end());

            long x = 0, y = 0;
            double trueX = 0, trueY = 0;
            auto step = [&](double dx, double dy) {
                const std::optional<TPoint> s = Move(dx, dy);
                ASSERT_TRUE(s);
                x += s->X;
                y += s->Y;
                trueX += dx;
                trueY += dy;
                EXPECT_EQ(x, std::floor(trueX));
                EXPECT_EQ(y, std::floor(trueY));
            };
            for (const auto& [dx, dy] : sweep)
                step(dx, dy);
            ASSERT_GT(x, 0);
            for (const auto& [dx, dy] : back)
                step(-dx, -dy);
            EXPECT_EQ(x, 0);
            EXPECT_EQ(y, 0);
            const TCamera end = CameraSnapshot();
            EXPECT_NEAR(end.CenterX, start_.CenterX, kExact);
            EXPECT_NEAR(end.CenterY, start_.CenterY, kExact);
            EXPECT_NEAR(end.CenterZ, start_.CenterZ, kExact);
        }
    }
}

}  // namespace
