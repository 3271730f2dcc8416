// The stage: the background, up to three characters with blinking eyes and a feature animation,
// weather, character moves, screen effects and the scene transitions. The adventure unit writes
// the description, calls ApplyStage, MoveStage or StageEffect, and waits until Update answers idle.
#pragma once

#include "adventure/StageLayers.h"
#include "adventure/StageLoader.h"
#include "adventure/StageRules.h"
#include "adventure/StageWeather.h"
#include "adventure/TScreenTransition.h"
#include "engine/base/LuCsvTable.h"
#include "engine/ui/TStdForm.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class LuFileSystem;
class LuRandom;
class TUnitHost;
struct TGameState;

// The stage description the script's state asks for: background and characters as the last fade
// or move left them, the slide, the weather (time of day and weather value) and the rain level.
TStageDescription StageDescriptionFromState(const TGameState& state);

class TStageUnit : public TStdForm {
public:
    // Stage states.
    static constexpr int32_t kIdle = 1;
    static constexpr int32_t kTransition = 2;
    static constexpr int32_t kMove = 3;
    static constexpr int32_t kEffect = 4;

    // Builds the form "StageUnit" and its panels.
    explicit TStageUnit(TUnitHost& host);
    ~TStageUnit() override;

    // Mounts the background source ("EvBG.pak", else the folder "EvBG_Pak") and the character
    // source ("EvCG_Cn.pak" + "EvCG.pak", else the folders), reads the three animation tables,
    // "Snow.bmp" and the rain drop picture the form may name for "WeatherBack" from the image
    // files. False when a source cannot be made; a missing picture costs only what it draws and
    // is named on stderr once.
    bool Start(LuFileSystem* imageFiles);
    // The same with the background and character sources given (already mounted).
    bool Start(LuFileSystem* imageFiles, std::unique_ptr<LuFileSystem> backgrounds,
               std::unique_ptr<LuFileSystem> characters);
    void Stop();
    bool Started() const { return started_; }
    // Decodes pictures on a loader thread with file systems of its own, so that a scene change
    // never stalls the frames: ApplyStage then answers busy until the new pictures are decoded,
    // and each Update decodes ahead what the game state's pending background and characters
    // will need. Start(imageFiles) starts it on the game's sources.
    bool StartLoaderThread(TStageLoader::FilesMaker backgrounds, TStageLoader::FilesMaker characters);
    TStageLoader& Loader() { return loader_; }
    // A scene change waits for its pictures.
    bool Loading() const { return loading_; }

    // The panel the adventure puts at the bottom of its screen.
    LuDisplayPanel* StagePanel() const { return stagePanel_; }
    // Left, right and middle presses on the stage arrive as 1, 2 and 3.
    void SetEventCallback(std::function<bool(int32_t)> callback) { onEvent_ = std::move(callback); }

    // What the next operation shows.
    TStageDescription& Description() { return target_; }
    void SetDescription(const TStageDescription& d) { target_ = d; }

    // Resolves background and characters from the description and starts the transition of the
    // effect (0 none). Answers busy (a transition runs, or the pictures are still decoding).
    bool ApplyStage(int32_t effect);
    // Moves the characters of the description in and out by the slide flag; answers busy.
    bool MoveStage();
    // Screen effects: 0 shake vertically, 1 horizontally, 2 both at random, 3 a jump, 4 a white
    // flash; answers busy.
    bool StageEffect(int32_t kind);
    // Animations, transitions, moves and effects for the frames passed; a cut ends a transition,
    // move or effect at once. Answers busy (state not idle).
    bool Update(int32_t frames, bool cut);
    int32_t State() const { return state_; }
    bool Idle() const { return state_ == kIdle; }

    // What is shown (for the adventure and tests).
    int32_t ShownBG() const { return bg_.choice.picture; }
    const TBgRecord& Background() const { return bg_; }
    int32_t ShownChar(int32_t slot) const { return chars_[static_cast<size_t>(slot)].number; }
    const TCharRecord& Character(int32_t slot) const { return chars_[static_cast<size_t>(slot)]; }
    const TCharRecord& Outgoing(int32_t slot) const { return out_[static_cast<size_t>(slot)]; }
    const TStageWeather& Weather() const { return weather_; }
    const TScreenTransition& Transition() const { return transition_; }
    int32_t ShakeX() const { return shakeX_; }
    int32_t ShakeY() const { return shakeY_; }
    // Draws the scene as it stands into a 1280 x 720 picture.
    bool ComposeScene(LuBaseImage& dest);

