// A periodic timer thread on absolute deadlines, and the clock the engine reads time from.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace os {

// Milliseconds of a monotonic clock (wraps like a 32-bit millisecond counter).
uint32_t TimeMs();
// Milliseconds since boot, for seeding and tick stamps (wraps at 2^32).
uint32_t TickCount();

// The range of periods the timer accepts, in milliseconds.
struct TimerCaps {
    uint32_t periodMin = 1;
    uint32_t periodMax = 1000000;
};
TimerCaps GetTimerCaps();

// Calls tick every interval milliseconds on its own thread. Deadlines are absolute
// (start + k * interval), so the cadence does not drift; after a stall of more than 100 ms
// the deadlines restart from now instead of firing a burst of late ticks.
class PeriodicTimer {
public:
    PeriodicTimer() = default;
    ~PeriodicTimer();
    PeriodicTimer(const PeriodicTimer&) = delete;
    PeriodicTimer& operator=(const PeriodicTimer&) = delete;

    // Starts (or restarts) the timer; false when interval is 0.
    bool Start(uint32_t intervalMs, std::function<void()> tick);
    // Stops the timer and waits for a running tick to return. Must not be called from a tick.
    void Stop();
    bool IsRunning() const { return running_.load(); }

private:
    void Run(uint32_t intervalMs);

    std::function<void()> tick_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool stopRequested_ = false;
    std::atomic<bool> running_{false};
    std::thread thread_;
};

}  // namespace os
