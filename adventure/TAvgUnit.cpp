// The adventure unit: start and stop, resuming a game, the frame step and its wait states.
#include "adventure/TAvgUnit.h"

#include "adventure/TAvgScreenWipe.h"
#include "adventure/TAvgStageLink.h"
#include "adventure/TMovieUnit.h"
#include "engine/base/LuErrors.h"
#include "engine/base/LuFileSystem.h"
#include "game/host/Settings.h"
#include "game/host/TPlayTrace.h"
#include "os/OsDebug.h"
#include "save/TGameState.h"
#include "save/TReadHistory.h"
#include "save/TSystemData.h"
#include "script/ScriptEngine.h"
#include "script/ScriptFileSystemSource.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

void Debug(const std::string& line)
{
    if (os::DebugEnabled())
        os::DebugOut("adventure: " + line);
}

// Instructions one Run may execute before the frame goes on.
constexpr int64_t kRunBudget = 1 << 20;

} // namespace

// Creates the 1280x720 adventure panel at the origin and routes its wheel events to
// AvgPanelMouseWheel. The log voice table has kLogLines entries, each set to -1, meaning no voice.
TAvgUnit::TAvgUnit(TUnitHost& host, ScriptSource* source)
    : TGameUnit(host, "AvgUnit"), externalSource_(source), logVoices_(TGameState::kLogLines, -1)
{
    avgPanel_ = CreatePanel("AvgPanel");
    LinkParents();
    avgPanel_->SetPosition(0, 0);
    avgPanel_->SetSize(1280, 720);
    avgPanel_->Listen(this, &TAvgUnit::AvgPanelMouseWheel);
    audio_ = std::make_unique<TAvgAudio>(host.Audio());
}

TAvgUnit::~TAvgUnit() { Stop(); }

bool TAvgUnit::Initialize() { return Start(); }
void TAvgUnit::Finish() { Stop(); }
LuDisplayPanel* TAvgUnit::UnitPanel() { return avgPanel_.get(); }
void TAvgUnit::Frame(int32_t pulses) { Update(pulses); }
// While the opening movie plays and neither the configuration nor the save screen is up, keys go
// only to the movie. If skipping is disabled they are swallowed. Otherwise the keys are read and
// handled by InputProc.
void TAvgUnit::Keys(int32_t /*pulses*/, TDInputUnit* input)
{
    // While the opening movie plays, its own keys stop it (when it may be skipped).
    if (started_ && movieState_ == 2 && movie_ != nullptr && configState_ == 0 && saveState_ == 0) {
        if (!host_.GameState().skipDisabled)
            movie_->KeyProc(input);
        return;
    }
    InputProc(TAvgKeys::Read(input));
}

void TAvgUnit::SetAudio(std::unique_ptr<TAvgAudio> audio)
{
    if (audio)
        audio_ = std::move(audio);
}

void TAvgUnit::SetDialog(TDlgUnit* dialog) { dialog_ = dialog; }

// The map panel is taken off the adventure panel before the stage link drops the map, so the panel
// tree holds no panel of a destroyed map.
void TAvgUnit::DropMap()
{
    if (!stage_)
        return;
    if (LuDisplayPanel* map = stage_->MapPanel())
        avgPanel_->RemoveChildPanel(map);
    stage_->DropMap();
}

// Without a dialog from SetDialog, an own dialog is made and initialized on first use, and dialog_
// points to it from then on.
TDlgUnit& TAvgUnit::Dialog()
{
    if (dialog_ == nullptr) {
        ownDialog_ = std::make_unique<TDlgUnit>(host_);
        ownDialog_->Initialize();
        dialog_ = ownDialog_.get();
    }
    return *dialog_;
}

