// The six locks of the game window, always taken in one order, with a check of that order.
#pragma once

#include "engine/base/LuCBFunc.h"
#include "os/OsThread.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

// A recursive lock with a rank. Taking a lock (not re-entering one already held) while the
// thread holds a lock of a higher rank breaks the order: it is reported to the debug output
// and counted. Tries never block, so they are not checked.
class TRankedLock {
public:
    TRankedLock(int rank, const char* name) : rank_(rank), name_(name) {}
    void Lock();
    bool TryLock();
    void Unlock();
    const char* Name() const { return name_; }
    int Rank() const { return rank_; }

    // Order violations seen by every ranked lock since start.
    static int64_t OrderViolations();

private:
    void NoteTaken();
    os::Mutex mutex_;
    const int rank_;
    const char* const name_;
};

class TLockGuard {
public:
    explicit TLockGuard(TRankedLock& lock) : lock_(lock) { lock_.Lock(); }
    ~TLockGuard() { lock_.Unlock(); }
    TLockGuard(const TLockGuard&) = delete;
    TLockGuard& operator=(const TLockGuard&) = delete;

private:
    TRankedLock& lock_;
};

// Releases a lock the caller holds for the life of the object and takes it back afterwards.
class TLockRelease {
public:
    explicit TLockRelease(TRankedLock& lock) : lock_(lock) { lock_.Unlock(); }
    ~TLockRelease() { lock_.Lock(); }
    TLockRelease(const TLockRelease&) = delete;
    TLockRelease& operator=(const TLockRelease&) = delete;

private:
    TRankedLock& lock_;
};

struct TGameLocks {
    TRankedLock stepLock{0, "stepLock"};              // one frame step at a time
    TRankedLock presentLock{1, "presentLock"};        // presentation; only tried
    TRankedLock sceneLock{2, "sceneLock"};            // units, panels, game state, display state
    TRankedLock backBufferLock{3, "backBufferLock"};  // back-buffer picture, cursor mode
    TRankedLock audioLock{4, "audioLock"};            // the audio channels
    TRankedLock inputLock{5, "inputLock"};            // the input record queue
};

// A callback slot that one thread replaces while another tests and calls it (the game thread
// installs a unit's frame and key callbacks; the thread that steps frames calls them). Set stores
// a clone under the slot's own lock; a call takes the callback under that lock and runs it
// outside it, so a callback may replace or clear its own slot, and the one it replaced lives on
// until its call returns.
template <class... A>
class TSharedCallbackSlot {
public:
    using Callback = LuCallback<void, A...>;

    void Set(const Callback* callback)
    {
        std::shared_ptr<Callback> next(callback ? callback->Clone() : nullptr);
        std::lock_guard lock(mutex_);
        callback_.swap(next);  // the old one goes once the lock is released (or its call ends)
    }
    bool IsSet() const
    {
        std::lock_guard lock(mutex_);
        return callback_ != nullptr;
    }
    // Calls the callback when one is set; false when none was.
    bool InvokeIfSet(A... args)
    {
        std::shared_ptr<Callback> current;
        {
            std::lock_guard lock(mutex_);
            current = callback_;
        }
        if (!current)
            return false;
        current->Invoke(std::forward<A>(args)...);
        return true;
    }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<Callback> callback_;
};
