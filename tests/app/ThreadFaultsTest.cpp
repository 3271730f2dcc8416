// The threads around the frame step: callback slots replaced while called, the wait thread
// surviving a failed step, the renderers' single read of the display state, and no dispatch
// under sceneLock while the game thread loads. Thread orders are forced, never slept for.
#include "app/AppState.h"
#include "app/DisplayState.h"
#include "app/GameLocks.h"
#include "app/GameWnd.h"
#include "app/Presenter.h"
#include "app/WaitThread.h"
#include "os/OsPaths.h"
#include "os/OsWindow.h"
#include "tests/app/StartupFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// A callback that runs `during` and then reads its own state: if the slot destroyed it meanwhile,
// the read is a use after free (which the sanitizer builds report).
class Probe : public LuCallback<void, int32_t> {
public:
    Probe(std::function<void()> during, int32_t* seen, int32_t value) : during_(std::move(during)), seen_(seen), value_(value) {}
    std::unique_ptr<LuCallback<void, int32_t>> Clone() const override { return std::make_unique<Probe>(*this); }
    void Invoke(int32_t pulses) override
    {
        if (during_)
            during_();
        *seen_ = value_ + pulses;
    }
    void* Owner() const override { return nullptr; }

private:
    std::function<void()> during_;
    int32_t* seen_;
    int32_t value_;
};

TEST(SharedCallbackSlot, ReplacedFromAnotherThreadWhileItRunsTheRunningOneFinishes)
{
    TSharedCallbackSlot<int32_t> slot;
    std::promise<void> entered, replaced;
    std::shared_future<void> replacedDone = replaced.get_future().share();
    int32_t seenA = 0, seenB = 0;
    Probe a([&] {
        entered.set_value();
        replacedDone.wait();  // the other thread replaces the slot now
    }, &seenA, 100);
    Probe b(nullptr, &seenB, 200);
    slot.Set(&a);
    std::thread stepper([&] { EXPECT_TRUE(slot.InvokeIfSet(1)); });
    entered.get_future().wait();
    slot.Set(&b);  // the game thread installs the next unit's callback
    replaced.set_value();
    stepper.join();
    EXPECT_EQ(seenA, 101);
    EXPECT_TRUE(slot.InvokeIfSet(2));
    EXPECT_EQ(seenB, 202);
    slot.Set(nullptr);
    EXPECT_FALSE(slot.IsSet());
    EXPECT_FALSE(slot.InvokeIfSet(3));
}

TEST(SharedCallbackSlot, ACallbackMayClearItsOwnSlot)
{
    TSharedCallbackSlot<int32_t> slot;
    int32_t seen = 0;
    Probe a([&] { slot.Set(nullptr); }, &seen, 5);
    slot.Set(&a);
    EXPECT_TRUE(slot.InvokeIfSet(1));
    EXPECT_EQ(seen, 6);
    EXPECT_FALSE(slot.IsSet());
}

TEST(WaitThread, AFailedFrameStepIsReportedAndTheThreadStepsOn)
{
    std::atomic<int> steps{0};
    std::atomic<bool> loading{true};
    TWaitThread thread(TWaitSteps{
        [&] { return loading.load() ? int32_t(kStateLoading) : int32_t(kStateMenu); },
        [&] {
            const int n = ++steps;
            if (n == 1)
                throw std::runtime_error("a unit's frame callback failed");
            if (n == 3)
                loading = false;  // the loading ends; the thread suspends itself
        },
        [] { return false; }});
    thread.Resume();
    while (steps.load() < 3 && !thread.Finished())
        std::this_thread::yield();
    EXPECT_EQ(steps.load(), 3);
    EXPECT_FALSE(thread.Finished());
    EXPECT_EQ(thread.FailedSteps(), 1);
    thread.Terminate();
    thread.Resume();
    thread.WaitFor();
}

// Whether another thread holds the lock (or this one does): a try from a third thread fails.
bool HeldByAnyone(TRankedLock& lock)
{
    return !std::async(std::launch::async, [&lock] {
        const bool got = lock.TryLock();
        if (got)
            lock.Unlock();
        return got;
    }).get();
}

