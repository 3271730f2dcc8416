// The game flow of the story: a new or loaded game, the adventure loop with its steps, and the
// ending.
#include "app/GameThread.h"

#include "app/DisplayState.h"
#include "app/GameFlowDecide.h"
#include "app/GameFlowUnits.h"
#include "app/GameWnd.h"
#include "app/UnitHost.h"
#include "engine/base/LuErrors.h"
#include "engine/sound/TDSound.h"  // GameAudio.h needs the sound buffer types
#include "engine/ui/LuDisplayPanel.h"
#include "game/audio/GameAudio.h"
#include "game/host/TPlayTrace.h"
#include "os/OsDebug.h"
#include "save/TGameState.h"
#include "script/ScriptEngine.h"

#include <cstdio>

namespace {

// Puts the cursor mode back however the block is left.
class TCursorScope {
public:
    explicit TCursorScope(TAppUnitHost& host) : host_(host) { host_.PushCursorMode(); }
    ~TCursorScope() { host_.PopCursorMode(); }
    TCursorScope(const TCursorScope&) = delete;
    TCursorScope& operator=(const TCursorScope&) = delete;

private:
    TAppUnitHost& host_;
};

}  // namespace

void TGameThread::RunEnding(int32_t number)
{
    PlayTrace().Ending(number);
    std::string why;
    auto ending = MakeUnit<TEndingUnit>(why, Host(), number);
    if (!ending)
        ScreenFailed("ending", why);
    struct Free {
        std::unique_ptr<TEndingUnit>& unit;
        ~Free() { FreeUnit(unit); }
    } free{ending};
    TCursorScope cursor(Host());
    Host().SetCursorMode(-1);
    TEndingUnit& unit = *ending;
    unit.BeginEnding();
    RunScreenWith(unit, kStateMenu, [this, &unit] {
        // Phase by phase; an end request steps through the rest without running frames.
        while (unit.Phase() >= 0) {
            ThrowIfStopping();
            if (!unit.EndRequested() && unit.PhaseState() != TEndingUnit::kPhaseDone)
                RunUnit();
            unit.AdvancePhase();
        }
    });
    StopMusic(true);
}


namespace {

constexpr int32_t kAdventureTransition = 0;

}  // namespace

// A new game at the scene, or (loaded) the game just loaded into the game state.
void TGameThread::AdventureFlow(const std::string& scene, bool loaded)
{
    TCursorScope cursor(Host());
    Host().SetCursorMode(0);
    StopMusic(true);
    FadeToLoading(0);
    EnterStateUnlocked(kStateLoading);
    struct Units {
        TGameThread& thread;
        ~Units() { thread.DestroyAdventureUnits(); }
    } units{*this};
    CreateAdventureUnits();
    TAvgUnit& avg = *adventure_->avg;
    if (avg.Started()) {
        // Both start the script and then rebuild the screen (raising the run request). A loaded
        // game that cannot be continued says so on screen and on stderr, and its notice then
        // leads back to the title.
        if (loaded) {
            avg.ResumeGame();
        } else if (!avg.StartScene(scene)) {
            const std::string why = avg.Engine() ? avg.Engine()->LastError() : std::string();
            std::fprintf(stderr, "lucent: the scene \"%s\" cannot be started (%s); back to the title\n",
                         scene.c_str(), why.empty() ? "the story is not loaded" : why.c_str());
            return;
        }
    }
    if (!loaded)
        WaitSoundEnd();
    DecideAdventureStep();
    AdventureLoop();
}

void TGameThread::CreateAdventureUnits()
{
    TAdventureUnits& u = *adventure_;
    std::string why;
    const char* failed = nullptr;
    try {
        u.avg = std::make_unique<TAvgUnit>(Host());
        u.avg->SetDialog(shared_->dlg.get());
        if (!u.avg->Initialize()) {
            failed = "adventure";
            why = "it could not be initialised";
        }
    } catch (const std::exception& e) {
        failed = "adventure";
        why = e.what();
    }
    TOverlayScreen* config = nullptr;
    TOverlayScreen* save = nullptr;
    if (!failed && !(u.config = MakeUnit<TConfigMenu>(why, Host())))
        failed = "configuration";
    config = u.config.get();
    if (!failed && !(u.save = MakeUnit<TSaveMenu>(why, Host())))
        failed = "save";
    save = u.save.get();
    if (u.save)
        u.save->SetConfirm(shared_->confirm.get());
    if (!failed && !(u.movie = MakeUnit<TMovieUnit>(why, Host())))
        failed = "movie";
    if (!failed)
        u.avg->SetMovie(u.movie.get());  // the story's "ShowOpening" plays in it
    if (failed) {
        DestroyAdventureUnits();
        ScreenFailed(failed, why);
    }
    Host().SetOverlays(config, save);
    unitsCreated_ = true;
}

