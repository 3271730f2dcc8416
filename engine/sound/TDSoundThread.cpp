#include "engine/sound/TDSoundThread.h"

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
        const int index = events_.WaitAny(eventCount_, 100);
        if (index < 0 || ending_.load()) continue;
        lastEvent_.store(index);
        try {
            callback_.Invoke(this, index);
        } catch (...) {
            // A failing handler must not take the sound thread down; the next event is served.
        }
    }
}