// Calling Start again once started does nothing. Sound effects come from the EvSE.pak pack, or
// from the EvSE_Pak folder when the pack cannot be mounted. Without an external source or host
// script files, EGameErr is thrown.
bool TAvgUnit::Start()
{
    if (started_)
        return true;
    try {
        seFiles_ = std::make_unique<LuFileSystem>();
        voiceFiles_ = std::make_unique<LuFileSystem>();
        if (!seFiles_->MountPack(LuStrW::FromUtf8("EvSE.pak")))
            seFiles_->MountFolder(LuStrW::FromUtf8("EvSE_Pak"));
        voicePackNo_ = -1;
        ScriptSource* source = externalSource_;
        if (source == nullptr) {
            if (host_.ScriptFiles() == nullptr)
                throw EGameErr();
            ownSource_ = std::make_unique<ScriptFileSystemSource>(*host_.ScriptFiles());
            source = ownSource_.get();
        }
        engine_ = std::make_unique<ScriptEngine>(*source, host_.GameState(), host_.SceneStartState(), host_.SystemData(),
                                                 &host_.ReadHistory(), this);
        engine_->SetRunBudget(kRunBudget);
        engine_->Init();

        subWin_ = std::make_unique<TSubWinUnit>();
        if (!subWin_->Start(host_.GameFiles()))
            Debug("the sub-windows could not prepare every text layer");
        subWin_->SetMesCallback([this](int32_t code) { return MesEvent(code); });
        subWin_->SetNovelCallback([this](int32_t code) { return MesEvent(code); });
        subWin_->SetSelCallback([this](int32_t code) { return SelEvent(code); });
        subWin_->SetLogCallback([this](int32_t code) { return LogEvent(code); });
        subWin_->SetMenuCallback([this](int32_t code) { return MenuEvent(code); });
        subWin_->SetTransparency(host_.Config().mesBoxTrans);
        stage_ = std::make_unique<TAvgStageLink>(host_);
        stage_->Start(host_.GameFiles());
        stage_->SetStageCallback([this](int32_t code) { return MesEvent(code); });
        stage_->SetMapCallback([this](int32_t code) {
            // Code 5, a destination chosen, counts only when no overlay is up and the unit waits
            // for a place; otherwise it is refused. All other codes are handled as message-window
            // events.
            if (code == 5 && Overlay() == 0 && waitState_ == kChoosingPlace) {
                MapChosen(stage_->MapDestination());
                return true;
            }
            return code == 5 ? false : MesEvent(code);
        });

        // Bottom to top: stage, date and time, place, information, message, novel, backlog,
        // choices, map, system menu.
        auto add = [this](LuDisplayPanel* panel) {
            // Null panels are skipped, such as those of a stage or map that could not start.
            if (panel != nullptr)
                avgPanel_->AddChildPanel(panel);
        };
        // The order of AddChildPanel calls sets the stacking, so the stage is added first and the
        // system menu last.
        add(stage_->StagePanel());
        for (LuDisplayPanel* p : subWin_->LowerWindows())
            add(p);
        for (LuDisplayPanel* p : subWin_->UpperWindows())
            add(p);
        add(stage_->MapPanel());
        add(subWin_->MenuWindow());
        avgPanel_->ActivateTree();
        started_ = true;
    } catch (...) {
        // started_ is set only as the last step of the try block, so after a throw it is still
        // false and Stop undoes whatever was partly built before the exception goes on to the
        // caller.
        if (!started_)
            Stop();
        throw;
    }
    return true;
}

// Panels are taken off the adventure panel in reverse order of adding while their owners still
// exist, and only then are the owners destroyed. The dialog and movie panels are removed only when
// their parent is this panel, since this unit does not own those units. Running Stop twice
// (Finish, then the destructor) finds everything already reset.
void TAvgUnit::Stop()
{
    wipe_.reset();
    if (subWin_ && avgPanel_) {
        avgPanel_->RemoveChildPanel(subWin_->MenuWindow());
        for (LuDisplayPanel* p : subWin_->UpperWindows())
            avgPanel_->RemoveChildPanel(p);
        for (LuDisplayPanel* p : subWin_->LowerWindows())
            avgPanel_->RemoveChildPanel(p);
    }
    if (stage_ && avgPanel_) {
        if (LuDisplayPanel* map = stage_->MapPanel())
            avgPanel_->RemoveChildPanel(map);
        if (LuDisplayPanel* stage = stage_->StagePanel())
            avgPanel_->RemoveChildPanel(stage);
    }
    if (dialog_ != nullptr && avgPanel_ && dialog_->UnitPanel() != nullptr &&
        dialog_->UnitPanel()->ParentPanel() == avgPanel_.get())
        avgPanel_->RemoveChildPanel(dialog_->UnitPanel());
    if (movie_ != nullptr && avgPanel_ && movie_->UnitPanel() != nullptr &&
        movie_->UnitPanel()->ParentPanel() == avgPanel_.get())
        avgPanel_->RemoveChildPanel(movie_->UnitPanel());
    if (stage_)
        stage_->Stop();
    stage_.reset();
    subWin_.reset();
    engine_.reset();
    ownSource_.reset();
    voiceFiles_.reset();
    seFiles_.reset();
    started_ = false;
    runLoop_ = false;
}

