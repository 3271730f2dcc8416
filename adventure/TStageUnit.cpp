// The stage unit: panels, start and stop, and the three operations with their per-frame updates.
#include "adventure/TStageUnit.h"

#include "engine/base/LuFileSystem.h"
#include "engine/base/LuRandom.h"
#include "engine/base/LuStr.h"
#include "engine/image/LuImageLoad.h"
#include "game/host/Settings.h"
#include "game/host/TUnitHost.h"
#include "os/OsDebug.h"
#include "save/TGameState.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>

namespace {

// The stage picture size. ComposeScene refuses a destination smaller than this, and the composite
// is made at exactly this size, matching the transition's default screen size.
constexpr int32_t kW = 1280;
constexpr int32_t kH = 720;
// Indexed by slot (0 left, 1 centre, 2 right), so entry i names the panel that draws chars_[i] or
// out_[i].
constexpr const char* kCharPanels[3] = {"CharLeft", "CharCenter", "CharRight"};
constexpr const char* kOutPanels[3] = {"OutCharLeft", "OutCharCenter", "OutCharRight"};

// Every panel the form creates, in creation order. Only some get a member pointer or a draw
// callback below; the BGMask bands are hidden again by Start.
constexpr const char* kPanelNames[] = {
    "StagePanel",   "BGPanel",     "BGPanel2",     "WeatherBack", "BGMaskTop",   "BGMaskBtm",   "OutCharRight",
    "OutCharLeft",  "OutCharCenter", "CharRight",  "CharLeft",    "CharCenter",  "WeatherFront", "WeatherBack2",
    "BGMaskTop2",   "BGMaskBtm2",  "CharRight2",   "CharLeft2",   "CharCenter2", "WeatherFront2",
};

// The way a slot's character enters or leaves when it changes on its own: the left slot from the
// left edge, the centre fading, the right slot from the right edge.
int32_t SlotMode(int32_t slot)
{
    // Slot 0 gives mode 2, slot 1 gives mode 1, and any other value gives mode 3. The mode is
    // passed on to EnteringPose and LeavingPose.
    return slot == 0 ? 2 : slot == 1 ? 1 : 3;
}

// Packs are tried first and folders only when the pack mount fails. A null second name selects the
// single-pack or single-folder mount. The result is always a non-null file system, whichever mount
// succeeded.
std::unique_ptr<LuFileSystem> Mounted(const char* pack1, const char* pack2, const char* folder1, const char* folder2)
{
    auto files = std::make_unique<LuFileSystem>();
    const bool packs = pack2 ? files->MountPacks(LuStrA(pack1).ToWide(), LuStrA(pack2).ToWide())
                             : files->MountPack(LuStrA(pack1).ToWide());
    if (!packs) {
        if (folder2)
            files->MountFolders(LuStrA(folder1).ToWide(), LuStrA(folder2).ToWide());
        else
            files->MountFolder(LuStrA(folder1).ToWide());
    }
    return files;
}

// Process-wide and shared by every stage unit. The mutex guards the set because stage units may be
// made and started from different threads; ForgetReportedPictures empties it.
std::mutex g_reportedMutex;
std::set<std::string> g_reported;

// One line on stderr the first time the program misses a picture the stage always wants; the
// stage is made again with every return to the story, and the line would come each time.
void ReportMissingPicture(const std::string& name, const char* cost)
{
    {
        std::lock_guard lock(g_reportedMutex);
        // insert's second member is false when the name was already there, so a repeated miss
        // returns without printing. The print itself happens outside the lock.
        if (!g_reported.insert(name).second)
            return;
    }
    std::fprintf(stderr, "stage: the picture %s is missing or cannot be read; %s\n", name.c_str(), cost);
}

}  // namespace

// Builds the description of the scene the state currently shows (shownBg, not the requested bg).
// The rain power is scaled to a level from 0 to 4: 130 gives 2, 260 gives 5 which clamps to 4, and
// a negative power clamps to 0.
TStageDescription StageDescriptionFromState(const TGameState& state)
{
    TStageDescription d;
    d.targetBG = state.shownBg;
    for (int32_t i = 0; i < 3; ++i)
        d.targetChar[i] = state.slots[i];
    d.slideFlag = state.changeKind;
    d.weather = state.timeOfDay;
    d.weatherExtra = state.weather;
    d.rainLevel = std::clamp(state.rainPower / 50, 0, 4);
    return d;
}

// The panels exist from construction on. The three pictures get their pixel format here, so every
// later Create makes them X888.
TStageUnit::TStageUnit(TUnitHost& host) : TStdForm("StageUnit"), host_(host)
{
    MakePanels();
    composite_.SetFormat(kLuFormatX888);
    snow_.SetFormat(kLuFormatX888);
    drop_.SetFormat(kLuFormatX888);
}

