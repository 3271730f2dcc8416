// The game thread: runs the game's units one at a time and waits for frames between them.
#pragma once

#include "engine/base/LuCBFunc.h"
#include "engine/base/LuThread.h"

#include <atomic>
#include <cstdint>

class CGameWnd;
class TDInputUnit;

// The base of the game threads: the operations with which a thread runs a unit and waits.
// They are called with sceneLock held and return with it held again, unless the process is
// quitting (then the lock stays released and the thread is marked terminated).
class TMainThread : public LuThread {
public:
    using FrameCallback = LuCallback<void, int32_t>;
    using KeyCallback = LuCallback<void, int32_t, TDInputUnit*>;

    explicit TMainThread(CGameWnd& wnd) : wnd_(wnd) {}

    // Runs frame steps until the unit raises UnitDone; throws EGameEnd when the thread is
    // asked to stop.
    void RunUnit();
    // Waits (100 ms at a time) while the system sound channel is playing.
    void WaitSoundEnd();
    // The title music (track 14, looping; what played before fades out) and stopping the music.
    void PlayTitleMusic();
    void StopMusic(bool fade);
    void ToMenuState();
    void SetFrameCallback(const FrameCallback* callback) { frameCallback_.Set(callback); }
    void SetKeyCallback(const KeyCallback* callback) { keyCallback_.Set(callback); }

    // Set by the running unit (or by the frame step at the end of a transition).
    void SetUnitDone() { unitDone_.store(true); }
    bool UnitDone() const { return unitDone_.load(); }
    int32_t NextAction() const { return nextAction_.load(); }
    void SetNextAction(int32_t action) { nextAction_.store(action); }
    int32_t TransitionTime() const { return transitionTime_; }
    void SetTransitionTime(int32_t time) { transitionTime_ = time; }

    // What the window's callbacks forward to.
    void ForwardFrame(int32_t pulses);
    void ForwardKeys(int32_t pulses, TDInputUnit* input);

protected:
    void Execute() override;
    CGameWnd& Wnd() { return wnd_; }
    bool Quitting() const;

    CGameWnd& wnd_;
    std::atomic<int32_t> nextAction_{0};
    std::atomic<bool> unitDone_{false};
    LuCallbackSlot<void, int32_t> frameCallback_;
    LuCallbackSlot<void, int32_t, TDInputUnit*> keyCallback_;
    int32_t transitionTime_ = 100;
};

// The game thread body shared by the game flows: set-up, the flow (Run), and the end.
class TCommonThread : public TMainThread {
public:
    using TMainThread::TMainThread;

protected:
    void Execute() override;
    // The game flow; ends by throwing EGameEnd (or any exception, which ends the game too).
    virtual void Run() = 0;

private:
    void InstallWindowCallbacks(bool install);
    void Finish();

    bool unitsCreated_ = false;
    int32_t adventureStep_ = 0;
    bool leaveAdventure_ = false;
};

class TGameThread : public TCommonThread {
public:
    explicit TGameThread(CGameWnd& wnd);

protected:
    void Run() override;

private:
    bool openingPending_ = true;
};