    // Random numbers for blinking and weather (the application's shared generator by default).
    void SetRandom(LuRandom* random) { random_ = random; }
    // Missing pictures are named once per program run; this forgets which were (tests).
    static void ForgetReportedPictures();

private:
    struct Panels;
    void MakePanels();
    void SetDrawCallback(const char* name, std::function<void(const LuStdDrawParam&)> draw);
    void OnMouseDown(LuMouseDownEvent* event, bool* flag);
    bool SimpleDisplay() const;
    LuRandom& Random();

    // A scene change: what it needs, whether that is decoded, and putting it up.
    void PlanScene(const TStageDescription& d, std::vector<TStagePictureKey>& keys, TBackgroundChoice& choice);
    bool KeysReady();
    bool FinishApply();
    void PrefetchFromState();
    void ApplyBackground(TBackgroundChoice choice);
    void ReplaceCharacters();
    TCharRecord LoadSlot(int32_t number, int32_t slot);
    void PlaceCharacter(int32_t slot);
    void PlaceOutgoing(int32_t slot);
    void PlaceAll();
    bool StartTransition(int32_t type, const char* mask, bool water, bool halo, int32_t rate);
    void EndTransition();
    void StepAnimations(int32_t frames);
    void StepTransition(int32_t frames, bool cut);
    void StepMove(int32_t frames, bool cut);
    void StepEffect(int32_t frames, bool cut);
    void ApplyMovePoses();
    void SetShake(int32_t dx, int32_t dy);
    void ShowLayers(bool on);

    TUnitHost& host_;
    LuFileSystem* imageFiles_ = nullptr;
    std::unique_ptr<LuFileSystem> bgFiles_;
    std::unique_ptr<LuFileSystem> charFiles_;
    bool started_ = false;

    // Panels made from the form (owned) and the ones the unit draws through.
    std::vector<std::unique_ptr<LuStdPanel>> owned_;
    LuStdPanel* stagePanel_ = nullptr;
    LuStdPanel* bgPanel_ = nullptr;
    std::array<LuStdPanel*, 3> charPanels_{};
    std::array<LuStdPanel*, 3> outPanels_{};
    LuStdPanel* weatherBack_ = nullptr;
    LuStdPanel* weatherFront_ = nullptr;
    std::function<bool(int32_t)> onEvent_;

    LuCsvTable bgAnime_, eyeAnime_, featureAnime_;
    LuImage snow_;
    LuImage drop_;  // the back rain layer's drop streak, when the form names one
    TStageDescription target_;
    TBgRecord bg_;
    std::array<TCharRecord, 3> chars_;
    std::array<TCharRecord, 3> out_;
    int32_t tintMode_ = 0;       // the colouring of the shown scene
    int32_t colourFilter_ = 0;
    TStageLoader loader_;
    bool loading_ = false;
    int32_t pendingEffect_ = 0;
    TBackgroundChoice pendingChoice_;
    std::vector<TStagePictureKey> pendingKeys_;
    int32_t prefetchedBG_ = -1;
    std::array<int32_t, 3> prefetchedChars_{-2, -2, -2};
    int32_t prefetchedWeather_ = -1;
    TStageWeather weather_;
    LuRandom* random_ = nullptr;

    int32_t state_ = kIdle;
    TScreenTransition transition_;
    LuImage composite_;        // what a transition or the flash shows
    bool compositeShown_ = false;
    bool layersChanged_ = false;  // an animation moved since the transition last drew
    int32_t moveStep_ = 0;
    int32_t effectKind_ = -1;
    int32_t effectUpdates_ = 0;
    int32_t flashPhase_ = 0;
    int32_t shakeX_ = 0, shakeY_ = 0;
    int32_t shakeStep_ = -1;
};
