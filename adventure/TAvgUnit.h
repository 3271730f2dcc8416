// The adventure: the screen on which the story runs. It owns the script machine, the stage, the
// sub-windows and the map; decides when the script runs and what it waits for (a time, a click,
// a transition, a choice, a destination); paces the text (text speed, AUTO, SKIP); plays voices
// and effects; turns keys, clicks and the wheel into actions; opens the system menu, the
// backlog, the configuration and save screens and the confirmation dialog; steps back to
// earlier lines (rollback); and ends itself towards the title, the music game, the ending or the
// end of the program through the host.
#pragma once

#include "adventure/TAvgAudio.h"
#include "adventure/TAvgKeys.h"
#include "adventure/TAvgRollback.h"
#include "adventure/TDlgUnit.h"
#include "adventure/TSubWinUnit.h"
#include "game/host/TGameUnit.h"
#include "script/ScriptHost.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class LuFileSystem;
class LuMouseWheelEvent;
class ScriptEngine;
class ScriptSource;
class TAvgScreenWipe;
class TAvgStageLink;
class TMovieUnit;

class TAvgUnit : public TGameUnit, public ScriptHost {
public:
    // The game flow's next action when the adventure ends.
    static constexpr int32_t kToTitle = 0;
    static constexpr int32_t kScriptEnded = 1;
    static constexpr int32_t kMusicGame = 2;
    static constexpr int32_t kEnding = 4;
    static constexpr int32_t kLoaded = 5;
    static constexpr int32_t kJump = 6;
    static constexpr int32_t kQuit = 7;

    // Wait states.
    enum : int32_t {
        kRunning = 1,
        kTimedWait = 2,
        kKeyWait = 3,
        kStageBusy = 4,
        kWindowsBusy = 5,
        kChoiceOpening = 6,
        kChoiceClosing = 7,
        kChoosing = 8,
        kMapOpening = 9,
        kMapClosing = 10,
        kChoosingPlace = 11,
        kMovie = 12,
    };

    // The scripts come from the host's script files unless a source is given (tests, tools).
    explicit TAvgUnit(TUnitHost& host, ScriptSource* source = nullptr);
    ~TAvgUnit() override;

    // TGameUnit: Initialize is Start, Finish is Stop, Frame is Update, Keys is InputProc.
    bool Initialize() override;
    void Finish() override;
    LuDisplayPanel* UnitPanel() override;
    void Frame(int32_t pulses) override;
    void Keys(int32_t pulses, TDInputUnit* input) override;
    const char* TraceName() const override { return "adventure"; }

    // Lifecycle for the game flow.
    // Mounts the effect source, makes the script machine (EGameErr when the scene table cannot be
    // read) and the sub-units; false when a file system cannot be made.
    bool Start();
    void Stop();
    bool Started() const { return started_; }
    // A new game: the machine starts the scene, then Resume. False (nothing started) when the
    // scene does not exist.
    bool StartScene(const std::string& name);
    // A loaded game (or the return from the music game): the machine continues from the game
    // state, then Resume. False when the game state's script cannot be loaded: the player is
    // told (a one-button notice, and a line on stderr), and closing it asks for the title.
    bool ResumeGame();
    // Rebuilds the screen from the game state and runs the script when it is not waiting.
    // Raises the run request.
    void Resume();
    // The jump to the next choice: runs the script silently until it waits for the player.
    // False (the game state, the player's data and the read history put back) when the script
    // ended first, ran too long or stopRequested answered true (asked between runs of the
    // machine: the game is closing).
    bool RunScript(const std::function<bool()>& stopRequested = {});
    // The run request: raised by Resume, cleared when the adventure asks the game flow for
    // another screen (the action is then the host's NextAction()).
    bool RunRequested() const { return runLoop_; }
    ScriptEngine* Engine() { return engine_.get(); }

    void Update(int32_t frames);
    void InputProc(const TAvgKeys& keys);
    void AvgPanelMouseWheel(LuMouseWheelEvent* event, bool* flag);