bool TAvgUnit::StartScene(const std::string& name)
{
    // The debug line adds the engine's last error only when an engine exists, since it does not
    // before Start.
    if (!started_ || !engine_->StartScene(name)) {
        Debug("scene \"" + name + "\" cannot be started" + (engine_ ? " " + engine_->LastError() : std::string()));
        return false;
    }
    PlayTrace().Scene(name);
    // A new scene begins with no rollback history and no voices remembered for the backlog.
    rollback_.Clear();
    std::fill(logVoices_.begin(), logVoices_.end(), -1);
    Resume();
    return true;
}

bool TAvgUnit::ResumeGame()
{
    if (!started_)
        return false;
    // Named before the machine tries: a failed attempt leaves the game state reset.
    const TGameState& s = host_.GameState();
    // strnlen keeps the read inside the array, whether or not the name ends in a null character.
    const std::string scene = std::string(s.sceneName, strnlen(s.sceneName, sizeof s.sceneName));
    const int32_t script = s.scriptNumber;
    bool ok = false;
    try {
        // A throw from the machine is handled the same way as a false return.
        ok = engine_->ResumeGame();
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ok) {
        std::string line = "the saved game cannot be continued: its scene \"" + scene + "\" (script " +
                           std::to_string(script) + ") cannot be loaded";
        if (!engine_->LastError().empty())
            line += " (" + engine_->LastError() + ")";
        std::fprintf(stderr, "adventure: %s; back to the title\n", line.c_str());
        NoticeLoadFailed();
        return false;
    }
    rollback_.Clear();
    std::fill(logVoices_.begin(), logVoices_.end(), -1);
    Resume();
    return true;
}

// The highest layer up decides the level: 3 for configuration, save or movie, 2 for the menu or
// dialog, 1 for hidden windows or the backlog. With both the menu and the backlog open, the result
// is 2.
int32_t TAvgUnit::Overlay() const
{
    if (configState_ != 0 || saveState_ != 0 || movieState_ != 0)
        return 3;
    if (menuState_ != 0 || dialogState_ != 0)
        return 2;
    if (hideState_ != 0 || logState_ != 0)
        return 1;
    return 0;
}

bool TAvgUnit::Skipping() const
{
    return Overlay() == 0 && !host_.GameState().skipDisabled && (skipMode_ || ctrlSkip_);
}

bool TAvgUnit::Cut() const
{
    // Unlike Skipping, a pending click skip also cuts, so one click finishes the current
    // transition without turning on skip mode.
    return Overlay() == 0 && !host_.GameState().skipDisabled && (clickSkip_ != 0 || skipMode_ || ctrlSkip_);
}

void TAvgUnit::EndAdventure(int32_t action)
{
    // Clearing the run request stops RunLoop and shows the game flow that another screen was asked
    // for.
    runLoop_ = false;
    host_.EndUnit(action);
}

void TAvgUnit::ScriptFailed(const char* what)
{
    const TGameState& s = host_.GameState();
    std::string line = std::string("the script stopped (") + what + ") in scene \"" +
                       std::string(s.sceneName, strnlen(s.sceneName, sizeof s.sceneName)) + "\", script " +
                       std::to_string(s.scriptNumber);
    if (engine_ && !engine_->LastError().empty())
        line += ": " + engine_->LastError();
    std::fprintf(stderr, "adventure: %s; back to the title\n", line.c_str());
    EndAdventure(kScriptEnded);
}

// ---- the frame step ----

void TAvgUnit::StopSoundsWhileSkipping()
{
    // Only SKIP mode and Ctrl-skip silence sounds; a click skip lets the voice and effect play on.
    if (!skipMode_ && !ctrlSkip_)
        return;
    if (audio_->VoicePlaying())
        audio_->StopVoice();
    if (audio_->EffectPlaying())
        audio_->StopEffect();
}

