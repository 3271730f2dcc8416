// The game thread: running units, waiting, and the game thread's start and end.
#include "app/GameThread.h"

#include "app/GameWnd.h"
#include "engine/base/LuErrors.h"
#include "os/OsDebug.h"
#include "os/OsThread.h"
#include "platform/TDInputUnit.h"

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
    // The system sound channel arrives with the game's audio channels; until then no system
    // sound plays and there is nothing to wait for.
    if (Terminated())
        throw EGameEnd();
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
    // The configuration record is read and the system save loaded here once the save data
    // exists (they belong to the game flow).
}

void TGameThread::Run()
{
    // The game flow from the title to the endings replaces this: until it exists the game shows
    // an empty menu screen and runs frame steps until it is asked to end.
    (void)openingPending_;
    ToMenuState();
    RunUnit();
}
