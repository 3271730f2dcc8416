// The game thread: running units, waiting, and the game thread's start and end.
#include "app/GameThread.h"

#include "app/GameWnd.h"
#include "app/UnitHost.h"
#include "engine/base/LuErrors.h"
#include "engine/sound/TDSound.h"  // GameAudio.h needs the sound buffer types
#include "engine/ui/LuDisplayPanel.h"
#include "engine/ui/LuStdPanel.h"
#include "game/audio/GameAudio.h"
#include "game/host/TGameUnit.h"
#include "game/host/TPlayTrace.h"
#include "os/OsDebug.h"
#include "os/OsThread.h"
#include "platform/TDInputUnit.h"

#include <cstdio>

namespace {

constexpr int32_t kTitleTrack = 14;
constexpr int kSoundWaitMs = 100;

}  // namespace

bool TMainThread::Quitting() const
{
    return wnd_.App().quitting.load();
}

void TMainThread::ThrowIfStopping()
{
    if (Quitting())
        Terminate();
    if (Terminated())
        throw EGameEnd();
}

void TMainThread::RunUnit()
{
    unitDone_.store(false);
    wnd_.Pacer().Clear();
    {
        TLockRelease released(wnd_.Locks().sceneLock);
        {
            // A frame step the wait thread began before the display state changed ends before
            // the unit's callbacks may run, so they never run on two threads at once.
            TLockGuard step(wnd_.Locks().stepLock);
            wnd_.SetPaused(false);
        }
        while (!unitDone_.load()) {
            ThrowIfStopping();
            wnd_.FrameStep();
        }
        // Between units no callback runs, whoever steps the frames.
        wnd_.SetPaused(true);
    }
    ThrowIfStopping();
}

void TMainThread::WaitSoundEnd()
{
    {
        TLockRelease released(wnd_.Locks().sceneLock);
        GameAudio* audio = wnd_.Audio();
        while (audio && audio->IsSystemSoundPlaying()) {
            ThrowIfStopping();
            wnd_.SleepGameMs(kSoundWaitMs);  // simulated time moves on under --fast
        }
    }
    ThrowIfStopping();
}

void TMainThread::PlayTitleMusic()
{
    TLockRelease released(wnd_.Locks().sceneLock);
    GameAudio* audio = wnd_.Audio();
    if (!audio)
        return;
    auto hold = audio->Hold();
    // Asked again while the title music plays, it plays on from where it is.
    if (audio->BgmTrack() == kTitleTrack && audio->IsBgmPlaying())
        return;
    audio->PlayBgm(kTitleTrack, true, true);
}

void TMainThread::StopMusic(bool fade)
{
    TLockRelease released(wnd_.Locks().sceneLock);
    if (GameAudio* audio = wnd_.Audio())
        audio->StopBgm(fade);
}

LuStdPanel* TMainThread::RootPanelOf()
{
    return wnd_.RootPanel();
}

void TMainThread::ToMenuState()
{
    EnterStateUnlocked(kStateMenu);
}

void TMainThread::EnterStateUnlocked(int32_t state)
{
    {
        TLockRelease released(wnd_.Locks().sceneLock);
        wnd_.EnterState(state);
    }
    ThrowIfStopping();
}

void TMainThread::ForwardFrame(int32_t pulses)
{
    frameCallback_.InvokeIfSet(pulses);
}

void TMainThread::ForwardKeys(int32_t pulses, TDInputUnit* input)
{
    keyCallback_.InvokeIfSet(pulses, input);
}

// A plain unit loop: the thread shows the loading state and runs frame steps until it is
// asked to stop.
void TMainThread::Execute()
{
    TRankedLock& scene = wnd_.Locks().sceneLock;
    scene.Lock();
    nextAction_.store(0);
    try {
        EnterStateUnlocked(kStateLoading);
        for (;;)
            RunUnit();
    } catch (...) {
    }
    if (!Quitting())
        wnd_.SetState(kStateTerminating);
    scene.Unlock();
    if (!Quitting())
        wnd_.CloseRequestFromThread();
}

TCommonThread::TCommonThread(CGameWnd& wnd)
    : TMainThread(wnd), host_(std::make_unique<TAppUnitHost>(wnd, *this))
{
}

TCommonThread::~TCommonThread() = default;

