// Frame pacing: the timer's pulses (three per 100 ms) and the decision whether a frame step runs.
#pragma once

#include <atomic>
#include <cstdint>

// The counters written by the timer thread and read by the thread that steps frames. The
// timer calls Tick every period; the stepping thread calls Begin once per frame step.
class TFramePacer {
public:
    struct Step {
        bool step = false;   // the frame step runs its update and draws
        int32_t pulses = 0;  // pulses since the last step that ran
        int32_t ms = 0;      // milliseconds since the last step that ran
    };

    explicit TFramePacer(int32_t periodMs = 10) { SetPeriod(periodMs); }
    // 10 ms: pulses at ticks 3, 6 and 10 of every ten; 5 ms: at ticks 6, 13 and 20 of every
    // twenty. Either way 30 pulses a second.
    void SetPeriod(int32_t periodMs);
    int32_t Period() const { return period_.load(); }

    // One timer tick; true when it makes a pulse (the caller then pulses the frame event).
    bool Tick();
    // Forgets the pulses and milliseconds counted so far (on entering a display state and when
    // a unit starts to run).
    void Clear();
    // Decides the frame step for fpsMode (0 "15FPS": two pulses or more, 1 "30FPS": one or
    // more, 2 and 3: always); alwaysStep forces a step (movies). A step that runs consumes the
    // counted pulses and milliseconds and adds the milliseconds to the play time, unless they
    // reach 10 s (a pause, not play).
    Step Begin(int32_t fpsMode, bool alwaysStep);

    uint64_t PlayTimeMs() const { return playTimeMs_.load(); }
    void SetPlayTimeMs(uint64_t ms) { playTimeMs_.store(ms); }
    int32_t PulseCount() const { return pulses_.load(); }
    // Milliseconds counted by the timer since start-up (less wrap-arounds).
    int32_t ElapsedMs() const { return elapsedMs_.load(); }
    int32_t SecondMsTotal() const { return secondMs_.load(); }
    void ResetSecondMsTotal() { secondMs_.store(0); }

    static constexpr int32_t kPlayTimeGapMs = 10000;
    static constexpr int32_t kMsWrap = 100000000;
    static constexpr int32_t kPulseWrap = 1000000;

private:
    std::atomic<int32_t> period_{10};
    std::atomic<int32_t> tickCount_{0};
    std::atomic<int32_t> pulses_{0};
    std::atomic<int32_t> elapsedMs_{0};
    std::atomic<int32_t> secondMs_{0};
    // Written only by the stepping thread.
    std::atomic<int32_t> consumedPulses_{0};
    std::atomic<int32_t> consumedMs_{0};
    std::atomic<uint64_t> playTimeMs_{0};
};
