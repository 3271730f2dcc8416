// Frame pacing counters.
#include "app/FramePacer.h"

void TFramePacer::SetPeriod(int32_t periodMs)
{
    period_.store(periodMs == 5 ? 5 : 10);
    tickCount_.store(0);
}

bool TFramePacer::Tick()
{
    const int32_t period = period_.load();
    const int32_t tick = tickCount_.load() + 1;  // only the timer thread writes the tick count
    elapsedMs_.fetch_add(period);
    secondMs_.fetch_add(period);
    bool pulse;
    if (period == 5) {
        pulse = tick == 6 || tick == 13 || tick == 20;
        tickCount_.store(tick >= 20 ? 0 : tick);
    } else {
        pulse = tick == 3 || tick == 6 || tick == 10;
        tickCount_.store(tick >= 10 ? 0 : tick);
    }
    if (pulse)
        pulses_.fetch_add(1);
    return pulse;
}

void TFramePacer::Clear()
{
    consumedPulses_.store(pulses_.load());
    consumedMs_.store(elapsedMs_.load());
}

TFramePacer::Step TFramePacer::Begin(int32_t fpsMode, bool alwaysStep)
{
    // Keep the counters far from overflow: both sides of each difference move together.
    if (const int32_t c = consumedMs_.load(); c > kMsWrap) {
        elapsedMs_.fetch_sub(c);
        consumedMs_.fetch_sub(c);
    }
    if (const int32_t c = consumedPulses_.load(); c > kPulseWrap) {
        pulses_.fetch_sub(c);
        consumedPulses_.fetch_sub(c);
    }
    const int32_t pulses = pulses_.load();
    const int32_t elapsed = elapsedMs_.load();
    Step s;
    s.pulses = pulses - consumedPulses_.load();
    s.ms = elapsed - consumedMs_.load();
    if (alwaysStep || fpsMode >= 2)
        s.step = true;
    else if (fpsMode == 1)
        s.step = s.pulses >= 1;
    else
        s.step = s.pulses >= 2;
    if (s.step) {
        // Play time is counted when the milliseconds are consumed, so a step that does not run
        // leaves its milliseconds for the next one instead of counting them twice.
        if (s.ms < kPlayTimeGapMs && s.ms > 0)
            playTimeMs_.fetch_add(static_cast<uint64_t>(s.ms));
        consumedPulses_.store(pulses);
        consumedMs_.store(elapsed);
    }
    return s;
}
