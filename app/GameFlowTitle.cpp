// The game flow from the title: the title with its second page, loading a save and the
// configuration from the title, the screens the title leads to, and the way out.
#include "app/GameThread.h"

#include "app/DisplayState.h"
#include "app/GameFlowDecide.h"
#include "app/GameFlowUnits.h"
#include "app/GameWnd.h"
#include "app/UnitHost.h"
#include "engine/base/LuErrors.h"
#include "engine/sound/TDSound.h"  // GameAudio.h needs the sound buffer types
#include "engine/ui/LuDisplayPanel.h"
#include "engine/ui/LuStdPanel.h"
#include "game/audio/GameAudio.h"
#include "game/host/TPlayTrace.h"
#include "os/OsDebug.h"
#include "os/OsPaths.h"

#include <cstdio>
#include <mutex>

namespace {

constexpr const char* kOpeningMovie = "QLOP_Cn.wmv";
constexpr int32_t kTitleTransition = 1;
constexpr int32_t kMenuTransition = 27;
constexpr int32_t kScoresTransition = 23;

// Lets a replacement flow be set from another thread; CurrentOverride copies it under the lock so
// Run calls the copy with the lock released.
std::mutex g_overrideMutex;
TGameThread::FlowOverride g_override;

TGameThread::FlowOverride CurrentOverride()
{
    std::lock_guard lock(g_overrideMutex);
    return g_override;
}

}  // namespace

TGameThread::TGameThread(CGameWnd& wnd)
    : TCommonThread(wnd), shared_(std::make_unique<TSharedUnits>()), adventure_(std::make_unique<TAdventureUnits>())
{
    // A damaged settings file or system save never stops the game: it starts from defaults.
    try {
        // Runs before any screen exists, so the title and the first flow already see the loaded
        // settings.
        wnd.LoadOnGameStart();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lucent: the saved settings could not be read (%s); starting from defaults\n", e.what());
    }
}

TGameThread::~TGameThread() = default;

void TGameThread::OverrideFlow(FlowOverride flow)
{
    std::lock_guard lock(g_overrideMutex);
    g_override = std::move(flow);
}

// Never returns: it marks the error end, terminates and throws EGameEnd. Callers rely on this by
// dereferencing a unit right after checking it for null.
void TGameThread::ScreenFailed(const char* what, const std::string& why)
{
    std::fprintf(stderr, "lucent: the %s screen could not be started (%s); the game ends\n", what, why.c_str());
    Wnd().NoteErrorEnd();
    Terminate();
    throw EGameEnd();
}

void TGameThread::WriteSystemSave()
{
    if (!Host().WriteSystemSave())
        os::DebugOut("game flow: the system save could not be written");
}

// The whole game: the title, and whatever the player chose there, until the game ends.
void TGameThread::Run()
{
    // An override replaces the whole flow: no dialog is made and nothing is saved here.
    if (FlowOverride flow = CurrentOverride()) {
        flow(*this);
        return;
    }
    SetNextAction(0);
    Host().SetCursorMode(0);
    {
        std::string why;
        shared_->dlg = MakeUnit<TDlgUnit>(why, Host());
        if (!shared_->dlg)
            ScreenFailed("dialog", why);
    }
    // The confirmation holds a reference to the dialog, so the guard resets it before the dialog
    // is freed.
    shared_->confirm = std::make_unique<TMenuDlgConfirm>(Host(), *shared_->dlg);
    struct SharedGuard {
        TSharedUnits& units;
        ~SharedGuard()
        {
            units.confirm.reset();
            FreeUnit(units.dlg);
        }
    } sharedGuard{*shared_};

    // With a start scene the game state is reset and the adventure starts at once; once it ends
    // the normal title loop follows.
    const std::string scene = Wnd().StartScene();  // --scene on the command line
    if (!scene.empty()) {
        // Started at a scene: straight into a new game there, past the opening and the title.
        openingPending_ = false;
        Host().ResetGame(true);
        AdventureFlow(scene, false);
        WriteSystemSave();
    }
    // Each pass runs the title, then the screen its final action picks; the system save is written
    // after every pass.
    while (!Terminated()) {
        TitleFlow();
        RunTitleAction(NextAction());
        WriteSystemSave();
    }
    StopMusic(false);
    // The loop only ends once terminated, and the flow then leaves by EGameEnd, as ScreenFailed
    // and ExitFromTitle do.
    throw EGameEnd();
}