void TAvgUnit::AdvanceSubUnits(int32_t frames, bool cut)
{
    const TGameState& s = host_.GameState();
    // The stage finishes its transitions instantly on a cut only when the configuration allows
    // effects to be skipped.
    stage_->Update(frames, cut && host_.Config().effectCanSkip);
    subWin_->UpdateMes(frames, cut);
    subWin_->UpdateNovel(frames, cut);
    subWin_->UpdateLog(frames, cut);
    subWin_->SetClockTarget(s.month, s.day, s.hour, s.minute);
    subWin_->UpdateClock(frames, cut);
    subWin_->UpdateChoices(frames, cut);
    // The place window is cut only by a click skip, not by SKIP mode or Ctrl-skip.
    subWin_->UpdatePlace(frames, clickSkip_ != 0);
    subWin_->UpdateMenu();
}

// Steps 3 to 5: the overlays' own transitions. False when the adventure stops here.
bool TAvgUnit::OverlaySteps(int32_t frames)
{
    const int32_t overlay = Overlay();
    if (overlay == 3) {
        // Sub-states 1 and 3 are the wipe into and out of the full-screen overlay; in state 2 the
        // screen itself is stepped. When both flags are set, configuration takes the screen ahead
        // of save.
        if (configState_ == 1 || configState_ == 3 || saveState_ == 1 || saveState_ == 3) {
            WipeStep(frames);
            return runLoop_;
        }
        TOverlayScreen* screen = configState_ != 0 ? host_.ConfigScreen() : saveState_ != 0 ? host_.SaveScreen() : nullptr;
        if (screen != nullptr && (configState_ == 2 || saveState_ == 2))
            screen->Frame(frames);
        if (movieState_ == 2 && movie_ != nullptr)
            MovieStep(frames);
        return runLoop_;
    }
    if (overlay == 2) {
        if (dialogState_ == 2) {
            Dialog().Frame(frames);
            return runLoop_;
        }
        // State 1 (menu opening) becomes 2 once the menu window is idle. State 3 (closing) becomes
        // 0 before MenuAction runs with the chosen index, so the action can open another overlay
        // from a clean state.
        if ((menuState_ == 1 || menuState_ == 3) && !subWin_->MenuBusy()) {
            if (menuState_ == 1) {
                menuState_ = 2;
                SetCursor();
            } else {
                menuState_ = 0;
                SetCursor();
                MenuAction(subWin_->MenuChosen());
            }
        }
        return runLoop_;
    }
    if (overlay == 1) {
        // Hiding or showing the windows, and opening or closing the backlog, end only once the
        // message, novel, backlog and choice windows all stand still.
        const bool idle = !subWin_->MesBusy() && !subWin_->NovelBusy() && !subWin_->LogBusy() && !subWin_->ChoicesBusy();
        if (idle) {
            if (hideState_ == 1 || hideState_ == 3)
                hideState_ = hideState_ == 1 ? 2 : 0;
            if (logState_ == 1 || logState_ == 3)
                logState_ = logState_ == 1 ? 2 : 0;
            SetCursor();
        }
    }
    return runLoop_;
}

void TAvgUnit::Update(int32_t frames)
{
    if (!started_ || frames <= 0)
        return;
    // The cut is decided once, before any step, so all sub-units see the same answer this frame.
    // At overlay 3 the sub-units are frozen. Overlay is checked again after OverlaySteps, because
    // a step can open or close a layer, and the script runs only with no overlay and no pending
    // wait.
    const bool cut = Cut();
    StopSoundsWhileSkipping();
    if (Overlay() < 3)
        AdvanceSubUnits(frames, cut);
    if (!OverlaySteps(frames) || Overlay() > 0)
        return;
    WaitStep(frames, cut);
    if (waitState_ == kRunning && runLoop_ && Overlay() == 0)
        RunLoop();
}

bool TAvgUnit::AllWindowsIdle() const
{
    // The backlog and choice windows are not counted here.
    return !subWin_->MesBusy() && !subWin_->NovelBusy() && !stage_->Busy();
}