// After this, the next miss of any picture prints its line again.
void TStageUnit::ForgetReportedPictures()
{
    std::lock_guard lock(g_reportedMutex);
    g_reported.clear();
}

// Stop joins the loader and drops the file systems first. The stage panel is then detached from
// the parent it was put under, so that parent no longer holds it.
TStageUnit::~TStageUnit()
{
    Stop();
    if (stagePanel_ && stagePanel_->ParentPanel())
        stagePanel_->ParentPanel()->RemoveChildPanel(stagePanel_);
}

void TStageUnit::MakePanels()
{
    for (const char* name : kPanelNames)
        owned_.push_back(CreatePanel(name));
    LinkParents();
    // The cached pointers refer to panels kept alive in owned_. The code below assumes every
    // looked-up name exists.
    auto panel = [this](const char* name) { return static_cast<LuStdPanel*>(Panel(name)); };
    stagePanel_ = panel("StagePanel");
    bgPanel_ = panel("BGPanel");
    weatherBack_ = panel("WeatherBack");
    weatherFront_ = panel("WeatherFront");
    for (int32_t i = 0; i < 3; ++i) {
        charPanels_[static_cast<size_t>(i)] = panel(kCharPanels[i]);
        outPanels_[static_cast<size_t>(i)] = panel(kOutPanels[i]);
    }
    // The current scene lies on the stage panel; the second set is not shown (a transition shows
    // snapshots of both scenes instead).
    stagePanel_->AddChildPanel(bgPanel_);

    // While a transition or flash runs, compositeShown_ is set and the composite covers the whole
    // stage. Otherwise, during a shake, the background panel is shifted away from the origin, and
    // the exposed strip is filled black so that it does not show stale pixels.
    SetDrawCallback("StagePanel", [this](const LuStdDrawParam& p) {
        if (compositeShown_)
            p.dest->Blit(p.destX, p.destY, composite_, p.x, p.y, p.width, p.height);
        else if (shakeX_ != 0 || shakeY_ != 0)
            p.dest->FillRect(p.destX, p.destY, p.destX + p.width - 1, p.destY + p.height - 1, 0);
    });
    SetDrawCallback("BGPanel", [this](const LuStdDrawParam& p) {
        bg_.Draw(*p.dest, p.destX, p.destY, p.x, p.y, p.width, p.height);
    });
    SetDrawCallback("WeatherBack", [this](const LuStdDrawParam& p) {
        weather_.Draw(false, *p.dest, p.destX, p.destY, p.x, p.y, p.width, p.height);
    });
    SetDrawCallback("WeatherFront", [this](const LuStdDrawParam& p) {
        weather_.Draw(true, *p.dest, p.destX, p.destY, p.x, p.y, p.width, p.height);
    });
    // A size_t index is captured by value, so each lambda keeps its own slot and can index the
    // arrays directly.
    for (size_t i = 0; i < 3; ++i) {
        SetDrawCallback(kCharPanels[i], [this, i](const LuStdDrawParam& p) {
            chars_[i].Draw(*p.dest, p.destX, p.destY, p.x, p.y, p.width, p.height);
        });
        SetDrawCallback(kOutPanels[i], [this, i](const LuStdDrawParam& p) {
            out_[i].Draw(*p.dest, p.destX, p.destY, p.x, p.y, p.width, p.height);
        });
    }
    stagePanel_->Listen<TStageUnit, LuMouseDownEvent>(this, &TStageUnit::OnMouseDown);
}

// Adapts a reference-taking draw function to the engine's pointer callback. A call with no
// parameter or no destination draws nothing, and the callback always reports true. An unknown
// panel name leaves everything unchanged.
void TStageUnit::SetDrawCallback(const char* name, std::function<void(const LuStdDrawParam&)> draw)
{
    auto* panel = static_cast<LuStdPanel*>(Panel(name));
    if (!panel)
        return;
    panel->SetDrawCallback(LuMakeCallback<bool, const LuStdDrawParam*>([draw](const LuStdDrawParam* p) {
        if (p && p->dest)
            draw(*p);
        return true;
    }));
}

// Mouse buttons 0 to 2 are reported as 1 to 3 (for example, button 0 sends 1). Other buttons, or
// no listener, send nothing.
void TStageUnit::OnMouseDown(LuMouseDownEvent* event, bool*)
{
    if (onEvent_ && event->button >= 0 && event->button <= 2)
        onEvent_(event->button + 1);
}

bool TStageUnit::SimpleDisplay() const
{
    return host_.Config().simpleDisplay;
}

// An injected generator takes precedence over the global one when it is set.
LuRandom& TStageUnit::Random()
{
    return random_ ? *random_ : LuRandom::Global();
}