// A display state that changes between reads, as when the game thread leaves the loading state
// while a renderer is at work.
struct ChangingSource : TPresentSource {
    TGameLocks* locks = nullptr;
    std::vector<int32_t> states;
    size_t next = 0;
    int panelDraws = 0;
    int drawsWithoutScene = 0;

    int32_t DisplayState() override
    {
        const int32_t s = states[std::min(next, states.size() - 1)];
        ++next;
        return s;
    }
    int32_t CursorMode() override { return -1; }
    os::PointerState Pointer() override { return {}; }
    void Drawn()
    {
        ++panelDraws;
        if (!HeldByAnyone(locks->sceneLock))
            ++drawsWithoutScene;
    }
    void DrawPanels(LuBaseImage&) override { Drawn(); }
    void DrawPanelChanges(LuBaseImage&, LuRectSet&) override { Drawn(); }
};

TEST(Renderers, TheLocksAndThePictureFollowOneReadOfTheDisplayState)
{
    ASSERT_TRUE(os::InitPlatform(true));
    {
        os::AppWindow window;
        ASSERT_TRUE(window.Create("lucent test", os::kScreenWindowed, 720));
        TGameLocks locks;
        ChangingSource source;
        source.locks = &locks;
        TPresenter presenter(window, locks, source);
        ASSERT_TRUE(presenter.HasDevice());
        ASSERT_TRUE(presenter.ShowMode(2, 720, true));
        ASSERT_TRUE(presenter.CreateResources(nullptr));

        // Loading when the locks are chosen, a menu right after: the loading picture is drawn,
        // never the panels without sceneLock.
        source.states = {kStateLoading, kStateMenu};
        source.next = 0;
        presenter.RenderFrame();
        source.next = 0;
        presenter.RenderIncremental(1);
        EXPECT_EQ(source.drawsWithoutScene, 0);
        EXPECT_EQ(source.panelDraws, 0);

        // A menu when the locks are chosen: the panels are drawn, under sceneLock.
        source.states = {kStateMenu, kStateLoading};
        source.next = 0;
        presenter.RenderFrame();
        source.next = 0;
        presenter.RenderIncremental(1);
        EXPECT_EQ(source.panelDraws, 2);
        EXPECT_EQ(source.drawsWithoutScene, 0);
    }
    os::ShutdownPlatform();
}

TEST(FrameStep, ThePointerCrossingTheEdgeWhileLoadingDoesNotWaitForSceneLock)
{
    const auto dir = std::filesystem::temp_directory_path() / ("lucent-edge-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    ::setenv("XDG_DATA_HOME", dir.c_str(), 1);  // before any thread runs
    apptest::WriteSystemSounds(dir / "data");
    os::SetProgramDir((dir / "data").string());
    ASSERT_TRUE(os::InitPlatform(true));
    {
        os::AppWindow window;
        TAppState app;
        app.caption = kGameCaption;
        CGameWnd wnd(window, app);
        TWindowStart start;
        start.fast = true;  // the step takes its pulse from the simulated clock
        ASSERT_TRUE(wnd.Create(start));
        ASSERT_TRUE(wnd.StartUp());
        wnd.SetState(kStateLoading);

        // The game thread loads, holding sceneLock, while the pointer enters the picture.
        std::promise<void> holding, release;
        std::shared_future<void> released = release.get_future().share();
        std::thread loader([&] {
            TLockGuard scene(wnd.Locks().sceneLock);
            holding.set_value();
            released.wait();
        });
        holding.get_future().wait();
        window.PlacePointer(100, 100);
        std::future<void> step = std::async(std::launch::async, [&] { wnd.FrameStep(); });
        // The step must end while the lock is still held; a step that waits for it meets the
        // watchdog (a failure, not a guess at how long a step takes).
        const bool ended = step.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
        EXPECT_TRUE(ended) << "the frame step waited for sceneLock while loading";
        EXPECT_EQ(wnd.QueuedInputCount(), 0u);
        release.set_value();
        loader.join();
        step.get();
        EXPECT_EQ(wnd.FramesStepped(), 1);
        wnd.SetState(kStateTerminating);
        wnd.Stop();
        wnd.FinalRelease();
    }
    os::ShutdownPlatform();
    std::filesystem::remove_all(dir);
}

}  // namespace