void TAvgUnit::WaitStep(int32_t frames, bool cut)
{
    switch (waitState_) {
    case kTimedWait:
        // A cut sets the count to -1, so the wait ends this frame; otherwise 30 frames left with 2
        // passed leaves 28.
        waitFrames_ = cut ? -1 : waitFrames_ - frames;
        if (waitFrames_ <= 0)
            ResumeRun();
        break;
    case kKeyWait:
        // The AUTO countdown pauses while a voice plays, so AUTO waits for the voice to finish.
        if (autoMode_ && !audio_->VoicePlaying())
            waitFrames_ -= frames;
        if (keyPressed_ || cut || (autoMode_ && waitFrames_ < 0))
            EndKeyWait();
        break;
    case kStageBusy:
        if (!stage_->Busy()) {
            // A click skip lasts only until the stage transition it cut has finished.
            clickSkip_ = 0;
            ResumeRun();
        }
        break;
    case kWindowsBusy:
        if (AllWindowsIdle())
            ResumeRun();
        break;
    case kChoiceOpening:
        if (!subWin_->ChoicesBusy()) {
            waitState_ = kChoosing;
            // With the choices shown, all five player actions are allowed.
            allowHide_ = allowLog_ = allowMenu_ = allowConfig_ = allowSave_ = true;
            SetCursor();
        }
        break;
    case kChoiceClosing:
        if (!subWin_->ChoicesBusy())
            ResumeRun();
        break;
    case kMapOpening:
        if (AllWindowsIdle() && !stage_->MapBusy()) {
            waitState_ = kChoosingPlace;
            // While a destination is chosen, only the menu, configuration and save are allowed;
            // hiding and the backlog stay off.
            allowConfig_ = allowSave_ = allowMenu_ = true;
            SetCursor();
        }
        break;
    case kMapClosing:
        if (AllWindowsIdle() && !stage_->MapBusy())
            ResumeRun();
        break;
    default:
        break;
    }
}

void TAvgUnit::ResumeRun()
{
    waitState_ = kRunning;
    // While the script runs, none of the player's overlays may open; a menu already up has its
    // buttons refreshed to match.
    allowHide_ = allowLog_ = allowConfig_ = allowSave_ = allowMenu_ = false;
    if (menuState_ != 0)
        UpdateMenuButtons();
    SetCursor();
}

void TAvgUnit::RunLoop()
{
    TGameState& s = host_.GameState();
    // Each pass runs to the next command that yields; a script that never yields gives the
    // frame back after one budget.
    for (int pass = 0; pass < 100000 && runLoop_ && waitState_ == kRunning && Overlay() == 0; ++pass) {
        // A script waiting for an answer (a choice, a destination, a song's result) is not run
        // until the answer is given.
        if (s.waiting)
            break;
        const int64_t before = engine_->StepCount();
        bool halted = false;
        try {
            halted = engine_->Run();
        } catch (const std::exception&) {
            ScriptFailed("script error");
            return;
        }
        // The line reached during this pass is taken for rollback before the next pass can move
        // on.
        if (rollbackPending_)
            TakeRollbackLine();
        if (halted) {
            // GoTitle and the end of the story halt the machine: the normal way back to the title.
            // A failed call or jump halts it too, and leaves an error to report.
            if (engine_->LastError().empty()) {
                Debug("the script ended; back to the title");
                EndAdventure(kScriptEnded);
            } else {
                ScriptFailed("the script halted");
            }
            return;
        }
        // A pass that used the whole budget means the script did not yield, so the rest waits for
        // the next frame.
        if (engine_->StepCount() - before >= kRunBudget)
            break;
    }
}

// ---- resuming ----