void TCommonThread::InstallWindowCallbacks(bool install)
{
    if (!install) {
        wnd_.SetFrameCallback(nullptr);
        wnd_.SetKeyCallback(nullptr);
        return;
    }
    LuCBFunc1<TMainThread, void, int32_t> frame(this, &TMainThread::ForwardFrame);
    LuCBFunc2<TMainThread, void, int32_t, TDInputUnit*> keys(this, &TMainThread::ForwardKeys);
    wnd_.SetFrameCallback(&frame);
    wnd_.SetKeyCallback(&keys);
}

namespace {

// Removes the unit's callbacks and hides its panel when the run ends, however it ends.
class TScreenRun {
public:
    TScreenRun(TMainThread& thread, TGameUnit& unit, bool keepShown)
        : thread_(thread), unit_(unit), keepShown_(keepShown)
    {
        PlayTrace().UnitStart(unit.TraceName());
        if (LuDisplayPanel* panel = unit.UnitPanel()) {
            // A unit whose panel is not on the root panel yet is put there for its run.
            if (LuStdPanel* root = thread.RootPanelOf(); root && panel->ParentPanel() == nullptr) {
                root->AddChildPanel(panel);
                attached_ = root;
            }
            panel->Show();
        }
        LuCBFunc1<TGameUnit, void, int32_t> frame(&unit, &TGameUnit::Frame);
        LuCBFunc2<TGameUnit, void, int32_t, TDInputUnit*> keys(&unit, &TGameUnit::Keys);
        thread.SetFrameCallback(&frame);
        thread.SetKeyCallback(&keys);
    }
    ~TScreenRun()
    {
        thread_.SetFrameCallback(nullptr);
        thread_.SetKeyCallback(nullptr);
        if (LuDisplayPanel* panel = unit_.UnitPanel(); panel && !keepShown_) {
            panel->Hide();
            if (attached_)
                attached_->RemoveChildPanel(panel);
        }
        PlayTrace().UnitEnd(unit_.TraceName(), thread_.NextAction());
    }
    TScreenRun(const TScreenRun&) = delete;
    TScreenRun& operator=(const TScreenRun&) = delete;

private:
    TMainThread& thread_;
    TGameUnit& unit_;
    bool keepShown_;
    LuStdPanel* attached_ = nullptr;
};

}  // namespace

void TCommonThread::RunScreen(TGameUnit& unit, int32_t state, bool keepShown)
{
    TScreenRun run(*this, unit, keepShown);
    EnterStateUnlocked(state);
    RunUnit();
}

void TCommonThread::RunScreenWith(TGameUnit& unit, int32_t state, const std::function<void()>& wait)
{
    TScreenRun run(*this, unit, false);
    EnterStateUnlocked(state);
    wait();
}

// The settings always, the system save only on a normal end: a process asked to quit (Ctrl+C,
// SIGTERM, the session ending) keeps the system save of the last title pass or adventure run.
void TCommonThread::WriteOnEnd()
{
    try {
        if (Quitting())
            host_->WriteSettings();
        else
            wnd_.SaveOnNormalEnd();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lucent: writing the saves at the end failed: %s\n", e.what());
    }
}

// The game thread ends here in every case, holding sceneLock: the callbacks into this thread are
// removed, the lock is released, and (unless the process is quitting, when the main thread
// already closes) the window is asked to close.
void TCommonThread::Finish()
{
    InstallWindowCallbacks(false);
    SetFrameCallback(nullptr);
    SetKeyCallback(nullptr);
    if (host_)
        host_->SetOverlays(nullptr, nullptr);
    const bool quitting = Quitting();
    if (!quitting)
        wnd_.SetState(kStateTerminating);
    wnd_.Locks().sceneLock.Unlock();
    if (!quitting)
        wnd_.CloseRequestFromThread();
}

void TCommonThread::Execute()
{
    wnd_.Locks().sceneLock.Lock();
    try {
        InstallWindowCallbacks(true);
        wnd_.RequestJoypadReset();
        if (TDInputUnit* input = wnd_.InputUnit()) {
            // The input unit belongs to the frame step: take its lock in order.
            TLockRelease scene(wnd_.Locks().sceneLock);
            TLockGuard step(wnd_.Locks().stepLock);
            input->EnableJoypad();
        }
        Run();
    } catch (const EGameEnd&) {
        WriteOnEnd();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lucent: the game ended on an error: %s\n", e.what());
        os::DebugOut(std::string("game thread ended: ") + e.what());
        wnd_.NoteErrorEnd();
    } catch (...) {
        std::fprintf(stderr, "lucent: the game ended on an unknown error\n");
        wnd_.NoteErrorEnd();
    }
    Finish();
}
