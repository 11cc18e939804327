// SPDX-License-Identifier: MIT
// The tick and its timer thread; see Tick.h.
#include "tick/Tick.h"

#include "navigation/Motion.h"

uint8_t TickCounter = 0;

void TimerTick(TTickHost& host)
{
    if (TickCounter == 5) {
        if (host.ApplicationActive())
            host.RecentreCursor();
        TickCounter = 0;
    }
    TickCounter += 1;
    ApplyMotion();
    // After NavLock is released: the repaint request never waits under the lock.
    host.RequestRepaint();
}

void TPeriodicTimer::Start(std::chrono::microseconds period, std::function<void()> callback)
{
    Stop();
    callback_ = std::move(callback);
    stopping_ = false;
    thread_ = std::thread([this, period] { Run(period); });
}

void TPeriodicTimer::Stop()
{
    if (!thread_.joinable())
        return;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void TPeriodicTimer::Run(std::chrono::microseconds period)
{
    using Clock = std::chrono::steady_clock;
    auto deadline = Clock::now() + period;
    std::unique_lock lock(mutex_);
    while (!wake_.wait_until(lock, deadline, [this] { return stopping_; })) {
        lock.unlock();
        callback_();
        lock.lock();
        deadline += period;
        const auto now = Clock::now();
        if (deadline <= now)  // ticks were lost: resume on the grid, do not catch up
            deadline += period * ((now - deadline) / period + 1);
    }
}