void TAvgUnit::Resume()
{
    if (!started_)
        return;
    TGameState& s = host_.GameState();
    clickSkip_ = 0;
    skipMode_ = autoMode_ = ctrlSkip_ = false;
    // Resuming drops every player mode and overlay, so a loaded game starts with no SKIP, no AUTO
    // and no screens open.
    hideState_ = logState_ = menuState_ = dialogState_ = configState_ = saveState_ = movieState_ = 0;
    keyPressed_ = false;
    allowHide_ = allowLog_ = allowMenu_ = allowConfig_ = allowSave_ = false;
    pendingVoice_ = -1;
    rollbackPending_ = false;
    lastTracedMessage_ = s.messageNumber;
    // A halted machine does not wait. Wait kind 1 is a key wait, 2 a choice, 3 a destination and 4
    // the music game's result.
    int32_t stop = s.halted ? 0 : s.waitKind;
    if (stop == 3 && !stage_->HasMap()) {
        // Nothing offers the destinations: the story goes on as if the first one was chosen.
        const int32_t first = FirstMapDestination();
        std::fprintf(stderr, "adventure: the saved game waits on the map, which cannot be shown; going on at "
                             "destination %d\n", static_cast<int>(first));
        // The first destination is given as the answer only when the machine actually waits for
        // one.
        if (s.waiting)
            engine_->Answer(first);
        stop = 0;
    }
    RestorePresentation();
    RestoreSound();
    // The run request is raised before the wait is chosen, so even a key wait leaves the unit
    // asking to run.
    runLoop_ = true;
    // Back from a music game the script asked for: it takes the song's result and goes on.
    if (stop == 4 && s.waiting && engine_)
        engine_->Answer(s.musicResult);
    switch (stop) {
    case 1:
        SetWaitIcon(true);
        waitState_ = kKeyWait;
        allowConfig_ = allowSave_ = allowMenu_ = allowHide_ = allowLog_ = true;
        break;
    case 2:
        waitState_ = kChoosing;
        allowConfig_ = allowSave_ = allowMenu_ = allowHide_ = allowLog_ = true;
        break;
    case 3:
        waitState_ = kChoosingPlace;
        allowConfig_ = allowSave_ = allowMenu_ = true;
        break;
    default:
        waitState_ = kRunning;
        break;
    }
    SetCursor();
    if (waitState_ == kRunning)
        RunLoop();
}

bool TAvgUnit::RunScript(const std::function<bool()>& stopRequested)
{
    // Before Start there is nothing to jump over, and the call reports success.
    if (!started_)
        return true;
    TGameState& s = host_.GameState();
    // Already at a choice, a destination or a song, there is nothing to jump over: a song goes to
    // the music game, the others just resume.
    if (s.waitKind >= 2 && s.waitKind <= 4) {
        if (s.waitKind == 4)
            EndAdventure(kMusicGame);
        else
            Resume();
        return true;
    }
    // What the silent run may change, to be put back when it finds no place to stop: the game
    // state, the player's data and the read history (lines passed silently were never read).
    auto saved = std::make_unique<TGameState>();
    // The state is copied byte for byte, and the player's data and read history are copied as
    // whole objects.
    std::memcpy(saved.get(), &s, sizeof s);
    auto savedSystem = std::make_unique<TSystemData>(host_.SystemData());
    auto savedHistory = std::make_unique<TReadHistory>(host_.ReadHistory());
    engine_->SetSilent(true);
    bool ended = false;
    // Bounded: a script that never reaches a choice counts as one that ended.
    constexpr int64_t kJumpSteps = 1000000;
    const int64_t start = engine_->StepCount();
    try {
        // Runs until the script waits for a choice, a destination or a song's result.
        while (!(s.waitKind >= 2 && s.waitKind <= 4)) {
            if (engine_->Run()) {
                ended = true;
                break;
            }
            // A wait of any other kind, such as a key wait the script answers itself, ends the
            // jump as if the script had ended.
            if (s.waiting && !(s.waitKind >= 2 && s.waitKind <= 4)) {
                ended = true;
                break;
            }
            // More than 1000000 steps from the start of the jump counts as never reaching a
            // choice.
            if (engine_->StepCount() - start > kJumpSteps) {
                ended = true;
                break;
            }
            // The game is closing: the jump gives way at once.
            if (stopRequested && stopRequested()) {
                ended = true;
                break;
            }
        }
    } catch (const std::exception&) {
        ended = true;
    }
    engine_->SetSilent(false);
    if (ended) {
        // With the copies put back, the machine is reloaded from the restored game state so it
        // matches them again before Resume rebuilds the screen.
        std::memcpy(&s, saved.get(), sizeof s);
        host_.SystemData() = *savedSystem;
        host_.ReadHistory() = *savedHistory;
        engine_->ResumeGame();
        Resume();
        return false;
    }
    if (s.waitKind == 4) {
        // The song the jump stopped at is played before the story goes on.
        EndAdventure(kMusicGame);
        return true;
    }
    // The lines jumped over were never shown, so the rollback history no longer leads back from
    // the new position and is cleared.
    rollback_.Clear();
    Resume();
    return true;
}