void TGameThread::RunTitleAction(int32_t action)
{
    // Album, sound room and song scores get the raw action back, since RunMenuFromTitle switches
    // on it again.
    switch (RouteAfterTitle(action)) {
    case TTitleRoute::kNewGame:
        AdventureFlow(NewGameScene(action), false);
        break;
    case TTitleRoute::kLoadedGame:
        AdventureFlow(std::string(), true);
        break;
    case TTitleRoute::kAlbum:
    case TTitleRoute::kSoundRoom:
    case TTitleRoute::kSongScores:
        RunMenuFromTitle(action);
        break;
    case TTitleRoute::kMusicMode:
        MusicMode();
        break;
    case TTitleRoute::kExit:
        ExitFromTitle();
        break;
    case TTitleRoute::kNothing:
        break;
    }
}

void TGameThread::ExitFromTitle()
{
    // The save is written before the fade and the end, so it is kept even though EGameEnd skips
    // Run's own write.
    WriteSystemSave();
    StopMusic(false);
    FadeToBlack();
    Terminate();
    throw EGameEnd();
}

void TGameThread::RunOpening()
{
    Host().SetCursorMode(-1);
    StopMusic(true);
    RunMovie(kOpeningMovie, false);
    Host().SetCursorMode(0);
    // Cleared here so later title passes skip the opening.
    openingPending_ = false;
}


namespace {

// Takes the title's screens down however the title flow ends.
class TTitleScope {
public:
    TTitleScope(TTitleUnits& units, TAppUnitHost& host) : units_(units), host_(host) {}
    ~TTitleScope()
    {
        // Overlays are cleared first so the host holds no pointer into the config and save units
        // being freed.
        host_.SetOverlays(nullptr, nullptr);
        FreeUnit(units_.title);
        FreeUnit(units_.config);
        FreeUnit(units_.save);
    }
    TTitleScope(const TTitleScope&) = delete;
    TTitleScope& operator=(const TTitleScope&) = delete;

private:
    TTitleUnits& units_;
    TAppUnitHost& host_;
};

}  // namespace

void TGameThread::TitleFlow()
{
    // No second fade when the screen already shows loading, as after an adventure's reload.
    if (Wnd().State() != kStateLoading)
        FadeToLoading(1);
    EnterStateUnlocked(kStateLoading);

    TTitleUnits units;
    // Declared after units so it is destroyed first, freeing the screens while units is still
    // alive, on a return or on a throw.
    TTitleScope scope(units, Host());
    std::string why;
    units.title = MakeUnit<TTitleMenu>(why, Host());
    if (!units.title)
        ScreenFailed("title", why);
    TTitleMenu& title = *units.title;
    TOverlayScreen* config = nullptr;
    TOverlayScreen* save = nullptr;
    units.config = MakeUnit<TConfigMenu>(why, Host());
    if (!units.config)
        ScreenFailed("configuration", why);
    config = units.config.get();
    // Results of the overlays are passed on to the title, which decides what its page does next.
    config->SetResultCallback([&title](int32_t code) { title.ConfigResult(code); });
    units.save = MakeUnit<TSaveMenu>(why, Host());
    if (!units.save)
        ScreenFailed("save", why);
    save = units.save.get();
    save->SetResultCallback([&title](int32_t code) { title.SaveResult(code); });
    Host().SetOverlays(config, save);
    title.SetConfirm(shared_->confirm.get());
    units.save->SetConfirm(shared_->confirm.get());
    // The opening plays once, with the title's screens already made so the overlays stay set
    // during it.
    if (openingPending_)
        RunOpening();

    // Preparing the title also brings the achievements up to the system flags.
    title.PreparePage();
    PlayTitleMusic();
    ShowWithTransition(kTitleTransition, title.UnitPanel());
    if (LuDisplayPanel* panel = title.UnitPanel())
        panel->Show();
    TitleLoop(units);

    if (GameAudio* audio = Wnd().Audio(); audio && audio->IsSystemSoundPlaying())
        audio->StopSystemSounds();
    if (LuDisplayPanel* panel = title.UnitPanel())
        panel->Hide();
}

