// Notification events that the mixer raises and a sound thread waits on.
#pragma once

#include <atomic>
#include <cstdint>
#include <semaphore>

// Up to 32 auto-reset events behind one waitable object. The mixer raises them from the audio
// thread without blocking (an atomic bit and a semaphore post); the waiter takes the lowest raised
// index first, the way a wait on several events reports the lowest signalled one.
class OsAudioSignal {
public:
    static constexpr int kMaxEvents = 32;
    static constexpr int kTimeout = -1;

    void Raise(int index);
    // Clears a raised event that nobody has taken yet.
    void Reset(int index);
    bool IsRaised(int index) const;
    // Wakes a waiter without raising anything; it then answers kTimeout.
    void Wake();
    // Takes the lowest raised event below `count` (clearing it), or answers kTimeout when none was
    // raised within timeoutMs or the waiter was woken. When `busy` is given it is set before an
    // event is taken, so an observer never sees "nothing raised, nobody busy" in between.
    int WaitAny(int count, uint32_t timeoutMs, std::atomic<bool>* busy = nullptr);
    // Whether any event below `count` is raised.
    bool AnyRaised(int count) const;
    // The two halves of WaitAny, for a waiter that takes under a lock of its own: waits until an
    // event below `count` is raised (without taking it; false on timeout or wake), and takes the
    // lowest raised one now (kTimeout when none is).
    bool WaitRaised(int count, uint32_t timeoutMs);
    int TakeNow(int count, std::atomic<bool>* busy = nullptr);

private:
    int TakeLowest(uint32_t mask, std::atomic<bool>* busy);

    std::atomic<uint32_t> raised_{0};
    std::counting_semaphore<> wake_{0};
};
