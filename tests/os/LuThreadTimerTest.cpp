// The engine's thread base class and periodic timer.
#include "engine/base/LuThread.h"
#include "engine/base/LuTimer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

// Execute counts its runs and sets return value 7. It can also wait on its own thread, keeping the
// error message, and throw afterwards.
class CountingThread : public LuThread {
public:
    std::atomic<int> executed{0};
    bool throwInBody = false;
    bool waitForSelf = false;
    std::string selfWaitError;

protected:
    void Execute() override
    {
        ++executed;
        SetReturnValue(7);
        if (waitForSelf) {
            try {
                WaitFor();
            } catch (const std::runtime_error& e) {
                selfWaitError = e.what();
            }
        }
        if (throwInBody)
            throw std::runtime_error("boom");
    }
};

TEST(LuThread, RunsExecuteOnceAndWaitForAnswersTheReturnValue)
{
    CountingThread t;
    // A new thread starts suspended, and only Resume lets Execute run.
    EXPECT_TRUE(t.Suspended());
    t.Resume();
    EXPECT_FALSE(t.Suspended());
    EXPECT_EQ(t.WaitFor(), 7);
    EXPECT_TRUE(t.Finished());
    EXPECT_EQ(t.executed.load(), 1);
    EXPECT_EQ(t.WaitFor(), 7);  // already finished: answered at once
    EXPECT_EQ(t.FatalException(), nullptr);
}

TEST(LuThread, TerminatedBeforeResumeEndsWithoutExecute)
{
    CountingThread t;
    // The return value is set before Terminate. Because Terminate comes before Resume, Execute
    // never runs, and WaitFor still answers 3.
    t.SetReturnValue(3);
    t.Terminate();
    t.Resume();
    EXPECT_EQ(t.WaitFor(), 3);
    EXPECT_EQ(t.executed.load(), 0);
}

TEST(LuThread, ExceptionFromExecuteIsKeptAndWaitForOnItselfThrows)
{
    CountingThread t;
    t.throwInBody = true;
    t.waitForSelf = true;
    t.Resume();
    // WaitFor from outside returns normally even though Execute threw; the exception is kept in
    // FatalException instead.
    t.WaitFor();
    EXPECT_EQ(t.selfWaitError, "LuThread WaitFor Own");
    ASSERT_NE(t.FatalException(), nullptr);
    EXPECT_THROW(std::rethrow_exception(t.FatalException()), std::runtime_error);
}

TEST(LuTimer, DefaultResolutionFollowsTheDeviceRange)
{
    struct Case { uint32_t min, max, expected; };
    // The expected resolution is 100 clamped into the device range: a minimum of 150 lifts it to
    // 150, and a maximum of 50 lowers it to 50.
    for (Case c : {Case{16, 1000000, 100}, Case{150, 1000000, 150}, Case{1, 50, 50}, Case{1, 1000000, 100}}) {
        LuTimer timer(os::TimerCaps{c.min, c.max});
        EXPECT_EQ(timer.Resolution(), c.expected) << c.min << ".." << c.max;
    }
}

// The probe can call Tick again from inside its own callback, or throw, to test how the timer
// handles both.
struct TickProbe {
    LuTimer* timer = nullptr;
    int calls = 0;
    bool reenter = false;
    bool fail = false;
    void OnTick(LuTimer& t)
    {
        ++calls;
        if (reenter)
            t.Tick();  // arrives while this callback still runs
        if (fail)
            throw std::runtime_error("callback failed");
    }
};

TEST(LuTimer, ReentrantTickIsCountedButDropped)
{
    LuTimer timer;
    TickProbe probe;
    probe.reenter = true;
    LuCBFunc1<TickProbe, void, LuTimer&> cb(&probe, &TickProbe::OnTick);
    // The timer was never enabled, so setting the callback does not start it, and the test calls
    // Tick by hand.
    timer.SetCallback(&cb);  // disabled: nothing starts
    EXPECT_FALSE(timer.Running());
    timer.Tick();
    // The nested Tick is counted, giving 2 ticks, but the callback runs only once.
    EXPECT_EQ(timer.Ticks(), 2);
    EXPECT_EQ(probe.calls, 1);
}

TEST(LuTimer, CallbackFailureBecomesTimerCallErrorAndClearsBusy)
{
    LuTimer timer;
    TickProbe probe;
    probe.fail = true;
    LuCBFunc1<TickProbe, void, LuTimer&> cb(&probe, &TickProbe::OnTick);
    timer.SetCallback(&cb);
    try {
        timer.Tick();
        FAIL() << "no exception";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Timer Call Error");
    }
    // After the failure the busy state was cleared, so this tick reaches the callback again and
    // calls becomes 2.
    probe.fail = false;
    timer.Tick();
    EXPECT_EQ(probe.calls, 2);
}

TEST(LuTimer, ApplyStartsWhenEnabledAndIntervalZeroStopsAndReleasesThePeriod)
{
    LuTimer timer;
    std::atomic<int> calls{0};
    auto cb = LuMakeCallback<void, LuTimer&>([&](LuTimer&) { ++calls; });
    timer.SetInterval(2);
    timer.SetResolution(2);
    // Once the timer is enabled, setting the callback starts it, and the active period equals the
    // resolution of 2.
    timer.SetEnabled(true);
    timer.SetCallback(&cb);
    EXPECT_TRUE(timer.Running());
    EXPECT_EQ(timer.ActivePeriod(), 2u);
    // The loop waits up to about two seconds for three callbacks and stops early once they arrive.
    for (int i = 0; i < 2000 && calls.load() < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GE(calls.load(), 3);
    // Setting the interval to 0 does not stop the timer by itself; the stop and the release of the
    // period come with Apply.
    timer.SetInterval(0);
    timer.Apply();
    EXPECT_FALSE(timer.Running());
    EXPECT_EQ(timer.ActivePeriod(), 0u);
}

}  // namespace
