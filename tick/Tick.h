// SPDX-License-Identifier: MIT
// The 10 ms tick: cursor re-centring every fifth tick, one motion step, one
// repaint request; and the periodic timer thread that drives it.
//
// TickCounter is touched only by the tick, and ticks never overlap, so it
// needs no lock. The camera, look and motion state it changes are guarded by
// NavLock inside the calls it makes.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

// What the tick needs of the window system; any thread may call these.
class TTickHost {
public:
    virtual ~TTickHost() = default;
    // Re-centring takes the desktop's mouse; only the active application may.
    virtual bool ApplicationActive() const = 0;
    // Put the cursor back at the centre of the window's client area, if the
    // window holds the pointer (navigation/Hold.h); the look reference follows
    // from the events after the move.
    virtual void RecentreCursor() = 0;
    virtual void RequestRepaint() = 0;
};

extern uint8_t TickCounter;

void TimerTick(TTickHost& host);

// A periodic callback on a thread of its own, driven by absolute deadlines: a
// late tick does not shift the ones after it, and lost ticks are not made up
// (the next deadline is the first one still in the future). Stop() waits for
// a running callback to return; after it returns no callback runs.
class TPeriodicTimer {
public:
    TPeriodicTimer() = default;
    ~TPeriodicTimer() { Stop(); }
    TPeriodicTimer(const TPeriodicTimer&) = delete;
    TPeriodicTimer& operator=(const TPeriodicTimer&) = delete;

    void Start(std::chrono::microseconds period, std::function<void()> callback);
    void Stop();
    bool Running() const { return thread_.joinable(); }

private:
    void Run(std::chrono::microseconds period);

    std::function<void()> callback_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
};
