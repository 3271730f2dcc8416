// Sound: the thread that waits on a buffer's position notifications and calls back into it.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "engine/base/LuCBFunc.h"
#include "os/AudioSignal.h"

// Holds 1 or 5 auto-reset events (any other count becomes 1). Created suspended; Resume starts
// the body, which waits on the events 100 ms at a time and hands the lowest signalled index,
// with itself, to its callback until it is told to end.
class TDSoundThread {
public:
    using Callback = LuBaseCBFunc2<void, TDSoundThread*, int32_t>;

    TDSoundThread(int32_t eventCount, const Callback& callback);
    virtual ~TDSoundThread();
    TDSoundThread(const TDSoundThread&) = delete;
    TDSoundThread& operator=(const TDSoundThread&) = delete;

    void Resume();
    // Sets the end flag, wakes the body and waits for it to finish.
    void End();

    OsAudioSignal& Events() { return events_; }
    int32_t EventCount() const { return eventCount_; }
    int32_t LastEvent() const { return lastEvent_.load(); }
    void ResetEvent(int32_t index) { events_.Reset(index); }
    bool IsCurrentThread() const { return std::this_thread::get_id() == thread_.get_id(); }
    // Waits until no event is pending and no callback runs (true), or for timeoutMs (false).
    // Lets a caller that drives the mixer by hand keep the thread in step with it.
    bool WaitIdle(uint32_t timeoutMs);

protected:
    virtual void Execute();

private:
    int32_t eventCount_;
    OsAudioSignal events_;
    std::atomic<int32_t> lastEvent_{-1};
    LuCallbackSlot<void, TDSoundThread*, int32_t> callback_;
    std::atomic<bool> ending_{false};
    std::atomic<bool> busy_{false};
    std::thread thread_;
};