// The file systems are made by lambdas so that the loader thread can make its own copies; the
// unit's own pair is made once for the synchronous Start. The thread is started only after that
// Start has succeeded, since StartLoaderThread also checks started_.
bool TStageUnit::Start(LuFileSystem* imageFiles)
{
    auto backgrounds = [] { return Mounted("EvBG.pak", nullptr, "EvBG_Pak", nullptr); };
    auto characters = [] { return Mounted("EvCG_Cn.pak", "EvCG.pak", "EvCG_Cn_Pak", "EvCG_Pak"); };
    if (!Start(imageFiles, backgrounds(), characters()))
        return false;
    StartLoaderThread(backgrounds, characters);
    return true;
}

bool TStageUnit::StartLoaderThread(TStageLoader::FilesMaker backgrounds, TStageLoader::FilesMaker characters)
{
    return started_ && loader_.StartThread(std::move(backgrounds), std::move(characters));
}

bool TStageUnit::Start(LuFileSystem* imageFiles, std::unique_ptr<LuFileSystem> backgrounds,
                       std::unique_ptr<LuFileSystem> characters)
{
    // Stop runs first, so a restart drops everything from the previous run. If any file system is
    // missing, the unit stays stopped and the answer is false.
    Stop();
    if (!imageFiles || !backgrounds || !characters)
        return false;
    imageFiles_ = imageFiles;
    bgFiles_ = std::move(backgrounds);
    charFiles_ = std::move(characters);
    // The loader reads through raw pointers into bgFiles_ and charFiles_. These stay valid until
    // Stop clears them from the loader before resetting the owners.
    loader_.SetFiles(bgFiles_.get(), charFiles_.get());
    if (!bgAnime_.Load(*imageFiles_, "BGAnime.csv"))
        os::DebugOut("stage: BGAnime.csv missing; no animated backgrounds");
    if (!eyeAnime_.Load(*imageFiles_, "EyeAnime.csv"))
        os::DebugOut("stage: EyeAnime.csv missing; no blinking");
    if (!featureAnime_.Load(*imageFiles_, "FeaAnime.csv"))
        os::DebugOut("stage: FeaAnime.csv missing; no feature animations");
    // The weather pictures: a missing one leaves out only what it draws (flakes, drop streaks).
    snow_.Release();
    // Releasing before loading keeps an earlier picture from lingering. A failed load is released
    // again, so IsCreated is false and the weather gets a null picture.
    if (!LoadImageFile(snow_, "Snow.bmp", 0, 0, *imageFiles_, nullptr)) {
        snow_.Release();
        ReportMissingPicture("Snow.bmp", "no snow flakes are drawn");
    }
    drop_.Release();
    // The drop picture's file name comes from the WeatherBack panel's text. An empty text means no
    // drop picture at all and no report.
    if (const LuStrA& name = weatherBack_->Text(); !name.IsEmpty()) {
        if (!LoadImageFile(drop_, name, 0, 0, *imageFiles_, nullptr)) {
            drop_.Release();
            ReportMissingPicture(name.c_str(), "rain is drawn as plain streaks");
        }
    }
    for (const char* band : {"BGMaskTop", "BGMaskBtm", "BGMaskTop2", "BGMaskBtm2"})
        if (LuDisplayPanel* p = Panel(band))
            p->Hide();
    weather_.SetSnowSheet(snow_.IsCreated() ? &snow_ : nullptr);
    weather_.SetDropPicture(drop_.IsCreated() ? &drop_ : nullptr);
    // Clearing the records means nothing from a previous run counts as already shown when the
    // first scene is planned.
    bg_ = TBgRecord();
    for (int32_t i = 0; i < 3; ++i) {
        chars_[static_cast<size_t>(i)] = TCharRecord();
        out_[static_cast<size_t>(i)] = TCharRecord();
    }
    // The transition's pictures are made once here: fresh memory for three 1280 x 720 pictures
    // costs tens of milliseconds in page faults, which the first scene change must not pay.
    if (transition_.CreatePictures() && !composite_.IsCreated() && composite_.SetSize(kW, kH))
        composite_.Create();
    // started_ is set last, so ApplyStage, MoveStage, StageEffect and Update all refuse to work
    // until the panels are active and placed.
    stagePanel_->ActivateTree();
    PlaceAll();
    bgPanel_->Show();
    stagePanel_->InvalidateAll();
    state_ = kIdle;
    started_ = true;
    return true;
}

void TStageUnit::Stop()
{
    // The loader is stopped and loses its file pointers before bgFiles_ and charFiles_ are reset
    // further down. Reversing that order would leave the loader reading freed file systems.
    loader_.Stop();
    loader_.SetFiles(nullptr, nullptr);
    loading_ = false;
    pendingKeys_.clear();
    // These values differ from any request the state can produce; -2 differs even from -1, which
    // means an empty slot. As a result, the next PrefetchFromState always requests again.
    prefetchedBG_ = -1;
    prefetchedChars_ = {-2, -2, -2};
    // Release frees the transition's pictures as well as its data, so the next Start makes them
    // anew.
    transition_.Release();
    composite_.Release();
    compositeShown_ = false;
    bg_ = TBgRecord();
    for (int32_t i = 0; i < 3; ++i) {
        chars_[static_cast<size_t>(i)] = TCharRecord();
        out_[static_cast<size_t>(i)] = TCharRecord();
    }
    bgAnime_.Clear();
    eyeAnime_.Clear();
    featureAnime_.Clear();
    snow_.Release();
    drop_.Release();
    weather_.SetSnowSheet(nullptr);
    weather_.SetDropPicture(nullptr);
    bgFiles_.reset();
    charFiles_.reset();
    imageFiles_ = nullptr;
    started_ = false;
    state_ = kIdle;
}

