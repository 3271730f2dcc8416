// The game thread: runs the game's units one at a time and waits for frames between them.
#pragma once

#include "app/GameLocks.h"
#include "engine/base/LuCBFunc.h"
#include "engine/base/LuThread.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CGameWnd;
class LuBaseImage;
class LuDisplayPanel;
class LuStdPanel;
class TAppUnitHost;
class TDInputUnit;
class TScreenTransition;
class TGameUnit;
class TGameThread;
struct TAdventureUnits;
struct TSharedUnits;
struct TTitleUnits;

// The base of the game threads: the operations with which a thread runs a unit and waits.
// They are called with sceneLock held and return with it held again. When the thread is asked to
// stop (terminated, or the process is quitting) they throw EGameEnd, still with the lock held,
// so the flow unwinds and the thread's end always finds the lock in one known state.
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
    // The window's root panel, on which every unit's panel is shown.
    LuStdPanel* RootPanelOf();
    // Enters a display state with sceneLock released (the window's Enter...State).
    void EnterStateUnlocked(int32_t state);
    void SetFrameCallback(const FrameCallback* callback) { frameCallback_.Set(callback); }
    void SetKeyCallback(const KeyCallback* callback) { keyCallback_.Set(callback); }

    // Screen transitions. They live in app/GameTransitions.cpp; until that file exists the
    // stand-ins in app/GameFlowTransitionStubs.cpp cut to the new picture at once.
    // Runs transition `number` from one picture to the other with TransitionTime(), waiting
    // until it ends; the state returns to Idle, the time to 100 and nextAction keeps its value.
    void Transition(int32_t number, LuBaseImage& from, LuBaseImage& to);
    // From what is on screen now to what the panel draws.
    void ShowWithTransition(int32_t number, LuDisplayPanel* panel);
    // From what is on screen now to black.
    void FadeToBlack();
    // From what is on screen now to the loading picture (kind 0, or 1 from the title); nothing
    // when the loading state already holds.
    void FadeToLoading(int32_t kind);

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
    // Throws EGameEnd when the thread has been asked to stop (marking it terminated when the
    // process is quitting).
    void ThrowIfStopping();

    CGameWnd& wnd_;
    std::atomic<int32_t> nextAction_{0};
    std::atomic<bool> unitDone_{false};
    TSharedCallbackSlot<int32_t> frameCallback_;  // replaced here, called by the stepping thread
    TSharedCallbackSlot<int32_t, TDInputUnit*> keyCallback_;
    int32_t transitionTime_ = 100;
    // The screen transition's own state (app/GameTransitions.cpp) goes below this line.
    // The screen transition while one runs (display state 9), null otherwise. Only the game thread
    // touches it: it starts it, and the frame step it runs advances it and draws it.
    std::shared_ptr<TScreenTransition> screenTransition_;

public:
    TScreenTransition* ActiveTransition() const { return screenTransition_.get(); }
};

// The game thread body shared by the game flows: set-up, the flow (Run), and the end.
class TCommonThread : public TMainThread {
public:
    explicit TCommonThread(CGameWnd& wnd);
    ~TCommonThread() override;

    // What the units see of the window and this thread.
    TAppUnitHost& Host() { return *host_; }

    // Runs one unit or menu: its panel shown, its Frame and Keys installed as the frame and key
    // callbacks, the display state entered, RunUnit, and everything taken down again (also when
    // an exception passes). The trace reports the screen's start and end.
    // keepShown leaves the panel up afterwards (the title stays behind the screens it opens).
    void RunScreen(TGameUnit& unit, int32_t state, bool keepShown = false);
    // The same with another way of waiting than one RunUnit (the ending's phases).
    void RunScreenWith(TGameUnit& unit, int32_t state, const std::function<void()>& wait);

protected:
    void Execute() override;
    // The game flow; ends by throwing EGameEnd (or any exception, which ends the game too).
    virtual void Run() = 0;
    // The music game the script asked for (adventure step 1).
    virtual void RunMusicGameFromScript() {}

    bool unitsCreated_ = false;
    int32_t adventureStep_ = 0;
    bool leaveAdventure_ = false;

private:
    void InstallWindowCallbacks(bool install);
    void WriteOnEnd();
    void Finish();

    std::unique_ptr<TAppUnitHost> host_;
};

// What PlaySong answers.
struct TSongOutcome {
    int32_t score = 0;
    int32_t second = 0;   // the score's check word
    int32_t result = 0;   // the result code handed to the script
};

class TGameThread : public TCommonThread {
public:
    explicit TGameThread(CGameWnd& wnd);
    ~TGameThread() override;

    // Replaces the game flow of threads made afterwards (tests force a schedule with it); an
    // empty function restores the game flow.
    using FlowOverride = std::function<void(TGameThread&)>;
    static void OverrideFlow(FlowOverride flow);

    // Public for flows installed by OverrideFlow.
    using TMainThread::RunUnit;
    using TMainThread::ThrowIfStopping;
    using TMainThread::Wnd;

protected:
    void Run() override;
    void RunMusicGameFromScript() override;

private:
    // The title and what it leads to (GameFlowTitle.cpp).
    void TitleFlow();
    void TitleLoop(TTitleUnits& units);
    void LoadFromTitle(TTitleUnits& units);
    void TitleSecondPage(TTitleUnits& units);
    void ConfigFromTitle(TTitleUnits& units);
    void RunOpening();
    void RunTitleAction(int32_t action);
    void RunMenuFromTitle(int32_t action);
    void MusicMode();
    void RecordBestScore(const std::string& tag, int32_t rank, const TSongOutcome& outcome);
    // Runs fn on the input unit with the frame step's lock (the input unit belongs to the step).
    void WithInput(const std::function<void(TDInputUnit&)>& fn);
    void ExitFromTitle();

    // The story (GameFlowAdventure.cpp).
    void AdventureFlow(const std::string& scene, bool loaded);
    void CreateAdventureUnits();
    void DestroyAdventureUnits();
    void ResumeAdventure();
    void DecideAdventureStep();
    void AdventureLoop();
    void RunAdventureUnit();
    void ReloadAdventure(bool fadeOut);
    void JumpToNextChoice();
    void RunEnding(int32_t number);

    // The music game (GameFlowMusic.cpp).
    TSongOutcome PlaySong(const std::string& tag, int32_t rankMode, int32_t autoMode, int32_t level);

    // A movie; false when it could not be shown (GameFlowMovie.cpp).
    bool RunMovie(const char* name, bool menuMode);

    // Ends the game because a screen could not be made: one line on stderr, then EGameEnd.
    [[noreturn]] void ScreenFailed(const char* what, const std::string& why);
    // Writes the system save now (after every title pass and adventure run, and music mode).
    void WriteSystemSave();

    bool openingPending_ = true;
    std::unique_ptr<TSharedUnits> shared_;
    std::unique_ptr<TAdventureUnits> adventure_;
};