void TGameThread::DestroyAdventureUnits()
{
    TAdventureUnits& u = *adventure_;
    Host().SetOverlays(nullptr, nullptr);
    if (u.avg)
        u.avg->SetMovie(nullptr);
    FreeUnit(u.movie);
    FreeUnit(u.save);
    FreeUnit(u.config);
    FreeUnit(u.avg);
    unitsCreated_ = false;
}

void TGameThread::DecideAdventureStep()
{
    TAvgUnit* avg = adventure_->avg.get();
    const TAdventureDecision d = ::DecideAdventureStep(NextAction(), avg && avg->RunRequested(), Quitting());
    adventureStep_ = d.step;
    if (d.stopAudio) {
        if (GameAudio* audio = Wnd().Audio())
            audio->StopStorySounds();
    }
    if (d.leave)
        leaveAdventure_ = true;
    if (d.endGame) {
        Terminate();
        throw EGameEnd();
    }
}

void TGameThread::AdventureLoop()
{
    while (!Terminated() && !leaveAdventure_) {
        switch (adventureStep_) {
        case kStepRun:
            RunAdventureUnit();
            continue;
        case kStepScriptSong:
            RunMusicGameFromScript();
            continue;
        case kStepLoaded:
            EnterStateUnlocked(kStateFrozen);
            DestroyAdventureUnits();
            FadeToBlack();
            ReloadAdventure(true);
            break;
        case kStepEnding:
            EnterStateUnlocked(kStateFrozen);
            DestroyAdventureUnits();
            FadeToBlack();
            RunEnding(Host().GameState().songCode);
            ReloadAdventure(true);
            break;
        case kStepResume:
            FadeToBlack();
            if (adventure_->avg && adventure_->avg->Started())
                adventure_->avg->ResumeGame();
            break;
        case kStepJump:
            JumpToNextChoice();
            break;
        default:
            break;
        }
        DecideAdventureStep();
    }
}

// Step 0: the story runs until the adventure asks for another screen.
void TGameThread::RunAdventureUnit()
{
    if (Quitting())
        ThrowIfStopping();
    TAvgUnit& avg = *adventure_->avg;
    if (Wnd().State() != kStateAdventure)
        ShowWithTransition(kAdventureTransition, avg.UnitPanel());
    {
        TCursorScope cursor(Host());
        RunScreenWith(avg, kStateAdventure, [this, &avg] {
            Wnd().Pacer().Clear();
            do {
                RunUnit();
            } while (avg.RunRequested());
        });
    }
    DecideAdventureStep();
    WriteSystemSave();
}

// Back into the story after the units were freed: made again, the script the game state is in
// loaded, and the screen rebuilt from the game state.
void TGameThread::ReloadAdventure(bool fadeOut)
{
    if (fadeOut)
        StopMusic(true);
    FadeToLoading(0);
    EnterStateUnlocked(kStateLoading);
    CreateAdventureUnits();
    ResumeAdventure();
}

void TGameThread::ResumeAdventure()
{
    TAvgUnit& avg = *adventure_->avg;
    if (!avg.Started())
        return;
    const TGameState& state = Host().GameState();
    if (ScriptEngine* engine = avg.Engine(); engine && engine->Ready() && !state.halted &&
                                               engine->LoadedScript() != state.scriptNumber) {
        if (!engine->LoadScript(state.scriptNumber))
            os::DebugOut("game flow: script " + std::to_string(state.scriptNumber) + " cannot be loaded");
    }
    avg.Resume();
}

// Step 6: the story runs silently to the next place the player acts; when there is none, the
// game is put back and a notice says so.
void TGameThread::JumpToNextChoice()
{
    FadeToBlack();
    TAvgUnit& avg = *adventure_->avg;
    // The silent run holds sceneLock and runs no frames: it watches for the game closing itself.
    if (avg.RunScript([this] { return Quitting() || Terminated(); })) {
        Host().SyncAchievements();
        return;
    }
    ThrowIfStopping();
    EnterStateUnlocked(kStateFrozen);
    TDlgUnit& dlg = *shared_->dlg;
    const int32_t action = NextAction();
    TCursorScope cursor(Host());
    dlg.Prepare(TDlgUnit::kOneButton, TDlgUnit::kCantJump);
    dlg.SetAnswerCallback([this](bool) { Host().EndUnit(0); });
    dlg.Open();
    if (LuDisplayPanel* panel = avg.UnitPanel())
        panel->Show();
    RunScreen(dlg, kStateMenu);
    if (LuDisplayPanel* panel = avg.UnitPanel())
        panel->Hide();
    SetNextAction(action);
}

// Step 1: the song the script asked for, then back into the story with its result.
void TGameThread::RunMusicGameFromScript()
{
    EnterStateUnlocked(kStateFrozen);
    DestroyAdventureUnits();
    TGameState& state = Host().GameState();
    const TScriptSong song = ScriptSongFor(state.songCode);
    const TGameConfig& config = Host().Config();
    const TSongOutcome outcome = PlaySong(song.tag, config.musicRankMode, config.avgAutoMode, song.level);
    state.musicResult = outcome.result;
    ReloadAdventure(true);
    DecideAdventureStep();
}