// Lists the pictures the scene in d needs that are not already on stage, and returns the chosen
// background. The background is resolved against files that exist in the background file system,
// and it is only listed when its look differs and it has a file. A slot is listed, with every file
// CharacterFiles names, when its record differs in number, shown state, tint or filter. The caller
// must be started, since bgFiles_ is dereferenced.
void TStageUnit::PlanScene(const TStageDescription& d, std::vector<TStagePictureKey>& keys, TBackgroundChoice& choice)
{
    LuFileSystem& files = *bgFiles_;
    choice = ResolveBackground(d, bgAnime_, [&files](const std::string& name) { return files.Exists(LuStrA(name)); });
    keys.clear();
    if (!bg_.SameLook(choice) && !choice.file.empty())
        keys.push_back({TStageSource::kBackgrounds, choice.file, choice.tintMode, choice.colourFilter});
    for (int32_t i = 0; i < 3; ++i) {
        const TCharRecord& record = chars_[static_cast<size_t>(i)];
        const int32_t wanted = d.targetChar[i];
        // Requiring Shown means a slot that holds the right number but failed to show is planned
        // again. For example, character 5 tinted in mode 1 under a new tint mode 2 has all its
        // files requested again with tint 2.
        const bool same = record.number == wanted && record.Shown() && record.tintMode == choice.tintMode &&
                          record.colourFilter == choice.colourFilter;
        if (same)
            continue;
        for (const std::string& name : CharacterFiles(wanted, eyeAnime_, featureAnime_))
            keys.push_back({TStageSource::kCharacters, name, choice.tintMode, choice.colourFilter});
    }
}

// An empty key list counts as ready.
bool TStageUnit::KeysReady()
{
    for (const TStagePictureKey& key : pendingKeys_)
        if (!loader_.Ready(key))
            return false;
    return true;
}

// Requests the pictures the script has asked for but not yet shown, so that they are already
// decoded when ApplyStage runs. Nothing is requested without a loader thread, or when the request
// equals the last one.
void TStageUnit::PrefetchFromState()
{
    if (!loader_.Threaded())
        return;
    // The script's requests: the background and characters it set for its next change.
    const TGameState& state = host_.GameState();
    TStageDescription d = StageDescriptionFromState(state);
    // The requested background replaces the shown one; the character slots come from the state's
    // slots as they are.
    d.targetBG = state.bg;
    const std::array<int32_t, 3> chars{d.targetChar[0], d.targetChar[1], d.targetChar[2]};
    // Packs the weather into one comparable number: weather 2, extra 1 and rain level 3 give 213.
    // The rain level is at most 4, so it cannot spill into the tens digit.
    const int32_t weather = d.weather * 100 + d.weatherExtra * 10 + d.rainLevel;
    if (d.targetBG == prefetchedBG_ && chars == prefetchedChars_ && weather == prefetchedWeather_)
        return;
    prefetchedBG_ = d.targetBG;
    prefetchedChars_ = chars;
    prefetchedWeather_ = weather;
    std::vector<TStagePictureKey> keys;
    TBackgroundChoice choice;
    PlanScene(d, keys, choice);
    for (const TStagePictureKey& key : keys)
        loader_.Request(key);
}

void TStageUnit::ApplyBackground(TBackgroundChoice choice)
{
    // This is compared against the running weather before anything changes, so an unchanged mode
    // and rain level leave the weather animation undisturbed.
    const bool weatherChanged = choice.weatherMode != weather_.Mode() || target_.rainLevel != weather_.RainLevel();
    if (!bg_.SameLook(choice)) {
        TBgRecord record;
        // Takes the picture under the same key that PlanScene requested.
        record.picture = loader_.Take({TStageSource::kBackgrounds, choice.file, choice.tintMode, choice.colourFilter});
        if (record.picture.Loaded())
            // A picture shorter than its frames shows the frames it has.
            choice.frames = std::clamp(record.picture.image->Height() / kH, 1, std::max(choice.frames, 1));
        else
            choice.file.clear();
        record.choice = choice;
        bg_ = std::move(record);
    } else {
        // Only the shift changes when the look is the same, so the picture and its animation state
        // carry on.
        bg_.choice.shiftX = choice.shiftX;
        bg_.choice.shiftY = choice.shiftY;
    }
    // These values must be set before ReplaceCharacters, because LoadSlot reads them to tint the
    // characters.
    tintMode_ = choice.tintMode;
    colourFilter_ = choice.colourFilter;
    if (weatherChanged) {
        // Both layer panels are hidden first, then each is shown only if the new weather draws on
        // that layer.
        weather_.Start(choice.weatherMode, target_.rainLevel, Random());
        weatherBack_->Hide();
        weatherFront_->Hide();
        if (weather_.BackShown())
            weatherBack_->Show();
        if (weather_.FrontShown())
            weatherFront_->Show();
    }
    bgPanel_->InvalidateAll();
}

