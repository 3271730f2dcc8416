// Engine foundation: the periodic timer that drives the game window's frame pacing.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "engine/base/LuCBFunc.h"
#include "os/OsTimer.h"

// Calls its callback every `interval` milliseconds on the timer's own thread while enabled.
// Changes take effect with Apply. Ticks that arrive while the previous callback still runs are
// counted and dropped.
class LuTimer {
public:
    using Callback = LuCallback<void, LuTimer&>;

    explicit LuTimer(os::TimerCaps caps = os::GetTimerCaps());
    ~LuTimer();  // stops the timer and releases the held period
    LuTimer(const LuTimer&) = delete;
    LuTimer& operator=(const LuTimer&) = delete;

    void SetInterval(uint32_t ms) { interval_ = ms; }
    void SetResolution(uint32_t ms) { resolution_ = ms; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    uint32_t Interval() const { return interval_; }
    uint32_t Resolution() const { return resolution_; }
    bool Enabled() const { return enabled_; }
    bool Running() const { return running_; }
    uint32_t ActivePeriod() const { return activePeriod_; }
    const os::TimerCaps& Caps() const { return caps_; }
    int32_t Ticks() const { return ticks_.load(); }

    // Stops a running timer, releases or takes the timer period, and starts the timer again
    // when it is enabled with an interval above 0. Must not be called from the callback.
    void Apply();
    // Keeps a clone of callback (null removes it) and applies the settings.
    void SetCallback(const Callback* callback);

    // The tick routine: counts the tick and runs the callback unless one is still running.
    // An exception from the callback becomes std::logic_error("Timer Call Error"). The timer
    // thread calls it; tests call it directly to drive time without a clock.
    void Tick();

private:
    os::TimerCaps caps_;
    uint32_t interval_ = 1000;
    uint32_t resolution_;
    uint32_t activePeriod_ = 0;
    bool enabled_ = false;
    bool running_ = false;
    std::atomic<bool> busy_{false};
    std::atomic<int32_t> ticks_{0};
    std::unique_ptr<Callback> onTimer_;
    os::PeriodicTimer timer_;
};

// The default resolution of 100 ms moved into the device's range.
uint32_t LuTimerDefaultResolution(const os::TimerCaps& caps);