// Runs the title until the player leaves it; nextAction then says where to.
void TGameThread::TitleLoop(TTitleUnits& units)
{
    // Starting from 0 each time; the loop returns on a new game, on a load that ended with kLoad,
    // on the second page ending with a new-game code, and on any code it does not know.
    SetNextAction(0);
    for (;;) {
        switch (NextAction()) {
        case TTitleMenu::kStay:
            // Cleared on each stay so an adventure started from here is not left at once.
            leaveAdventure_ = false;
            RunScreen(*units.title, kStateMenu, true);
            break;
        case TTitleMenu::kNewGame:
            Host().ResetGame(true);
            return;
        case TTitleMenu::kLoad:
            LoadFromTitle(units);
            if (NextAction() == TTitleMenu::kLoad)
                return;
            break;
        case TTitleMenu::kSecondPage:
            TitleSecondPage(units);
            if (NextAction() == TTitleMenu::kNewGame || NextAction() == TTitleMenu::kNewGameAlt)
                return;
            break;
        case TTitleMenu::kConfig:
            ConfigFromTitle(units);
            break;
        default:
            return;
        }
    }
}

void TGameThread::LoadFromTitle(TTitleUnits& units)
{
    PlayTitleMusic();
    // The state is reset before the save menu so a loaded game fills a fresh state; an ending of 0
    // redraws the title with the transition.
    Host().ResetGame(true);
    TSaveMenu& save = *units.save;
    save.Open(1);
    ShowWithTransition(kTitleTransition, Host().RootPanel());
    Host().PushCursorMode();
    Host().SetCursorMode(0);
    struct CursorBack {
        TAppUnitHost& host;
        ~CursorBack() { host.PopCursorMode(); }
    } cursorBack{Host()};
    RunScreen(save, kStateMenu);
    save.Close();
    if (NextAction() == 0)
        ShowWithTransition(kTitleTransition, Host().RootPanel());
}

void TGameThread::TitleSecondPage(TTitleUnits& units)
{
    Host().ResetGame(false);
    TTitleMenu& title = *units.title;
    LuDisplayPanel* panel = title.UnitPanel();
    // The panel is hidden before the transition and shown after it so the side page appears
    // through the transition; an ending of 0 repeats this to bring the title back.
    title.ShowSidePage();
    if (panel)
        panel->Hide();
    ShowWithTransition(kTitleTransition, panel);
    if (panel)
        panel->Show();
    RunScreen(title, kStateMenu, true);
    title.CloseSidePage();
    if (NextAction() == 0) {
        if (panel)
            panel->Hide();
        ShowWithTransition(kTitleTransition, panel);
        if (panel)
            panel->Show();
    }
}

void TGameThread::ConfigFromTitle(TTitleUnits& units)
{
    PlayTitleMusic();
    LuDisplayPanel* titlePanel = units.title->UnitPanel();
    if (titlePanel)
        titlePanel->Hide();
    TConfigMenu& config = *units.config;
    config.Open(0);
    ShowWithTransition(kTitleTransition, Host().RootPanel());
    RunScreen(config, kStateMenu);
    // Settings are written after every visit to the configuration; a failure is only logged.
    if (!Host().WriteSettings())
        os::DebugOut("game flow: the settings could not be written");
    config.Close();
    if (titlePanel)
        titlePanel->Show();
    if (NextAction() == 0)
        ShowWithTransition(kTitleTransition, Host().RootPanel());
}


// The album, the sound room and the song scores: shown until they end with 0.
void TGameThread::RunMenuFromTitle(int32_t action)
{
    // Takes any unit pointer type. A null unit ends the game, as ScreenFailed throws; the Free
    // guard frees the unit on every exit. Each pass prepares and shows the menu again until it
    // ends with 0.
    auto run = [this](auto menu, const std::string& why, const char* what, int32_t transition) {
        if (!menu)
            ScreenFailed(what, why);
        struct Free {
            decltype(menu)& unit;
            ~Free() { FreeUnit(unit); }
        } free{menu};
        do {
            // Each opening reads the player's data again.
            menu->Prepare();
            ShowWithTransition(transition, menu->UnitPanel());
            RunScreen(*menu, kStateMenu);
        } while (NextAction() != 0);
    };
    std::string why;
    switch (action) {
    case 5:
        run(MakeUnit<TAlbumMenu>(why, Host(), os::ProgramDir()), why, "album", kMenuTransition);
        break;
    case 6:
        run(MakeUnit<TSoundMenu>(why, Host()), why, "sound room", kMenuTransition);
        break;
    case 8:
        run(MakeUnit<TSongScoreMenu>(why, Host(), os::ProgramDir() + "Song"), why, "song score", kScoresTransition);
        break;
    // Other actions are not routed here by RunTitleAction and do nothing.
    default:
        break;
    }
}