// Takes a character's decoded pictures from the loader with the current tint and filter. It stamps
// both on the record, so that PlanScene and ReplaceCharacters can later tell when a recolour is
// needed.
TCharRecord TStageUnit::LoadSlot(int32_t number, int32_t slot)
{
    const int32_t tint = tintMode_, filter = colourFilter_;
    TStageLoader& loader = loader_;
    TCharRecord record = LoadCharacter(
        [&loader, tint, filter](const std::string& name) {
            return loader.Take({TStageSource::kCharacters, name, tint, filter});
        },
        number, slot, eyeAnime_, featureAnime_);
    record.tintMode = tint;
    record.colourFilter = filter;
    return record;
}

// Reloads a slot when its number changes, when a present character's colours differ, or when a
// wanted character is not shown. Every slot then stands at home with alpha 128, the value a
// non-moving character gets, and any outgoing record is dropped.
void TStageUnit::ReplaceCharacters()
{
    for (int32_t i = 0; i < 3; ++i) {
        TCharRecord& record = chars_[static_cast<size_t>(i)];
        const int32_t wanted = target_.targetChar[i];
        const bool recolour = record.number >= 0 &&
                              (record.tintMode != tintMode_ || record.colourFilter != colourFilter_);
        if (record.number != wanted || recolour || (wanted >= 0 && !record.Shown()))
            record = LoadSlot(wanted, i);
        record.centreX = HomeX(i);
        record.alpha = 128;
        record.moveMode = 0;
        out_[static_cast<size_t>(i)] = TCharRecord();
    }
    PlaceAll();
}

void TStageUnit::PlaceCharacter(int32_t slot)
{
    TCharRecord& r = chars_[static_cast<size_t>(slot)];
    LuStdPanel* panel = charPanels_[static_cast<size_t>(slot)];
    if (!r.Shown()) {
        panel->Hide();
        return;
    }
    panel->SetPosition(r.Left(), r.Top());
    panel->SetSize(r.Width(), r.Height());
    panel->Show();
    panel->InvalidateAll();
}

void TStageUnit::PlaceOutgoing(int32_t slot)
{
    TCharRecord& r = out_[static_cast<size_t>(slot)];
    LuStdPanel* panel = outPanels_[static_cast<size_t>(slot)];
    // An outgoing character is also hidden once its fade reaches zero alpha.
    if (!r.Shown() || r.alpha <= 0) {
        panel->Hide();
        return;
    }
    panel->SetPosition(r.Left(), r.Top());
    panel->SetSize(r.Width(), r.Height());
    panel->Show();
    panel->InvalidateAll();
}

void TStageUnit::PlaceAll()
{
    for (int32_t i = 0; i < 3; ++i) {
        PlaceCharacter(i);
        PlaceOutgoing(i);
    }
}

// Paints the background panel's tree into dest at the origin, showing and activating the panel for
// the paint if needed. Visibility is restored afterwards, but activation is not. A destination
// smaller than 1280 x 720 is refused.
bool TStageUnit::ComposeScene(LuBaseImage& dest)
{
    if (!dest.IsCreated() || dest.Width() < kW || dest.Height() < kH)
        return false;
    const bool shown = bgPanel_->IsVisible();
    bgPanel_->Show();
    const bool active = bgPanel_->IsActive();
    if (!active)
        bgPanel_->ActivateTree();
    const bool ok = bgPanel_->Paint(dest, 0, 0, 0, 0, kW, kH);
    if (!shown)
        bgPanel_->Hide();
    return ok;
}

// Passing true shows the live panels. Passing false hides the background panel, and the StagePanel
// callback blits the composite in its place.
void TStageUnit::ShowLayers(bool on)
{
    compositeShown_ = !on;
    if (on)
        bgPanel_->Show();
    else
        bgPanel_->Hide();
    stagePanel_->InvalidateAll();
}

