// Threads, recursive mutexes and events on the C++ standard library (pthreads underneath).
#include "os/OsThread.h"

#include <chrono>

namespace os {

Thread::Thread(std::function<void()> body) : body_(std::move(body))
{
    // The lambda captures this, so the object must not move. The thread starts at once but blocks
    // in WaitForGate, because suspendCount_ starts at 1.
    thread_ = std::thread([this] { Main(); });
}

Thread::~Thread()
{
    {
        std::lock_guard lock(mutex_);
        // A thread destroyed before any Resume is marked cancelled, so Main skips the body.
        if (suspendCount_ > 0 && !started_)
            cancelled_ = true;  // never resumed: the body must not run
        // Zeroing the count opens the gate, and the banked resume makes a later SuspendSelf return
        // at once, so the body can run to its end.
        suspendCount_ = 0;
        pendingResume_ = true;
    }
    gate_.notify_all();
    // A thread cannot join itself, so when the destructor runs on the thread it is detached
    // instead.
    if (thread_.joinable() && !IsCurrent())
        thread_.join();
    else if (thread_.joinable())
        thread_.detach();
}

void Thread::Main()
{
    {
        std::unique_lock lock(mutex_);
        WaitForGate(lock);
        started_ = !cancelled_;
    }
    if (started_)
        body_();
    {
        std::lock_guard lock(mutex_);
        ended_ = true;
    }
    endedCv_.notify_all();
}

void Thread::WaitForGate(std::unique_lock<std::mutex>& lock)
{
    atGate_ = true;
    // The predicate covers spurious wake-ups; only a Resume that brings the count to 0 lets the
    // thread pass.
    gate_.wait(lock, [this] { return suspendCount_ == 0; });
    atGate_ = false;
}

bool Thread::WaitingAtGate() const
{
    std::lock_guard lock(mutex_);
    return atGate_ && suspendCount_ > 0;
}

int Thread::Resume()
{
    int previous;
    {
        std::lock_guard lock(mutex_);
        // E.g. count 1 returns 1, drops to 0 and the waiter runs; count 0 returns 0 and the resume
        // is banked in pendingResume_.
        previous = suspendCount_;
        if (suspendCount_ > 0)
            --suspendCount_;
        else
            pendingResume_ = true;
    }
    gate_.notify_all();
    return previous;
}

void Thread::SuspendSelf()
{
    std::unique_lock lock(mutex_);
    // A banked resume is used up here instead of blocking.
    if (pendingResume_) {
        pendingResume_ = false;
        return;
    }
    ++suspendCount_;
    WaitForGate(lock);
    pendingResume_ = false;
}

bool Thread::Join(uint32_t ms)
{
    std::unique_lock lock(mutex_);
    bool ended = ms == kInfinite
        ? (endedCv_.wait(lock, [this] { return ended_; }), true)
        : endedCv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return ended_; });
    if (!ended)
        return false;
    // joined_ lets only the first successful Join call std::thread::join; later calls just see
    // ended_. The lock is dropped so the join does not wait while holding mutex_.
    if (!joined_ && !IsCurrent()) {
        joined_ = true;
        lock.unlock();
        thread_.join();
    }
    return true;
}

bool Thread::IsCurrent() const
{
    return std::this_thread::get_id() == thread_.get_id();
}

bool Thread::HasEnded() const
{
    std::lock_guard lock(mutex_);
    return ended_;
}

Event::Event(bool manualReset, bool initiallySet) : manualReset_(manualReset), set_(initiallySet) {}

void Event::Set()
{
    {
        std::lock_guard lock(mutex_);
        set_ = true;
    }
    // A manual-reset Set wakes every waiter; an auto-reset Set wakes one, which clears set_ in
    // Wait.
    if (manualReset_)
        cv_.notify_all();
    else
        cv_.notify_one();
}

void Event::Reset()
{
    std::lock_guard lock(mutex_);
    set_ = false;
}

void Event::Pulse()
{
    {
        std::lock_guard lock(mutex_);
        // With no waiter a pulse does nothing, rather than leaving the event set.
        if (waiters_ == 0)
            return;
        if (manualReset_)
            ++pulseGeneration_;
        else
            pulseTokens_ = 1;
    }
    if (manualReset_)
        cv_.notify_all();
    else
        cv_.notify_one();
}

bool Event::Wait(uint32_t ms)
{
    std::unique_lock lock(mutex_);
    const uint64_t generation = pulseGeneration_;
    auto released = [&] {
        // A waiter leaves when the event is set, when an auto-reset token remains, or when a
        // manual-reset pulse happened since this call began.
        return set_ || pulseTokens_ > 0 || generation != pulseGeneration_;
    };
    ++waiters_;
    bool ok = ms == kInfinite ? (cv_.wait(lock, released), true)
                              : cv_.wait_for(lock, std::chrono::milliseconds(ms), released);
    --waiters_;
    if (!ok)
        return false;
    // An auto-reset waiter takes the pulse token first and otherwise consumes the set state, so
    // each signal lets through one waiter.
    if (!manualReset_) {
        if (pulseTokens_ > 0)
            --pulseTokens_;
        else if (set_)
            set_ = false;
    }
    // When the last waiter leaves, an unused token is dropped, so a pulse never outlives the
    // waiters present at it.
    if (waiters_ == 0)
        pulseTokens_ = 0;
    return true;
}

void SleepMs(uint32_t ms)
{
    if (ms == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace os
