#include "engine/sound/TDSoundThread.h"

#include <chrono>
#include <thread>

TDSoundThread::TDSoundThread(int32_t eventCount, const Callback& callback)
    : eventCount_(eventCount == 5 ? 5 : 1) {
    callback_.Set(callback);
}

TDSoundThread::~TDSoundThread() { End(); }

void TDSoundThread::Start() {
    if (Terminated() || started_.exchange(true)) return;
    Resume();
}

void TDSoundThread::End() {
    Terminate();
    events_.Wake();
    // A thread that never started is stopped by the base class without running its body.
    if (started_.load() && !IsCurrentThread()) WaitFor();
}

uint64_t TDSoundThread::ResetEvents(int32_t first, int32_t last) {
    std::lock_guard guard(takeLock_);
    for (int32_t i = first; i <= last; ++i) events_.Reset(i);
    return takes_;
}

void TDSoundThread::SetTakenHook(std::function<void(int32_t)> hook) {
    std::lock_guard guard(takeLock_);
    takenHook_ = std::move(hook);
}

void TDSoundThread::Execute() {
    while (!Terminated()) {
        int index = OsAudioSignal::kTimeout;
        std::function<void(int32_t)> hook;
        if (events_.WaitRaised(eventCount_, 100)) {
            // The take and its serial go together, so a reset either comes before the take (the
            // event is gone) or after it (the event's serial is at most the reset's answer).
            std::lock_guard guard(takeLock_);
            index = events_.TakeNow(eventCount_, &busy_);
            if (index >= 0) handling_.store(++takes_);
            hook = takenHook_;
        }
        if (index >= 0 && !Terminated()) {
            if (hook) hook(index);
            lastEvent_.store(index);
            try {
                callback_.Invoke(this, index);
            } catch (...) {
                // A failing handler must not take the sound thread down; the next event is served.
            }
        }
        busy_.store(false);
    }
}

bool TDSoundThread::WaitIdle(uint32_t timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    if (!started_.load()) return false;
    // Pending events first: the thread marks itself busy before it clears the one it takes.
    // A callback that is running finishes even when the thread was told to end meanwhile (it
    // may be ending it itself); events left for an ending thread will not be served.
    while ((events_.AnyRaised(eventCount_) && !Terminated()) || busy_.load()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::yield();
    }
    return true;
}