// Any running operation is first cut to its end. The scene described by target_ is then planned,
// and its pictures are requested. The answer is true while a wait or a transition is under way,
// and false when the change was instant.
bool TStageUnit::ApplyStage(int32_t effect)
{
    if (!started_)
        return false;
    if (state_ != kIdle)
        Update(0, true);
    pendingEffect_ = effect;
    PlanScene(target_, pendingKeys_, pendingChoice_);
    for (const TStagePictureKey& key : pendingKeys_)
        loader_.Request(key);
    if (!KeysReady()) {
        // The current scene stays (and animates) until the new pictures are decoded.
        loading_ = true;
        state_ = kTransition;
        return true;
    }
    return FinishApply();
}

// The order matters: the old scene is captured before the new one is applied, and the new one is
// captured only after the background and characters have been replaced. Effect 0, or pictures that
// cannot be made, give an instant change and the answer false.
bool TStageUnit::FinishApply()
{
    loading_ = false;
    state_ = kIdle;
    const TStageEffectPlan plan = StageEffectPlan(pendingEffect_);
    const bool animated = pendingEffect_ != 0 && transition_.CreatePictures();
    if (animated)
        ComposeScene(transition_.OldPicture());
    ApplyBackground(pendingChoice_);
    ReplaceCharacters();
    pendingKeys_.clear();
    if (os::DebugEnabled())
        os::DebugOut("stage: background " + std::to_string(bg_.choice.picture) + " (" +
                     (bg_.choice.file.empty() ? std::string("no file") : bg_.choice.file) + "), characters " +
                     std::to_string(chars_[0].number) + " " + std::to_string(chars_[1].number) + " " +
                     std::to_string(chars_[2].number) + ", effect " + std::to_string(pendingEffect_));
    if (!animated)
        return false;
    ComposeScene(transition_.NewPicture());
    // At rate 100, the progress equals the number of elapsed frames.
    return StartTransition(plan.type, plan.mask, plan.waterTables, plan.haloPictures, 100);
}

// Only the requested effect data is loaded; data that fails to load makes the transition show the
// new picture at once. The kEffect state is kept, so a flash stays an effect while it uses a
// cross-fade.
bool TStageUnit::StartTransition(int32_t type, const char* mask, bool water, bool halo, int32_t rate)
{
    transition_.FreeData();
    if (mask && imageFiles_)
        transition_.LoadMask(*imageFiles_, mask);
    if (water && imageFiles_)
        transition_.LoadWater(*imageFiles_);
    if (halo && imageFiles_)
        transition_.LoadHalo(*imageFiles_);
    if (!composite_.IsCreated() && (!composite_.SetSize(kW, kH) || !composite_.Create())) {
        EndTransition();
        return false;
    }
    if (!transition_.Start(type, rate)) {
        EndTransition();
        return false;
    }
    state_ = state_ == kEffect ? kEffect : kTransition;
    // The first draw always happens, so the composite holds the first step before the live layers
    // are hidden in the next line.
    transition_.Draw(composite_, 0, nullptr);
    ShowLayers(false);
    if (!transition_.Running()) {
        // Missing data: the new picture is shown at once.
        EndTransition();
        // Under kEffect this answers true, because the flash is still running; for a scene change
        // it answers false.
        return state_ != kIdle;
    }
    return true;
}

void TStageUnit::EndTransition()
{
    // The pictures stay for the next transition: making 1280 x 720 pictures anew costs a fresh
    // page of memory per 4 KiB, several milliseconds a frame cannot spare.
    transition_.FreeData();
    ShowLayers(true);
    // A flash in kEffect is left for StepEffect to finish.
    if (state_ == kTransition)
        state_ = kIdle;
}

