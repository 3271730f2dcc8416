// Threads, recursive mutexes and events with the semantics the engine's threads rely on.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace os {

// A thread that is created suspended: its body runs only after the first Resume.
// A resume that arrives while the thread is not suspended is remembered, so a thread that
// suspends itself right after checking a condition never misses the wake-up meant for it.
class Thread {
public:
    explicit Thread(std::function<void()> body);
    ~Thread();  // opens the gate (the body is expected to end on its own) and joins
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Lets a suspended thread run; answers the suspend count before the call (1: it was
    // suspended and now runs, 0: it was running and the resume is kept for its next suspend).
    int Resume();
    // Called by the thread itself: blocks until the next Resume (or returns at once when one
    // is pending).
    void SuspendSelf();
    // Waits up to ms milliseconds for the body to end; true when it has ended.
    bool Join(uint32_t ms);
    bool IsCurrent() const;
    bool HasEnded() const;
    // The thread is blocked until a Resume: before its body starts, or in SuspendSelf. Lets a
    // test (or a caller) know the thread really waits instead of guessing with a sleep.
    bool WaitingAtGate() const;

private:
    void Main();
    void WaitForGate(std::unique_lock<std::mutex>& lock);

    std::function<void()> body_;
    mutable std::mutex mutex_;
    std::condition_variable gate_;
    std::condition_variable endedCv_;
    int suspendCount_ = 1;
    bool pendingResume_ = false;
    bool ended_ = false;
    bool started_ = false;
    bool cancelled_ = false;
    bool joined_ = false;
    bool atGate_ = false;
    std::thread thread_;
};

// A recursive mutex: the owner may take it again, and a try-lock by the owner succeeds.
class Mutex {
public:
    void Lock() { m_.lock(); }
    bool TryLock() { return m_.try_lock(); }
    bool TryLockFor(uint32_t ms) { return m_.try_lock_for(std::chrono::milliseconds(ms)); }
    void Unlock() { m_.unlock(); }

private:
    std::recursive_timed_mutex m_;
};

// Holds a Mutex for the life of the guard.
class MutexGuard {
public:
    explicit MutexGuard(Mutex& m) : m_(m) { m_.Lock(); }
    ~MutexGuard() { m_.Unlock(); }
    MutexGuard(const MutexGuard&) = delete;
    MutexGuard& operator=(const MutexGuard&) = delete;

private:
    Mutex& m_;
};

// An event object. Auto-reset events release one waiter per signal and reset themselves;
// manual-reset events stay set until Reset. Pulse releases only threads already waiting and
// never leaves the event set: a pulse with nobody waiting is lost.
class Event {
public:
    explicit Event(bool manualReset, bool initiallySet = false);
    void Set();
    void Reset();
    void Pulse();
    // Waits up to ms milliseconds (UINT32_MAX: forever); true when the event released the caller.
    bool Wait(uint32_t ms);

private:
    const bool manualReset_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool set_ = false;
    int waiters_ = 0;
    int pulseTokens_ = 0;       // auto-reset: waiters a pulse still has to release
    uint64_t pulseGeneration_ = 0;  // manual-reset: waiters present at a pulse leave
};

constexpr uint32_t kInfinite = UINT32_MAX;

void SleepMs(uint32_t ms);  // 0 yields the processor

}  // namespace os
