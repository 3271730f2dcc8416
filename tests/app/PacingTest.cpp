// Frame pacing: the timer's pulses and the frame step's decision, driven tick by tick.
#include "app/FramePacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct PacedRun {
    int steps = 0;
    std::vector<int> intervalsMs;
};

// Simulates `ms` milliseconds of timer ticks. As in the game, a step is attempted after every
// pulse (the frame event releases the waiting step); in the "FULL" mode one is attempted on
// every tick.
PacedRun Simulate(TFramePacer& p, int fpsMode, int ms)
{
    PacedRun r;
    int lastStepAt = -1;
    for (int t = p.Period(); t <= ms; t += p.Period()) {
        const bool pulse = p.Tick();
        if (!pulse && fpsMode < 2)
            continue;
        if (p.Begin(fpsMode, false).step) {
            ++r.steps;
            if (lastStepAt >= 0)
                r.intervalsMs.push_back(t - lastStepAt);
            lastStepAt = t;
        }
    }
    return r;
}

TEST(Pacing, ThirtyStepsASecondAtThirtyThirtyForty)
{
    TFramePacer p(10);
    const PacedRun r = Simulate(p, 1, 1000);
    EXPECT_EQ(r.steps, 30);
    ASSERT_GE(r.intervalsMs.size(), 6u);
    const std::vector<int> cadence(r.intervalsMs.begin(), r.intervalsMs.begin() + 6);
    EXPECT_EQ(cadence, (std::vector<int>{30, 40, 30, 30, 40, 30}));
}

TEST(Pacing, FivePeriodGivesThirtyThirtyFiveThirtyFive)
{
    TFramePacer p(5);
    const PacedRun r = Simulate(p, 1, 1000);
    EXPECT_EQ(r.steps, 30);
    const std::vector<int> cadence(r.intervalsMs.begin(), r.intervalsMs.begin() + 6);
    EXPECT_EQ(cadence, (std::vector<int>{35, 35, 30, 35, 35, 30}));
}

TEST(Pacing, FifteenFpsStepsOnEverySecondPulse)
{
    TFramePacer p(10);
    const PacedRun r = Simulate(p, 0, 1000);
    EXPECT_EQ(r.steps, 15);
}

TEST(Pacing, PlayTimeCountsEachMillisecondOnceInEveryMode)
{
    for (int mode : {0, 1, 2}) {
        TFramePacer p(10);
        p.Begin(mode, true);
        Simulate(p, mode, 3000);
        // At most one step's worth of milliseconds is still waiting to be consumed.
        EXPECT_LE(p.PlayTimeMs(), 3000u) << "mode " << mode;
        EXPECT_GE(p.PlayTimeMs(), 2900u) << "mode " << mode;
    }
}

TEST(Pacing, APauseOfTenSecondsIsNotPlayTime)
{
    struct Case { int gapMs; uint64_t counted; };
    for (Case c : {Case{9990, 9990}, Case{10000, 0}, Case{60000, 0}}) {
        TFramePacer p(10);
        for (int t = 0; t < c.gapMs; t += 10)
            p.Tick();
        const TFramePacer::Step s = p.Begin(1, false);
        EXPECT_TRUE(s.step);
        EXPECT_EQ(s.ms, c.gapMs);
        EXPECT_EQ(p.PlayTimeMs(), c.counted) << c.gapMs;
    }
}

TEST(Pacing, ClearForgetsCountedPulsesAndCountersWrapTogether)
{
    TFramePacer p(10);
    for (int i = 0; i < 10; ++i)
        p.Tick();
    p.Clear();
    EXPECT_FALSE(p.Begin(1, false).step);
    // Far past the wrap limits the differences stay right.
    TFramePacer q(10);
    const int ticks = (TFramePacer::kMsWrap / 10) + 200;
    for (int i = 0; i < ticks; ++i) {
        q.Tick();
        if (i % 1000 == 0)
            q.Begin(2, false);
    }
    q.Begin(2, false);
    q.Tick();
    EXPECT_EQ(q.Begin(2, false).ms, 10);
    EXPECT_LT(q.ElapsedMs(), TFramePacer::kMsWrap);
}

}  // namespace