// Moves the characters into target_'s slots, animating each slot that changes; a mode of 0 means
// the character stands still. The answer is false when nothing moves and everything was placed at
// once.
bool TStageUnit::MoveStage()
{
    if (!started_)
        return false;
    if (state_ != kIdle)
        Update(0, true);
    // Each chars_ entry is moved from here and then reassigned below.
    std::array<TCharRecord, 3> before;
    for (size_t i = 0; i < 3; ++i) {
        before[i] = std::move(chars_[i]);
        out_[i] = TCharRecord();
    }
    const int32_t flag = target_.slideFlag;
    // 0 each changed slot on its own, 1 and 2 slides, 3 all re-enter; any other value: all leave.
    const bool allLeave = flag < 0 || flag > 3;
    std::array<bool, 3> taken{};  // the old record of a slot went elsewhere
    std::array<bool, 3> placed{};
    bool moving = false;
    // Slides: a character that moves one slot keeps its picture.
    auto slide = [&](int32_t from, int32_t to, int32_t mode) {
        TCharRecord& old = before[static_cast<size_t>(from)];
        if (old.number < 0 || target_.targetChar[to] != old.number || taken[static_cast<size_t>(from)])
            return;
        chars_[static_cast<size_t>(to)] = std::move(old);
        chars_[static_cast<size_t>(to)].slot = to;
        chars_[static_cast<size_t>(to)].moveMode = mode;
        taken[static_cast<size_t>(from)] = true;
        placed[static_cast<size_t>(to)] = true;
        moving = true;
    };
    if (flag == 1) {
        slide(1, 0, 3);
        slide(2, 1, 3);
    } else if (flag == 2) {
        slide(1, 2, 2);
        slide(0, 1, 2);
    }
    for (int32_t i = 0; i < 3; ++i) {
        const auto s = static_cast<size_t>(i);
        if (placed[s])
            continue;
        TCharRecord& old = before[s];
        const int32_t wanted = allLeave ? -1 : target_.targetChar[i];
        const bool reenter = flag == 3 && wanted >= 0;
        // Trace with flag 0, slots {3, 4, -1} and target {3, 5, -1}. Slot 0 keeps character 3 with
        // mode 0. In slot 1, character 4 leaves with mode 1 and character 5 is loaded to enter
        // with mode 1. Slot 2 has -1 equal to -1, so it is kept.
        if (!taken[s] && old.number == wanted && (!reenter || old.Shown())) {
            chars_[s] = std::move(old);
            chars_[s].moveMode = reenter ? SlotMode(i) : 0;
            moving |= reenter;
            continue;
        }
        if (!taken[s] && old.Shown()) {
            out_[s] = std::move(old);
            out_[s].moveMode = SlotMode(i);
            moving = true;
        }
        chars_[s] = LoadSlot(wanted, i);
        chars_[s].moveMode = SlotMode(i);
        moving |= chars_[s].Shown();
    }
    // Nothing moves, so the characters snap home and the state stays idle.
    if (!moving) {
        for (int32_t i = 0; i < 3; ++i)
            chars_[static_cast<size_t>(i)].centreX = HomeX(i);
        PlaceAll();
        return false;
    }
    moveStep_ = 0;
    state_ = kMove;
    ApplyMovePoses();
    return true;
}

void TStageUnit::ApplyMovePoses()
{
    for (int32_t i = 0; i < 3; ++i) {
        const auto s = static_cast<size_t>(i);
        if (chars_[s].moveMode != 0) {
            const TCharPose pose = EnteringPose(i, chars_[s].moveMode, moveStep_);
            chars_[s].centreX = pose.centreX;
            chars_[s].alpha = pose.alpha;
        } else {
            chars_[s].centreX = HomeX(i);
            chars_[s].alpha = 128;
        }
        if (out_[s].Shown()) {
            const TCharPose pose = LeavingPose(i, out_[s].moveMode, moveStep_);
            out_[s].centreX = pose.centreX;
            out_[s].alpha = pose.alpha;
        }
    }
    PlaceAll();
}

void TStageUnit::StepMove(int32_t frames, bool cut)
{
    // A cut jumps straight to the last step; otherwise the frames accumulate, capped at
    // kMoveSteps.
    moveStep_ = cut ? kMoveSteps : std::min(kMoveSteps, moveStep_ + frames);
    ApplyMovePoses();
    if (moveStep_ < kMoveSteps)
        return;
    for (size_t i = 0; i < 3; ++i) {
        chars_[i].moveMode = 0;
        out_[i] = TCharRecord();
    }
    PlaceAll();
    state_ = kIdle;
}

// Kinds 0 to 3 shake the background panel; kind 4 is a white flash made of two cross-fades. The
// answer says whether the effect is running.
bool TStageUnit::StageEffect(int32_t kind)
{
    if (!started_ || kind < 0 || kind > 4)
        return false;
    if (state_ != kIdle)
        Update(0, true);
    effectKind_ = kind;
    effectUpdates_ = 0;
    state_ = kEffect;
    if (kind == 4) {
        flashPhase_ = 1;
        // In phase 1, the old picture is the scene and the new one is white. Type 1 cross-fades
        // with k = 8 and ends at 8 x p >= 128, which is 16 frames at rate 100.
        if (!transition_.CreatePictures() || !ComposeScene(transition_.OldPicture()) ||
            !transition_.NewPicture().FillRect(0, 0, kW - 1, kH - 1, 0xFFFFFF) ||
            !StartTransition(1, nullptr, false, false, 100)) {
            // On failure, the transition pictures are freed and the live layers return.
            transition_.Release();
            ShowLayers(true);
            state_ = kIdle;
            return false;
        }
        return true;
    }
    SetShake(0, 0);
    // A step of -1 differs from the first real step, so kind 2 picks an offset straight away.
    shakeStep_ = -1;
    StepEffect(0, false);
    return state_ != kIdle;
}

void TStageUnit::SetShake(int32_t dx, int32_t dy)
{
    if (dx == shakeX_ && dy == shakeY_)
        return;
    shakeX_ = dx;
    shakeY_ = dy;
    bgPanel_->SetPosition(dx, dy);
    stagePanel_->InvalidateAll();
}