    // Steps back to the previous line; false when there is none or it is not possible now.
    bool Rollback();
    size_t RollbackDepth() const { return rollback_.Depth(); }

    // Replaces the sound player (tests).
    void SetAudio(std::unique_ptr<TAvgAudio> audio);
    // Uses the program's confirmation dialog instead of an own one (it must outlive the unit).
    void SetDialog(TDlgUnit* dialog);
    // Goes on without the map, as when the map could not start (tests).
    void DropMap();
    // The movie unit the story's "ShowOpening" plays in (started; it must outlive the unit).
    // Without one the command changes nothing.
    void SetMovie(TMovieUnit* movie) { movie_ = movie; }

    // State, for the game flow and tests.
    int32_t WaitState() const { return waitState_; }
    int32_t Overlay() const;
    bool SkipMode() const { return skipMode_; }
    bool AutoMode() const { return autoMode_; }
    int32_t LogState() const { return logState_; }
    int32_t HideState() const { return hideState_; }
    int32_t MenuState() const { return menuState_; }
    int32_t DialogState() const { return dialogState_; }
    int32_t ConfigState() const { return configState_; }
    int32_t SaveState() const { return saveState_; }
    int32_t PendingVoice() const { return pendingVoice_; }
    int32_t VoicePack() const { return voicePackNo_; }
    TSubWinUnit& SubWin() { return *subWin_; }
    TDlgUnit& Dialog();

    // ScriptHost: what the script commands ask to show and play.
    void ShowTextWindow(bool show) override;
    void PutText(const char* piece, int32_t speed) override;
    void NewLine(bool novel) override;
    void NewPage() override;
    void Locate() override;
    void SetNovelMode(bool on) override;
    void KeyWait() override;
    void Wait(int32_t ms) override;
    void UpdateCursor(bool shown) override;
    void ShowPlace(int32_t place) override;
    void DateWindow(bool show, bool animated) override;
    void TimeWindow(bool show, bool animated) override;
    void UpdateDate() override;
    void UpdateTime() override;
    void Fade(int32_t effect) override;
    void ChangeCharacters() override;
    void ShowAllCharacters() override;
    void HideAllCharacters() override;
    void SlideCharacters(int32_t kind) override;
    void Effect(int32_t effect) override;
    void RainGauge(int32_t power) override;
    void PlayBgm(int32_t track, bool loop, bool fadeOld) override;
    void StopBgm(bool fade) override;
    void BgmVolume(int32_t volume) override;
    void PlayVoice(int32_t voice, int32_t x, int32_t y) override;
    void VoiceVolume(int32_t volume) override;
    void PlaySe(int32_t se, int32_t x, int32_t y) override;
    void StopSe() override;
    void SeVolume(int32_t volume) override;
    void PlayEnv(int32_t sound, bool fadeIn, int32_t x, int32_t y) override;
    void StopEnv(bool fade) override;
    void EnvVolume(int32_t volume) override;
    void RainSound(int32_t oldSound, int32_t newSound) override;
    void RainVolume(int32_t volume) override;
    void ShowChoices() override;
    void OpenMap() override;
    void StartMusicGame(int32_t code) override;
    void ShowOpening() override;
    void StartEnding(int32_t ending) override;
    void SceneChanged() override;
    void UnlockAchievement(int32_t number) override;
    void DebugNotice(const char* text) override;

private:

    // Update steps.
    bool Cut() const;
    bool Skipping() const;
    void StopSoundsWhileSkipping();
    void AdvanceSubUnits(int32_t frames, bool cut);
    bool OverlaySteps(int32_t frames);
    void WaitStep(int32_t frames, bool cut);
    void RunLoop();
    void ResumeRun();
    void EndAdventure(int32_t action);
    void ScriptFailed(const char* what);

    // Waits and text.
    void StartWait(int64_t ms);
    void EndKeyWait();
    bool CheckWeather();
    void HandWeather();
    void ApplyStage(int32_t frames);
    void MoveStage(int32_t kind);
    void Decide();
    void MapChosen(int32_t destination);
    // The first destination the game state enables (0 when none is).
    int32_t FirstMapDestination() const;
    bool AllWindowsIdle() const;
    void TraceText(const char* piece);
    void RestorePresentation();
    void RestoreSound();
    // The rain loop of the game state (silenced while a menu screen is up).
    void RestoreWeatherSound();
    void RedrawPage();
    void SetWaitIcon(bool on);

