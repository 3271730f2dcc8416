// The adventure's calls into the stage and the map.
#include "adventure/TAvgStageLink.h"

#include "adventure/TMapUnit.h"
#include "adventure/TStageUnit.h"
#include "game/host/TUnitHost.h"
#include "os/OsDebug.h"
#include "save/TGameState.h"

#include <cstdio>
#include <exception>
#include <string>

namespace {

// Writes the line, prefixed with "adventure: ", only while os::DebugEnabled() is true; otherwise
// the line is dropped.
void Debug(const std::string& line)
{
    if (os::DebugEnabled())
        os::DebugOut("adventure: " + line);
}

// The effect a weather change on its own is shown with (a quick cross-fade).
constexpr int32_t kWeatherEffect = 1;
// The map's background.
constexpr int32_t kMapBackground = 997;

// Builds the state's usual stage description, then swaps the background for kMapBackground, sets
// all three character slots to -1 and clears slideFlag, so a map stop shows the map backdrop with
// no characters and no slide.
TStageDescription MapDescription(const TGameState& state)
{
    TStageDescription d = StageDescriptionFromState(state);
    d.targetBG = kMapBackground;
    d.targetChar[0] = d.targetChar[1] = d.targetChar[2] = -1;
    d.slideFlag = 0;
    return d;
}

} // namespace

TAvgStageLink::TAvgStageLink(TUnitHost& host) : host_(host) {}

TAvgStageLink::~TAvgStageLink() { Stop(); }

// Always returns true: a part that cannot start is left null, and every other method checks stage_
// or map_ before using it, so the adventure goes on without that part. The stage can fail either
// by Start returning false or by throwing; the map counts only a throw as a failure.
bool TAvgStageLink::Start(LuFileSystem* files)
{
    // Without the game's files (a test, a tool) there is nothing to show; with them, a stage or
    // map that cannot start is a fault of the game's data and is said so.
    auto failed = [files](const std::string& line) {
        if (files == nullptr)
            Debug(line);
        else
            std::fprintf(stderr, "adventure: %s\n", line.c_str());
    };
    try {
        stage_ = std::make_unique<TStageUnit>(host_);
        if (!stage_->Start(files)) {
            failed("the stage cannot start (its sources cannot be made); the story shows no backgrounds or characters");
            // Dropping the half-made stage makes Busy report false and Change, Move and Effect
            // return false, so waits on the stage end at once.
            stage_.reset();
        }
    } catch (const std::exception& e) {
        failed(std::string("the stage cannot start (") + e.what() + "); the story shows no backgrounds or characters");
        stage_.reset();
    }
    // The map is tried even when the stage failed; the two start independently of each other.
    try {
        map_ = std::make_unique<TMapUnit>(host_);
        map_->Start(files);
    } catch (const std::exception& e) {
        failed(std::string("the map cannot start (") + e.what() + "); a map question takes the first destination");
        map_.reset();
    }
    return true;
}

// The stage is stopped before it is destroyed, while the map is only destroyed. The destructor
// calls this too, and a second call finds both pointers null.
void TAvgStageLink::Stop()
{
    if (stage_)
        stage_->Stop();
    stage_.reset();
    map_.reset();
}

LuDisplayPanel* TAvgStageLink::StagePanel() { return stage_ ? stage_->StagePanel() : nullptr; }
LuDisplayPanel* TAvgStageLink::MapPanel() { return map_ ? map_->MapPanel() : nullptr; }

void TAvgStageLink::SetStageCallback(std::function<bool(int32_t)> callback)
{
    if (stage_)
        stage_->SetEventCallback(std::move(callback));
}

void TAvgStageLink::SetMapCallback(std::function<bool(int32_t)> callback)
{
    if (map_)
        map_->SetEventCallback(std::move(callback));
}

// Only the stage gets the instant flag; the map is stepped by frame count alone.
void TAvgStageLink::Update(int32_t frames, bool instant)
{
    if (stage_)
        stage_->Update(frames, instant);
    if (map_)
        map_->UpdateMap(frames);
}

// Without a stage this is false, so a wait on a stage transition ends at once.
bool TAvgStageLink::Busy() const { return stage_ && !stage_->Idle(); }

bool TAvgStageLink::Change(const TGameState& state, int32_t effect, int32_t frames)
{
    if (!stage_)
        return false;
    stage_->SetDescription(StageDescriptionFromState(state));
    // A zero-frame change forces effect 0, so the state is applied with no transition:
    // Change(state, 5, 0) applies effect 0, while Change(state, 5, 30) applies effect 5.
    return stage_->ApplyStage(frames == 0 ? 0 : effect);
}

// The kind is not used; the move is taken from the state's description alone.
bool TAvgStageLink::Move(const TGameState& state, int32_t /*kind*/)
{
    if (!stage_)
        return false;
    stage_->SetDescription(StageDescriptionFromState(state));
    return stage_->MoveStage();
}

bool TAvgStageLink::Effect(int32_t kind) { return stage_ && stage_->StageEffect(kind); }

bool TAvgStageLink::SetWeather(int32_t weather, int32_t /*extra*/, int32_t rainLevel)
{
    if (!stage_)
        return false;
    // Edits the stage's current description in place rather than rebuilding it from the game
    // state, so the other fields stay as last shown.
    TStageDescription& d = stage_->Description();
    // An unchanged request starts nothing: with weather 2 and rain level 3 already set, a second
    // SetWeather(2, x, 3) returns false and leaves the screen as it is.
    if (d.weatherExtra == weather && d.rainLevel == rainLevel)
        return false;
    d.weatherExtra = weather;
    d.rainLevel = rainLevel;
    return stage_->ApplyStage(kWeatherEffect);
}

void TAvgStageLink::Show(const TGameState& state, bool mapBackground)
{
    if (!stage_)
        return;
    stage_->SetDescription(mapBackground ? MapDescription(state) : StageDescriptionFromState(state));
    // Effect 0 followed by one instant frame puts the new stage up in this same call instead of
    // over later frames.
    stage_->ApplyStage(0);
    stage_->Update(1, true);
}

bool TAvgStageLink::HasMap() const { return map_ != nullptr; }

void TAvgStageLink::DropMap() { map_.reset(); }

bool TAvgStageLink::OpenMap(const uint8_t* /*flags*/)
{
    if (!map_)
        return false;
    // The destinations are enabled from the host's game state; the flags argument is not read.
    map_->EnableFromState(host_.GameState());
    map_->ShowMap();
    return true;
}

void TAvgStageLink::CloseMap()
{
    if (map_)
        map_->HideMap();
}

// Unlike CloseMap, this hides the map only while it is shown.
void TAvgStageLink::HideMap()
{
    if (map_ && map_->Shown())
        map_->HideMap();
}

bool TAvgStageLink::MapKeys(int32_t direction, bool confirm)
{
    return map_ && map_->Keys(direction, confirm);
}

// Busy whenever the map's state is anything other than 1; false when there is no map.
bool TAvgStageLink::MapBusy() const { return map_ && map_->State() != 1; }

// 0 when there is no map.
int32_t TAvgStageLink::MapDestination() const { return map_ ? map_->Chosen() : 0; }
