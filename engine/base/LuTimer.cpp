// Engine foundation: the periodic timer on the os layer's timer thread.
#include "engine/base/LuTimer.h"

#include "os/OsDebug.h"

#include <stdexcept>

uint32_t LuTimerDefaultResolution(const os::TimerCaps& caps)
{
    if (caps.periodMin > 100)
        return caps.periodMin;
    if (caps.periodMax < 100)
        return caps.periodMax;
    return 100;
}

LuTimer::LuTimer(os::TimerCaps caps) : caps_(caps), resolution_(LuTimerDefaultResolution(caps)) {}

LuTimer::~LuTimer()
{
    timer_.Stop();
    activePeriod_ = 0;
}

void LuTimer::Apply()
{
    timer_.Stop();
    running_ = false;
    if (activePeriod_ != 0 && (activePeriod_ != resolution_ || !enabled_ || interval_ == 0))
        activePeriod_ = 0;
    if (interval_ == 0 || !enabled_)
        return;
    // Linux timers need no system-wide period; the period is only recorded.
    if (activePeriod_ == 0)
        activePeriod_ = resolution_;
    running_ = timer_.Start(interval_, [this] {
        try {
            Tick();
        } catch (const std::exception& e) {
            // Nothing can catch on the timer's thread: report and keep ticking.
            os::DebugOut(e.what());
        }
    });
    if (!running_)
        throw std::runtime_error("Can't create Multimedia Timer");
}

void LuTimer::SetCallback(const Callback* callback)
{
    timer_.Stop();
    onTimer_ = callback ? callback->Clone() : nullptr;
    Apply();
}

void LuTimer::Tick()
{
    ticks_.fetch_add(1);
    if (busy_.exchange(true))
        return;
    try {
        if (onTimer_)
            onTimer_->Invoke(*this);
    } catch (...) {
        busy_.store(false);
        throw std::logic_error("Timer Call Error");
    }
    busy_.store(false);
}
