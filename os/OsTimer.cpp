// The periodic timer thread and the millisecond clocks.
#include "os/OsTimer.h"

#include <chrono>
#include <ctime>

namespace os {

namespace {

uint32_t ClockMs(clockid_t id)
{
    timespec ts{};
    clock_gettime(id, &ts);
    // Seconds widen to 64 bits before the multiply so it cannot overflow; the cast to 32 bits
    // keeps the low bits, so the value wraps every 2^32 ms (about 49.7 days).
    return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}

}  // namespace

uint32_t TimeMs() { return ClockMs(CLOCK_MONOTONIC); }
// CLOCK_BOOTTIME also counts time the system spent suspended, unlike CLOCK_MONOTONIC.
uint32_t TickCount() { return ClockMs(CLOCK_BOOTTIME); }

TimerCaps GetTimerCaps() { return TimerCaps{}; }

PeriodicTimer::~PeriodicTimer() { Stop(); }

bool PeriodicTimer::Start(uint32_t intervalMs, std::function<void()> tick)
{
    // Stopping first joins any old thread before tick_ is replaced under it.
    Stop();
    if (intervalMs == 0)
        return false;
    tick_ = std::move(tick);
    stopRequested_ = false;
    running_ = true;
    thread_ = std::thread([this, intervalMs] { Run(intervalMs); });
    return true;
}

void PeriodicTimer::Stop()
{
    {
        std::lock_guard lock(mutex_);
        stopRequested_ = true;
    }
    cv_.notify_all();
    if (thread_.joinable())
        thread_.join();
    running_ = false;
}

void PeriodicTimer::Run(uint32_t intervalMs)
{
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::milliseconds(intervalMs);
    const auto stallLimit = std::chrono::milliseconds(100);
    auto deadline = Clock::now() + period;
    std::unique_lock lock(mutex_);
    while (!stopRequested_) {
        // With the predicate, wait_until returns true only when a stop was requested; a timeout
        // returns false and the tick runs.
        if (cv_.wait_until(lock, deadline, [this] { return stopRequested_; }))
            break;
        // The lock is released during the tick so Stop can set the flag meanwhile; Stop then waits
        // in join for the tick to return.
        lock.unlock();
        tick_();
        lock.lock();
        // E.g. period 10 ms: deadlines fall at 10, 20 and 30 ms. A tick that ends at 260 ms leaves
        // now 240 ms past deadline 20, so the next deadline becomes 270 instead of a burst of late
        // ticks.
        deadline += period;
        const auto now = Clock::now();
        if (now - deadline > stallLimit)
            deadline = now + period;
    }
}

}  // namespace os
