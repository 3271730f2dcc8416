// The game flow's music game: a song the script asks for (PlaySong), music mode with its song
// select, and the name entry after a new best score.
#include "app/GameThread.h"

#include "app/DisplayState.h"
#include "app/GameFlowDecide.h"
#include "app/GameFlowUnits.h"
#include "app/GameWnd.h"
#include "app/UnitHost.h"
#include "engine/ui/LuDisplayPanel.h"
#include "game/host/TPlayTrace.h"
#include "os/OsDebug.h"
#include "os/OsPaths.h"
#include "platform/TAchievements.h"
#include "platform/TDInputUnit.h"
#include "save/TGameState.h"
#include "save/TSystemData.h"

namespace {

constexpr int32_t kSongTransition = 20;
constexpr int32_t kMenuTransition = 27;
// Playing this song from music mode earns system flag 41 and its achievement.
constexpr const char* kTrophySong = "QL12";
constexpr int32_t kTrophySongFlag = 41;

std::string SongRoot()
{
    return os::ProgramDir() + "Song";
}

// The "music memory save" switch of the settings file, read when a song is made.
bool MusicMemorySave(const std::string& iniPath)
{
    TStartupSettings settings;
    if (!iniPath.empty())
        ReadStartupSettings(LuStrW::FromUtf8(iniPath), settings);
    return settings.musicMemorySave;
}

}  // namespace

void TGameThread::WithInput(const std::function<void(TDInputUnit&)>& fn)
{
    TDInputUnit* input = Wnd().InputUnit();
    if (!input)
        return;
    TLockRelease scene(Wnd().Locks().sceneLock);
    TLockGuard step(Wnd().Locks().stepLock);
    fn(*input);
}

TSongOutcome TGameThread::PlaySong(const std::string& tag, int32_t rankMode, int32_t autoMode, int32_t level)
{
    StopMusic(true);
    FadeToLoading(0);
    EnterStateUnlocked(kStateLoading);
    TSongOutcome outcome;
    std::unique_ptr<TMusicUnit> music;
    try {
        music = std::make_unique<TMusicUnit>(Host());
    } catch (const std::exception& e) {
        ScreenFailed("music game", e.what());
    }
    struct Free {
        std::unique_ptr<TMusicUnit>& unit;
        ~Free() { FreeUnit(unit); }
    } free{music};
    music->ApplyConfig(Host().Config(), MusicMemorySave(Wnd().IniPath()), autoMode != 0, level);
    music->Settings().rankMode = rankMode;
    music->SetSongTag(LuStrA(tag));
    const bool loaded = music->Initialize();
    int32_t gauge = 0;
    if (!loaded) {
        os::DebugOut("game flow: song " + tag + " cannot be played");
        SetNextAction(1);
    } else {
        WaitSoundEnd();
        ShowWithTransition(kSongTransition, music->UnitPanel());
        Host().PushCursorMode();
        Host().SetCursorMode(-1);
        struct CursorBack {
            TAppUnitHost& host;
            ~CursorBack() { host.PopCursorMode(); }
        } cursorBack{Host()};
        WithInput([](TDInputUnit& input) { input.EnableKeyboard(); });
        TMusicUnit& unit = *music;
        RunScreenWith(unit, kStateMusicGame, [this, &unit] {
            Wnd().Pacer().Clear();
            unit.Start();
            RunUnit();
        });
        WithInput([](TDInputUnit& input) {
            input.ReleaseKeyboard();
            input.EnableKeyboard();
        });
        gauge = music->Result();
    }
    // A song that never started reports zeros, whatever the unit holds.
    const TSongResults r = SongResultsFor(loaded, NextAction(), autoMode != 0, music->Score(),
                                          static_cast<int32_t>(music->CheckWord()), music->Result());
    outcome.score = r.score;
    outcome.second = r.second;
    outcome.result = r.result;
    PlayTrace().Song(tag, gauge, outcome.score, outcome.result);
    return outcome;
}

// A new best score made by hand is signed with a name, recorded and written to the system save
// at once: music mode may go on for a long time before anything else writes it.
void TGameThread::RecordBestScore(const std::string& tag, int32_t rank, const TSongOutcome& outcome)
{
    if (!NameEntryIsNewBest(Host().SystemData(), rank, tag, outcome.score))
        return;
    std::string name;
    std::string why;
    auto entry = MakeUnit<TNameEntryMenu>(why, Host());
    if (!entry)
        ScreenFailed("name entry", why);
    struct Free {
        std::unique_ptr<TNameEntryMenu>& unit;
        ~Free() { FreeUnit(unit); }
    } free{entry};
    entry->SetScore(outcome.score);
    ShowWithTransition(kMenuTransition, entry->UnitPanel());
    RunScreen(*entry, kStateMenu);
    name = entry->Name();
    if (!NameEntryKeepScore(Host(), rank, tag, outcome.score, outcome.second, name))
        os::DebugOut("game flow: the best score of " + tag + " could not be kept");
}

// Music mode: songs chosen from the song select until the player leaves it.
void TGameThread::MusicMode()
{
    FadeToLoading(0);
    EnterStateUnlocked(kStateLoading);
    std::string why;
    auto select = MakeUnit<TSongSelectMenu>(why, Host(), SongRoot());
    if (!select)
        ScreenFailed("song select", why);
    struct Free {
        std::unique_ptr<TSongSelectMenu>& unit;
        ~Free() { FreeUnit(unit); }
    } free{select};
    if (!select->Prepare())
        os::DebugOut("game flow: no song can be played in music mode");
    for (;;) {
        ShowWithTransition(kMenuTransition, select->UnitPanel());
        RunScreen(*select, kStateMenu);
        if (!Host().WriteSettings())
            os::DebugOut("game flow: the settings could not be written");
        if (NextAction() != 0)
            break;
        const std::string tag = select->ChosenTag();
        const int32_t rank = select->ChosenRank();
        const bool autoMode = Host().Config().musicAutoMode != 0;
        const TSongOutcome outcome = PlaySong(tag, rank, autoMode ? 1 : 0, 0);
        if (NameEntryAfterSong(NextAction(), autoMode))
            RecordBestScore(tag, rank, outcome);
        if (tag == kTrophySong) {
            // Whatever the outcome: playing the song is what counts.
            Host().SystemData().SetSysFlag(kTrophySongFlag, true);
            WriteSystemSave();
            Host().UnlockAchievement(kTrophySongFlag - TAchievements::kFirstFlag + 1);
        }
        PlayTitleMusic();
    }
}
