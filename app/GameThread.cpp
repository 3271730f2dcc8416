// The game thread: running units, waiting, and the game thread's start and end.
#include "app/GameThread.h"

#include "app/GameWnd.h"
#include "engine/base/LuErrors.h"
#include "engine/sound/TDSound.h"  // GameAudio.h needs the sound buffer types
#include "game/audio/GameAudio.h"
#include "os/OsDebug.h"
#include "os/OsThread.h"
#include "platform/TDInputUnit.h"

namespace {

constexpr int32_t kTitleTrack = 14;
constexpr int kSoundWaitMs = 100;

}  // namespace

bool TMainThread::Quitting() const
{
    return wnd_.App().quitting.load();
}

void TMainThread::RunUnit()
{
    unitDone_.store(false);
    wnd_.Pacer().Clear();
    wnd_.SetPaused(false);
    TRankedLock& scene = wnd_.Locks().sceneLock;
    scene.Unlock();
    for (;;) {
        if (Terminated()) {
            scene.Lock();
            throw EGameEnd();
        }
        if (unitDone_.load())
            break;
        wnd_.FrameStep();
        if (Quitting()) {
            Terminate();
            return;
        }
    }
    scene.Lock();
}

void TMainThread::WaitSoundEnd()
{
    TRankedLock& scene = wnd_.Locks().sceneLock;
    scene.Unlock();
    GameAudio* audio = wnd_.Audio();
    while (!Terminated() && audio && audio->IsSystemSoundPlaying()) {
        if (Quitting()) {
            Terminate();
            return;
        }
        os::SleepMs(kSoundWaitMs);
    }
    scene.Lock();
    if (Terminated())
        throw EGameEnd();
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

void TMainThread::ToMenuState()
{
    TLockRelease released(wnd_.Locks().sceneLock);
    wnd_.EnterState(kStateMenu);
}

void TMainThread::ForwardFrame(int32_t pulses)
{
    if (frameCallback_.IsSet())
        frameCallback_.Invoke(pulses);
}

void TMainThread::ForwardKeys(int32_t pulses, TDInputUnit* input)
{
    if (keyCallback_.IsSet())
        keyCallback_.Invoke(pulses, input);
}

// A plain unit loop: the thread shows the loading state and runs frame steps until it is
// asked to stop.
void TMainThread::Execute()
{
    TRankedLock& scene = wnd_.Locks().sceneLock;
    scene.Lock();
    nextAction_.store(0);
    try {
        if (!Quitting()) {
            TLockRelease released(scene);
            wnd_.EnterState(kStateLoading);
        }
        while (!Terminated())
            RunUnit();
    } catch (...) {
    }
    if (!Quitting()) {
        wnd_.SetState(kStateTerminating);
        wnd_.CloseRequestFromThread();
        scene.Unlock();
    }
}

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

void TCommonThread::Finish()
{
    if (Quitting())
        return;
    // The confirmation dialog unit is finished and destroyed here once it exists.
    InstallWindowCallbacks(false);
    wnd_.SetState(kStateTerminating);
    wnd_.CloseRequestFromThread();
    wnd_.Locks().sceneLock.Unlock();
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
        // The confirmation dialog unit is created and initialised here once it exists; a
        // failure there ends the game.
        Run();
        Finish();
    } catch (const EGameEnd&) {
        // A normal end: the system save and the game configuration are written first.
        wnd_.SaveOnNormalEnd();
        Finish();
    } catch (const std::exception& e) {
        os::DebugOut(std::string("game thread ended: ") + e.what());
        Finish();
    } catch (...) {
        Finish();
    }
}

TGameThread::TGameThread(CGameWnd& wnd) : TCommonThread(wnd)
{
    wnd.LoadOnGameStart();
}

void TGameThread::Run()
{
    // The game flow from the title to the endings replaces this: until it exists the game shows
    // an empty menu screen and runs frame steps until it is asked to end.
    (void)openingPending_;
    ToMenuState();
    PlayTitleMusic();
    RunUnit();
}
