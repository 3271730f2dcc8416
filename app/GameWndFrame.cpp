// The game window's frame machinery: the timer tick, the frame step, the update, the display
// states and the input queue.
#include "app/GameWnd.h"

#include "app/GameThread.h"
#include "app/PresentWnd.h"
#include "app/WaitThread.h"
#include "engine/base/LuTimer.h"
#include "engine/ui/LuStdPanel.h"
#include "engine/sound/TDSound.h"  // GameAudio.h needs the sound buffer types
#include "game/audio/GameAudio.h"
#include "os/OsThread.h"
#include "platform/TDInputUnit.h"

void CGameWnd::OnTimerTick(LuTimer&)
{
    if (!TimerCounts(displayState_.load()))
        return;
    if (pacer_.Tick())
        frameEvent_.Pulse();
}

void CGameWnd::WaitForFrame()
{
    const int32_t mode = fpsMode_.load();
    if (mode < 2)
        frameEvent_.Wait(100);
    else if (modes_.windowMode == os::kScreenWindowed || displayState_.load() == kStateMovie)
        os::SleepMs(1);
    // In full screen "FULL" and "NOSYNC" do not wait here: presenting the frame paces the step.
    // A movie frame step presents nothing, so it sleeps like the windowed step.
}

void CGameWnd::FrameStep()
{
    TLockGuard step(locks_.stepLock);
    WaitForFrame();
    if (displayState_.load() == kStateTerminating)
        return;
    const TFramePacer::Step s = pacer_.Begin(fpsMode_.load(), displayState_.load() == kStateMovie);
    InputHousekeeping(s.pulses);
    // The achievements service runs its callbacks here when pulses > 0, once it exists.
    if (!s.step)
        return;
    if (displayState_.load() != kStateTerminating) {
        CheckMouseInside();
        Update(s.pulses);
        if (displayState_.load() != kStateMovie) {
            if (fullRedraw_.load())
                RenderFrame();
            else
                RenderIncremental(s.pulses);
        }
    }
    const int64_t stepped = framesStepped_.fetch_add(s.pulses) + s.pulses;
    const int64_t limit = start_.frameLimit;
    if (limit > 0 && stepped >= limit && !frameLimitReached_.exchange(true))
        RequestGameEnd();
}

void CGameWnd::InputHousekeeping(int32_t pulses)
{
    if (inputPulseCounter_.fetch_add(pulses) + pulses > 30) {
        inputPulseCounter_.store(0);
        if (keyboardResetPending_.load() && inputUnit_)
            inputUnit_->EnableKeyboard();
    }
}

void CGameWnd::Update(int32_t pulses)
{
    const int32_t state = displayState_.load();
    if (state != kStateTransition)
        DrainInput();
    if (ShowsPanels(state) && !pause_.load() && pulses >= 1) {
        TLockGuard scene(locks_.sceneLock);
        if (rootPanel_)
            for (int32_t i = 0; i < pulses; ++i)
                rootPanel_->Tick();
    }
    if (state != kStateTransition && !pause_.load()) {
        TDInputUnit* input = inputUnit_.get();
        if (input)
            input->Poll(pulses);
        if (keyCallback_.IsSet())
            keyCallback_.Invoke(pulses, input);
        if (frameCallback_.IsSet())
            frameCallback_.Invoke(pulses);
    }
    if (state == kStateTransition && !pause_.load()) {
        // Without a transition object the transition has nothing to show and is over at once.
        if (TGameThread* game = gameThread_.get()) {
            game->SetNextAction(0);
            pause_.store(true);
            game->SetUnitDone();
        }
    }
    if (pulses >= 1 && audio_) {
        TLockGuard audio(locks_.audioLock);
        audio_->Update(pulses);
    }
}

void CGameWnd::DrainInput()
{
    for (;;) {
        if (pause_.load())
            return;
        os::InputRecord r;
        {
            TLockGuard input(locks_.inputLock);
            if (inputQueue_.empty())
                return;
            r = inputQueue_.front();
            inputQueue_.pop_front();
        }
        DispatchInput(r);
    }
}

void CGameWnd::CheckMouseInside()
{
    const os::PointerState p = window_.Pointer();
    if (p.inside == mouseInside_)
        return;
    mouseInside_ = p.inside;
    os::InputRecord r;
    r.kind = p.inside ? os::kInputMouseEnter : os::kInputMouseLeave;
    if (p.inside) {
        r.x = p.x;
        r.y = p.y;
    }
    TLockGuard input(locks_.inputLock);
    inputQueue_.push_back(r);
}

void CGameWnd::OnInput(const os::InputRecord& record)
{
    if (presentation_)
        presentation_->OnInput(record);
    QueueInput(record);
}

void CGameWnd::QueueInput(const os::InputRecord& record)
{
    if (!QueuesWindowInput(displayState_.load()))
        return;
    TLockGuard input(locks_.inputLock);
    inputQueue_.push_back(record);
}

size_t CGameWnd::QueuedInputCount()
{
    TLockGuard input(locks_.inputLock);
    return inputQueue_.size();
}

void CGameWnd::EnterState(int32_t state)
{
    if (displayState_.load() == state)
        return;
    {
        TLockGuard scene(locks_.sceneLock);
        InitRootPanel();
        const os::PointerState p = window_.Pointer();
        if (rootPanel_ && p.inside)
            rootPanel_->UpdateHover(p.x, p.y);
    }
    {
        TLockGuard input(locks_.inputLock);
        inputQueue_.clear();
    }
    pacer_.Clear();
    SetState(state);
    if (ShowsPanels(state)) {
        RenderFrame();
    } else if (state == kStateLoading) {
        if (presentation_) {
            TLockGuard backBuffer(locks_.backBufferLock);
            presentation_->EnterLoading();
        }
        RenderFrame();
        if (waitThread_)
            waitThread_->Resume();
    } else if (state == kStateFrozen) {
        if (waitThread_)
            waitThread_->Resume();
    }
}
