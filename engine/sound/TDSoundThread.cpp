#include "engine/sound/TDSoundThread.h"

#include <chrono>

TDSoundThread::TDSoundThread(int32_t eventCount, const Callback& callback)
    : eventCount_(eventCount == 5 ? 5 : 1) {
    callback_.Set(callback);
}

TDSoundThread::~TDSoundThread() {
    End();
    // Destroyed from its own callback: the body is still on the stack and must not be joined.
    if (thread_.joinable()) thread_.detach();
}

void TDSoundThread::Resume() {
    if (!thread_.joinable() && !ending_.load()) thread_ = std::thread([this] { Execute(); });
}

void TDSoundThread::End() {
    ending_.store(true);
    events_.Wake();
    if (thread_.joinable() && !IsCurrentThread()) thread_.join();
}

void TDSoundThread::Execute() {
    while (!ending_.load()) {
        const int index = events_.WaitAny(eventCount_, 100, &busy_);
        if (index >= 0 && !ending_.load()) {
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
    // Pending events first: the thread marks itself busy before it clears the one it takes.
    while (events_.AnyRaised(eventCount_) || busy_.load()) {
        if (!thread_.joinable() || ending_.load()) return false;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::yield();
    }
    return true;
}
