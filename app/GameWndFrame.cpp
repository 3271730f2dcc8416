// The game window's frame machinery: the timer tick, the frame step, the update, the display
// states and the input queue.
#include "app/GameWnd.h"

#include "app/GameThread.h"
#include "app/PresentWnd.h"
#include "app/ScriptedPlay.h"
#include "app/WaitThread.h"
#include "adventure/TScreenTransition.h"
#include "engine/base/LuTimer.h"
#include "engine/ui/LuStdPanel.h"
#include "engine/sound/TDSound.h"  // GameAudio.h needs the sound buffer types
#include "game/audio/GameAudio.h"
#include "game/host/TPlayTrace.h"
#include "os/OsDebug.h"
#include "os/OsThread.h"
#include "os/OsTimer.h"
#include "platform/TDInputUnit.h"

namespace {

constexpr int64_t kPulsesPerSecond = 30;
constexpr uint32_t kAudioFramesPerPulse = 48000 / kPulsesPerSecond;

}  // namespace

void CGameWnd::OnTimerTick(LuTimer&)
{
    if (start_.fast || !TimerCounts(displayState_.load()))
        return;
    if (pacer_.Tick())
        frameEvent_.Pulse();
}

void CGameWnd::WaitForFrame()
{
    const int32_t mode = fpsMode_.load();
    if (mode < 2)
        frameEvent_.Wait(100);
    else if (windowMode_.load() == os::kScreenWindowed || displayState_.load() == kStateMovie)
        os::SleepMs(1);
    // In full screen "FULL" and "NOSYNC" do not wait here: presenting the frame paces the step.
    // A movie frame step presents nothing, so it sleeps like the windowed step.
}

bool CGameWnd::OnWaitThread() const
{
    return waitThread_ && waitThread_->IsCurrentThread();
}

void CGameWnd::AdvanceSimulatedClock(int32_t pulses)
{
    for (int32_t i = 0; i < pulses; ++i) {
        // The timer's ticks up to its next pulse: 30, 30 and 40 ms (or 30, 35, 35).
        while (!pacer_.Tick()) {
        }
        simulatedPulses_.fetch_add(1);
        if (sound_)
            sound_->PumpOffline(kAudioFramesPerPulse);
    }
}

uint64_t CGameWnd::NowMs() const
{
    if (start_.fast)
        return static_cast<uint64_t>(simulatedPulses_.load()) * 1000 / kPulsesPerSecond;
    return static_cast<uint32_t>(os::TimeMs() - createdMs_);
}

void CGameWnd::SleepGameMs(uint32_t ms)
{
    if (!start_.fast) {
        os::SleepMs(ms);
        return;
    }
    const int64_t pulses = (int64_t(ms) * kPulsesPerSecond + 999) / 1000;
    AdvanceSimulatedClock(static_cast<int32_t>(pulses));
}

void CGameWnd::EnterScriptedInput(int64_t frame)
{
    if (!script_)
        return;
    const std::vector<os::SyntheticInput> inputs = script_->Take(frame);
    if (!inputs.empty() && !window_.Inject(inputs))
        os::DebugOut("scripted input of frame " + std::to_string(frame) + " was not entered: the window has closed");
    for (const std::string& name : script_->TakeShots()) {
        if (presentation_)
            presentation_->Presenter().RequestShot(name);
    }
}

void CGameWnd::FrameStep()
{
    TLockGuard step(locks_.stepLock);
    if (start_.fast) {
        // Loading takes no game time on simulated time: the wait thread's steps find no pulse
        // and only give the loading game thread the processor.
        if (OnWaitThread()) {
            os::SleepMs(1);
            return;
        }
        AdvanceSimulatedClock(1);
    } else {
        WaitForFrame();
    }
    if (displayState_.load() == kStateTerminating)
        return;
    // On simulated time each step has its pulse, whatever the frame rate setting.
    const int32_t fpsMode = start_.fast ? 2 : fpsMode_.load();
    const TFramePacer::Step s = pacer_.Begin(fpsMode, displayState_.load() == kStateMovie);
    InputHousekeeping(s.pulses);
    // The achievements service runs its callbacks here when pulses > 0, once it exists.
    if (!s.step)
        return;
    const int64_t frame = framesStepped_.load() + s.pulses;
    PlayTrace().SetFrame(frame);
    EnterScriptedInput(frame);
    if (displayState_.load() != kStateTerminating) {
        CheckMouseInside();
        Update(s.pulses);
        // In the movie state the movie unit's drawer fills the picture (TPresentSource::DrawMovie);
        // its pictures move on with the pulses only, so steps without one present nothing.
        if (displayState_.load() != kStateMovie || s.pulses > 0) {
            if (fullRedraw_.load())
                RenderFrame();
            else
                RenderIncremental(s.pulses);
        }
    }
    framesStepped_.store(frame);
    const int64_t limit = start_.frameLimit;
    if (limit > 0 && frame >= limit && !frameLimitReached_.exchange(true))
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
        keyCallback_.InvokeIfSet(pulses, input);
        frameCallback_.InvokeIfSet(pulses);
    }
    if (state == kStateTransition && !pause_.load()) {
        // The screen transition moves on by the pulses; once it has shown the new picture (or
        // when there is none) the game thread's wait ends.
        if (TGameThread* game = gameThread_.get()) {
            TScreenTransition* transition = game->ActiveTransition();
            if (transition && transition->Running()) {
                transition->Advance(pulses);
            } else {
                game->SetNextAction(0);
                pause_.store(true);
                game->SetUnitDone();
            }
        }
    }
    if (pulses >= 1 && audio_) {
        TLockGuard audio(locks_.audioLock);
        audio_->Update(pulses);
    }
}

void CGameWnd::DrainInput()
{
    // While the game thread loads it holds sceneLock: dispatching would stop the wait thread's
    // steps (and the loading animation) until the loading ends. Nothing is queued then anyway.
    if (WaitThreadSteps(displayState_.load()))
        return;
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
    // Queued like the window's own records: only where input is taken.
    if (!QueuesWindowInput(displayState_.load()))
        return;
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
