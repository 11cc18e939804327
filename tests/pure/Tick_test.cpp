// SPDX-License-Identifier: MIT
// The tick: counter, re-centring, motion and repaint; and the timer thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "commands/VirtualKeys.h"
#include "navigation/Look.h"
#include "navigation/Motion.h"
#include "tick/Tick.h"

namespace {

class RecordingTickHost : public TTickHost {
public:
    bool ApplicationActive() const override { return active; }
    void RecentreCursor() override { ++recentres; }
    void RequestRepaint() override { ++repaints; }

    bool active = true;
    int recentres = 0;
    int repaints = 0;
};

class TickTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetNavigationRecords();
        InitNavigation([](int, int) {});
        // The tick numbers expected below hold only when counting starts from zero.
        TickCounter = 0;
    }
};

TEST_F(TickTest, RecentresAtTicksSixElevenSixteen)
{
    RecordingTickHost host;
    std::vector<int> recentredAt;
    std::vector<int> counters;
    for (int tick = 1; tick <= 16; ++tick) {
        const int before = host.recentres;
        TimerTick(host);
        counters.push_back(TickCounter);
        if (host.recentres != before)
            recentredAt.push_back(tick);
    }
    EXPECT_EQ(recentredAt, (std::vector<int>{6, 11, 16}));
    EXPECT_EQ(counters, (std::vector<int>{1, 2, 3, 4, 5, 1, 2, 3, 4, 5, 1, 2, 3, 4, 5, 1}));
    EXPECT_EQ(host.repaints, 16) << "a repaint on every tick, with no key held";
    EXPECT_EQ(Camera.EyeZ, 1.0) << "no key held: no motion";
}

TEST_F(TickTest, NoRecentringWhileAnotherApplicationIsActive)
{
    RecordingTickHost host;
    host.active = false;
    for (int tick = 1; tick <= 11; ++tick)
        TimerTick(host);
    EXPECT_EQ(host.recentres, 0);
    EXPECT_EQ(TickCounter, 1) << "the counter still cycles";
    host.active = true;
    for (int tick = 12; tick <= 16; ++tick)
        TimerTick(host);
    EXPECT_EQ(host.recentres, 1);
}

TEST_F(TickTest, EachTickAppliesOneStepOfHeldKeys)
{
    RecordingTickHost host;
    StartWalking(TWalk::Forward);
    for (int tick = 0; tick < 10; ++tick)
        TimerTick(host);
    // Ten steps of 0.3 from the starting 1.0 end at -2.0; the tolerance absorbs rounding.
    EXPECT_NEAR(Camera.EyeZ, -2.0, 1e-5);
    EXPECT_EQ(host.repaints, 10);
}

TEST(PeriodicTimer, TicksNeverOverlapAndStopWaitsForARunningTick)
{
    TPeriodicTimer timer;
    std::atomic<int> inside{0}, overlaps{0}, ticks{0};
    std::atomic<bool> finishedAfterStop{false};
    std::atomic<bool> stopped{false};
    timer.Start(std::chrono::milliseconds(1), [&] {
        // fetch_add returns the count before this tick entered, so anything but zero means another
        // tick is still inside.
        if (inside.fetch_add(1) != 0)
            overlaps++;
        std::this_thread::sleep_for(std::chrono::milliseconds(3));  // longer than the period
        // The flag is raised only after Stop() has returned, so a tick that sees it has outlived
        // Stop().
        if (stopped)
            finishedAfterStop = true;
        ticks++;
        inside--;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    timer.Stop();
    stopped = true;
    const int atStop = ticks;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(overlaps, 0);
    // At 3 ms or more per tick, 60 ms has room for at most about 20; asking for just four allows
    // for a slow machine.
    EXPECT_GT(atStop, 3);
    EXPECT_EQ(ticks, atStop) << "no tick after Stop() returned";
    EXPECT_FALSE(finishedAfterStop);
    EXPECT_FALSE(timer.Running());
}

TEST(PeriodicTimer, LateTicksAreNotMadeUp)
{
    // One tick takes as long as ten periods; the following ticks must not
    // burst to catch up with the lost ones. Judged from the recorded tick
    // times, so a slow machine that oversleeps cannot fail it.
    using Clock = std::chrono::steady_clock;
    constexpr auto kPeriod = std::chrono::milliseconds(5);
    TPeriodicTimer timer;
    std::vector<Clock::time_point> times;
    std::mutex m;
    std::atomic<int> n{0};
    timer.Start(kPeriod, [&] {
        {
            std::lock_guard lock(m);
            times.push_back(Clock::now());
        }
        if (n++ == 0)
            std::this_thread::sleep_for(kPeriod * 10);
    });
    const auto giveUp = Clock::now() + std::chrono::seconds(10);
    while (n < 8 && Clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    timer.Stop();
    std::lock_guard lock(m);
    ASSERT_GE(times.size(), 8u);
    // After the long tick: no more ticks than periods elapsed between the
    // first and the last of them, give or take one late tick; a catch-up
    // would crowd the ten lost ones in at the start.
    const double spanMs = std::chrono::duration<double, std::milli>(times.back() - times[1]).count();
    const double allowed = spanMs / static_cast<double>(kPeriod.count()) + 2;
    EXPECT_LE(static_cast<double>(times.size() - 2), allowed) << "ticks lost during the long one were made up";
}

}  // namespace
