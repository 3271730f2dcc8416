// Threads, events and mutexes of the os layer.
#include "os/OsThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Waits until cond holds; used only to wait for another thread to reach a point. The deadline
// is a watchdog for a thread that never gets there, not a guess at how long it takes.
template <class F>
bool Eventually(F cond)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!cond()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

TEST(OsThread, BodyRunsOnlyAfterResumeAndResumeReportsThePreviousCount)
{
    std::atomic<int> runs{0};
    os::Thread t([&] { ++runs; });
    // The thread has started and stopped at its gate: the body has not run.
    ASSERT_TRUE(Eventually([&] { return t.WaitingAtGate(); }));
    EXPECT_EQ(runs.load(), 0);
    EXPECT_EQ(t.Resume(), 1);
    EXPECT_TRUE(t.Join(os::kInfinite));
    EXPECT_EQ(runs.load(), 1);
    EXPECT_EQ(t.Resume(), 0);
}

TEST(OsThread, NeverResumedThreadIsDestroyedWithoutRunningItsBody)
{
    std::atomic<int> runs{0};
    { os::Thread t([&] { ++runs; }); }
    EXPECT_EQ(runs.load(), 0);
}

TEST(OsThread, ResumeBeforeSelfSuspendIsNotLost)
{
    std::atomic<bool> checked{false}, release{false}, done{false};
    os::Thread* self = nullptr;
    os::Thread t([&] {
        checked = true;
        while (!release)
            std::this_thread::yield();
        self->SuspendSelf();  // the resume already arrived: must not block
        done = true;
    });
    self = &t;
    t.Resume();
    ASSERT_TRUE(Eventually([&] { return checked.load(); }));
    EXPECT_EQ(t.Resume(), 0);  // arrives while the thread still runs
    release = true;
    EXPECT_TRUE(t.Join(5000));
    EXPECT_TRUE(done);
}

TEST(OsThread, SuspendedThreadWaitsForResume)
{
    std::atomic<int> phase{0};
    os::Thread* self = nullptr;
    os::Thread t([&] {
        phase = 1;
        self->SuspendSelf();
        phase = 2;
    });
    self = &t;
    t.Resume();
    // Resumed only once it really waits: the resume then finds it suspended (a resume that came
    // first would be kept instead, which is another test).
    ASSERT_TRUE(Eventually([&] { return t.WaitingAtGate(); }));
    EXPECT_EQ(phase.load(), 1);
    EXPECT_EQ(t.Resume(), 1);
    EXPECT_TRUE(t.Join(5000));
    EXPECT_EQ(phase.load(), 2);
}

TEST(OsEvent, PulseWithoutWaiterIsLostAndNeverLeavesTheEventSet)
{
    for (bool manual : {false, true}) {
        os::Event e(manual);
        e.Pulse();
        EXPECT_FALSE(e.Wait(0)) << "manual=" << manual;
    }
}

TEST(OsEvent, SetReleasesOneWaitOfAnAutoResetEventButEveryWaitOfAManualOne)
{
    struct Case { bool manual; bool secondWait; };
    for (Case c : {Case{false, false}, Case{true, true}}) {
        os::Event e(c.manual);
        e.Set();
        EXPECT_TRUE(e.Wait(0));
        EXPECT_EQ(e.Wait(0), c.secondWait) << "manual=" << c.manual;
        e.Reset();
        EXPECT_FALSE(e.Wait(0));
    }
}

TEST(OsEvent, PulseReleasesAWaitingThread)
{
    os::Event e(false);
    std::atomic<bool> released{false};
    std::thread waiter([&] { released = e.Wait(os::kInfinite); });
    ASSERT_TRUE(Eventually([&] { e.Pulse(); return released.load(); }));
    waiter.join();
    EXPECT_FALSE(e.Wait(0));
}

TEST(OsMutex, OwnerMayReenterAndTryLockWhileOthersCannot)
{
    os::Mutex m;
    m.Lock();
    EXPECT_TRUE(m.TryLock());
    bool otherGot = true;
    std::thread([&] { otherGot = m.TryLockFor(10); }).join();
    EXPECT_FALSE(otherGot);
    m.Unlock();
    m.Unlock();
    std::thread([&] {
        otherGot = m.TryLock();
        if (otherGot)
            m.Unlock();
    }).join();
    EXPECT_TRUE(otherGot);
}

}  // namespace
