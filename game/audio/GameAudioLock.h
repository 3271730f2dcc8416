// Game audio: the lock through which every channel operation is serialised.
#pragma once

#include <mutex>

// The channels do not own their lock: the game window does, so that it keeps its place in the
// window's lock order. GameAudio takes it around every public operation, and callers that already
// hold it (the frame step, a menu reading several values at once) call in again, so the lock must
// be recursive.
class GameAudioLock {
public:
    virtual ~GameAudioLock() = default;
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
};

// Adapts any lock with Lock and Unlock members, held by reference (the caller keeps it alive).
template <class L>
class GameAudioLockRef final : public GameAudioLock {
public:
    explicit GameAudioLockRef(L& lock) : lock_(lock) {}
    void Lock() override { lock_.Lock(); }
    void Unlock() override { lock_.Unlock(); }

private:
    L& lock_;
};

// For a GameAudio used without a game window (tools, tests): a lock of its own.
class GameAudioOwnLock final : public GameAudioLock {
public:
    void Lock() override { mutex_.lock(); }
    void Unlock() override { mutex_.unlock(); }

private:
    std::recursive_mutex mutex_;
};

class GameAudioGuard {
public:
    explicit GameAudioGuard(GameAudioLock& lock) : lock_(lock) { lock_.Lock(); }
    ~GameAudioGuard() { lock_.Unlock(); }
    GameAudioGuard(const GameAudioGuard&) = delete;
    GameAudioGuard& operator=(const GameAudioGuard&) = delete;

private:
    GameAudioLock& lock_;
};
