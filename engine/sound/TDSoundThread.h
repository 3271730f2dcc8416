// Sound: the thread that waits on a buffer's position notifications and calls back into it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

#include "engine/base/LuCBFunc.h"
#include "engine/base/LuThread.h"
#include "os/AudioSignal.h"

// Holds 1 or 5 auto-reset events (any other count becomes 1). Created suspended; Resume starts
// the body, which waits on the events 100 ms at a time and hands the lowest signalled index,
// with itself, to its callback until it is told to end. A buffer must not be destroyed from its
// own callback (the thread cannot wait for itself).
class TDSoundThread : public LuThread {
public:
    using Callback = LuBaseCBFunc2<void, TDSoundThread*, int32_t>;

    TDSoundThread(int32_t eventCount, const Callback& callback);
    ~TDSoundThread() override;

    // Starts the body (once).
    void Start();
    // Sets the end flag, wakes the body and waits for it to finish (unless called from it).
    void End();

    OsAudioSignal& Events() { return events_; }
    int32_t EventCount() const { return eventCount_; }
    int32_t LastEvent() const { return lastEvent_.load(); }
    void ResetEvent(int32_t index) { events_.Reset(index); }
    // Clears the events first..last that nobody has taken yet and answers the serial number of
    // the last event taken so far: an event handed to the callback with a serial up to it was
    // taken before this reset (a refill asked for before a restart, say), whatever the order in
    // which the callback and the caller then get to their locks.
    uint64_t ResetEvents(int32_t first, int32_t last);
    // The serial number of the event the callback is handling (on the sound thread).
    uint64_t HandlingSerial() const { return handling_.load(); }
    // For tests: runs on the sound thread after an event is taken, before the callback.
    void SetTakenHook(std::function<void(int32_t)> hook);
    // Waits until no event is pending and no callback runs (true), or for timeoutMs (false).
    // Lets a caller that drives the mixer by hand keep the thread in step with it.
    bool WaitIdle(uint32_t timeoutMs);

protected:
    void Execute() override;

private:
    int32_t eventCount_;
    OsAudioSignal events_;
    std::atomic<int32_t> lastEvent_{-1};
    LuCallbackSlot<void, TDSoundThread*, int32_t> callback_;
    std::atomic<bool> started_{false};
    std::atomic<bool> busy_{false};
    std::mutex takeLock_;        // a take and its serial, against ResetEvents
    uint64_t takes_ = 0;         // under takeLock_
    std::atomic<uint64_t> handling_{0};
    std::function<void(int32_t)> takenHook_;  // under takeLock_
};