    // Player actions.
    void Advance();
    void CancelAction();
    void HideTextWindows();
    void ShowTextWindows();
    bool HideWindows();
    void ShowWindows();
    bool OpenLog();
    void CloseLog();
    void ScrollLog(int32_t delta);
    bool OpenMenu();
    void CloseMenu();
    void MenuAction(int32_t index);
    void UpdateMenuButtons();
    void ToggleAuto();
    void ToggleSkip();
    void SetLamps();
    bool OpenDialog(int32_t kind);
    // Tells the player that the loaded game cannot be continued; back to the title once closed.
    void NoticeLoadFailed();
    void DialogAnswered(bool yes);
    bool OpenConfig();
    bool OpenSaveLoad(int32_t mode);
    void OverlayResult(bool save, int32_t result);
    // wipe: the screen goes with the mask wipe (not after a load, which ends the run at once).
    void CloseOverlay(bool save, bool wipe = true);
    // Steps the wipe to or from the configuration or save screen (sub-states 1 and 3).
    void WipeStep(int32_t frames);
    TAvgScreenWipe& Wipe();
    void SetCursor();
    void ReplayVoice(int32_t line);
    void MovieStep(int32_t frames);
    bool MesEvent(int32_t code);
    bool SelEvent(int32_t code);
    bool LogEvent(int32_t code);
    bool MenuEvent(int32_t code);
    void OverlayInput(const TAvgKeys& keys);
    void TakeRollbackLine();
    bool RollbackAllowed() const;

    ScriptSource* externalSource_;
    std::unique_ptr<ScriptSource> ownSource_;
    std::unique_ptr<LuFileSystem> seFiles_;
    std::unique_ptr<LuFileSystem> voiceFiles_;
    int32_t voicePackNo_ = -1;
    std::unique_ptr<ScriptEngine> engine_;
    std::unique_ptr<TSubWinUnit> subWin_;
    std::unique_ptr<TAvgStageLink> stage_;
    std::unique_ptr<TAvgAudio> audio_;
    std::unique_ptr<TDlgUnit> ownDialog_;
    TDlgUnit* dialog_ = nullptr;
    TMovieUnit* movie_ = nullptr;
    std::unique_ptr<LuStdPanel> avgPanel_;
    std::unique_ptr<TAvgScreenWipe> wipe_;

    bool started_ = false;
    int32_t waitState_ = kRunning;
    bool runLoop_ = false;
    int64_t waitFrames_ = 0;
    bool keyPressed_ = false;
    int32_t clickSkip_ = 0;
    bool skipMode_ = false;
    bool autoMode_ = false;
    bool ctrlSkip_ = false;
    int32_t pendingVoice_ = -1;
    int32_t pendingVoiceX_ = 0, pendingVoiceY_ = 0;
    int32_t shownWeather_ = 0, shownRainPower_ = 0;
    int32_t hideState_ = 0;
    int32_t logState_ = 0;
    int32_t logMax_ = 0;
    int32_t menuState_ = 0;
    int32_t dialogState_ = 0;
    // 0 return to title, 1 quit, 2 the jump question, kLoadFailedNotice.
    static constexpr int32_t kLoadFailedNotice = 3;
    int32_t dialogKind_ = 0;
    int32_t configState_ = 0;
    int32_t saveState_ = 0;
    int32_t saveMode_ = 0;
    int32_t movieState_ = 0;
    bool allowHide_ = false, allowLog_ = false, allowMenu_ = false, allowConfig_ = false, allowSave_ = false;
    bool backspaceWasHeld_ = false;
    bool rollbackPending_ = false;
    int32_t lastTracedMessage_ = -1;
    int32_t currentVoice_ = -1;
    std::vector<int32_t> logVoices_;
    TAvgRollback rollback_;
};