void TStageUnit::StepEffect(int32_t frames, bool cut)
{
    // When the cut is not taken, phase 2 swaps the roles: the new picture gets the scene and the
    // old one becomes white. A cut skips phase 2 and ends on the stage.
    if (effectKind_ == 4) {
        if (cut)
            transition_.Cut();
        transition_.Advance(frames);
        if (transition_.Draw(composite_, 0, nullptr))
            stagePanel_->InvalidateAll();
        if (transition_.Running())
            return;
        if (flashPhase_ == 1 && !cut) {
            // Back from white to the stage.
            flashPhase_ = 2;
            LuImage& old = transition_.OldPicture();
            if (transition_.CreatePictures() && ComposeScene(transition_.NewPicture()) &&
                old.FillRect(0, 0, kW - 1, kH - 1, 0xFFFFFF) && StartTransition(1, nullptr, false, false, 100))
                return;
        }
        state_ = kIdle;
        EndTransition();
        effectKind_ = -1;
        return;
    }
    effectUpdates_ += frames;
    // The shake step advances every 2 frames. Kinds 0 to 2 end once s exceeds 8, at 18 frames;
    // kind 3 ends once s exceeds 5, at 12 frames. The sign is -32 on even steps and 32 on odd
    // ones.
    const int32_t s = effectUpdates_ / 2;
    const int32_t last = effectKind_ == 3 ? 5 : 8;
    if (cut || s > last) {
        SetShake(0, 0);
        state_ = kIdle;
        effectKind_ = -1;
        return;
    }
    const int32_t sign = (s & 1) != 0 ? 32 : -32;
    const int32_t previousStep = shakeStep_;
    shakeStep_ = s;
    switch (effectKind_) {
    case 0:
        SetShake(0, sign);
        break;
    case 1:
        SetShake(sign, 0);
        break;
    case 2:
        // The random offset is drawn only when the step changes, so it holds for both frames of a
        // step.
        if (s != previousStep)
            SetShake((Random().Below(3) - 1) * 32, (Random().Below(3) - 1) * 32);
        break;
    default:
        // Kind 3 moves up -8, -16, -24 and -32 for s from 0 to 3, then -64 at s = 4 and 64 at s =
        // 5.
        SetShake(0, s <= 3 ? -8 * (s + 1) : s == 4 ? -64 : 64);
        break;
    }
}

// Steps the animations one frame at a time. The weather runs even in simple display, while the
// background and characters stand still there. layersChanged_ tells StepTransition to capture the
// new picture again.
void TStageUnit::StepAnimations(int32_t frames)
{
    const bool weatherShown = weather_.BackShown() || weather_.FrontShown();
    for (int32_t n = 0; n < frames; ++n) {
        if (weatherShown && weather_.Step(Random())) {
            weatherBack_->InvalidateAll();
            weatherFront_->InvalidateAll();
            layersChanged_ = true;
        }
        if (SimpleDisplay())
            continue;
        if (bg_.Step()) {
            bgPanel_->InvalidateAll();
            layersChanged_ = true;
        }
        for (size_t i = 0; i < 3; ++i) {
            if (chars_[i].Shown() && chars_[i].Step(Random())) {
                charPanels_[i]->InvalidateAll();
                layersChanged_ = true;
            }
        }
    }
}

void TStageUnit::StepTransition(int32_t frames, bool cut)
{
    if (cut)
        transition_.Cut();
    // The incoming scene keeps moving under a mixing transition (the stepped effects draw on
    // their own pictures, which must stay as they are).
    const int32_t type = transition_.Type();
    // Types 0 to 6, 13 and 14 read the new picture fresh on each draw; types 7 to 12 use the old
    // picture as scratch, so it must not be replaced mid-run.
    const bool mixing = (type >= 0 && type <= 6) || type == 13 || type == 14;
    if (layersChanged_ && mixing && !cut && !SimpleDisplay())
        ComposeScene(transition_.NewPicture());
    layersChanged_ = false;
    transition_.Advance(frames);
    if (transition_.Draw(composite_, 0, nullptr))
        stagePanel_->InvalidateAll();
    if (!transition_.Running())
        EndTransition();
}

// The per-frame entry point. Negative frame counts count as zero. Prefetching and animations run
// even while the unit waits for pictures. A cut drives any operation to its end; the answer is
// true while an operation is still running.
bool TStageUnit::Update(int32_t frames, bool cut)
{
    if (!started_)
        return false;
    frames = std::max(frames, 0);
    PrefetchFromState();
    StepAnimations(frames);
    if (loading_) {
        if (!cut && !KeysReady())
            return true;
        // Put the scene up now (a cut waits for what is still decoding) and show it from the
        // next frame on.
        if (!FinishApply() || !cut)
            return state_ != kIdle;
        frames = 0;
    }
    switch (state_) {
    case kTransition:
        StepTransition(frames, cut);
        break;
    case kMove:
        StepMove(frames, cut);
        break;
    case kEffect:
        StepEffect(frames, cut);
        break;
    default:
        break;
    }
    return state_ != kIdle;
}
