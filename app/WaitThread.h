// The wait thread: runs the frame steps (and the loading indicator) while the game thread loads.
#pragma once

#include "engine/base/LuThread.h"

#include <atomic>
#include <cstdint>
#include <functional>

class CGameWnd;

// What the wait thread needs of the window: the display state, a frame step, and whether the
// process is quitting.
struct TWaitSteps {
    std::function<int32_t()> state;
    std::function<void()> step;
    std::function<bool()> quitting;
};

class TWaitThread : public LuThread {
public:
    explicit TWaitThread(CGameWnd& wnd);
    explicit TWaitThread(TWaitSteps steps) : steps_(std::move(steps)) {}

    // Frame steps that ended in an exception (each is reported; the thread steps on).
    int64_t FailedSteps() const { return failedSteps_.load(); }

protected:
    void Execute() override;

private:
    void Step();

    TWaitSteps steps_;
    std::atomic<int64_t> failedSteps_{0};
};
