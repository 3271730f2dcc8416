// The ending: the free scene with the steerable character, the credits rolling up over it, the
// closing logo and its fade to black, to the ending's song.
#pragma once

#include "adventure/EndingPictures.h"
#include "adventure/EndingScene.h"
#include "game/host/TGameUnit.h"

#include <array>
#include <cstdint>
#include <memory>

class LuMouseDownEvent;
class LuRandom;
class LuStdPanel;
struct LuStdDrawParam;

// The game flow runs the ending as a list of phases:
//
//     TEndingUnit unit(host, endingNo);
//     if (!unit.Initialize()) -> end the game
//     show unit.UnitPanel(), install Keys/Frame, unit.BeginEnding();
//     while (unit.Phase() >= 0 && !terminating) {
//         run frame steps while !unit.EndRequested() && unit.PhaseState() != kPhaseDone;
//         unit.AdvancePhase();
//     }
//     stop the music, hide the panel, unit.Finish()
//
// Because the end request stays set, a request made at any time steps through the remaining
// phases without running frames. Besides, whenever the frame steps have to stop (a phase done,
// an end request), the unit calls EndUnit with the game thread's current next action, so a
// flow that runs frame steps until EndUnit stops at the same points without losing its action.
//
// Time is the pulses handed to Frame, never the wall clock: two or more frames elapsing between
// steps advance the animations by that many frames (the steered move only once). Frame advances
// the state; the picture is composed only when the panel is painted (or Picture() is read), so
// frames nobody looks at cost no drawing.
class TEndingUnit : public TGameUnit {
public:
    static constexpr int32_t kEndingCount = 4;
    static constexpr int32_t kPhaseWaiting = 0;
    static constexpr int32_t kPhaseRunning = 1;
    static constexpr int32_t kPhaseDone = 2;
    static constexpr int32_t kPhaseCount = 4;
    // Space or Enter end the ending only after this many frames (a click at any time).
    static constexpr int32_t kKeyGuardFrames = 60;

    // The song and the frames of scene plus credits of each ending.
    struct EndingInfo {
        int32_t bgmTrack;
        int32_t length;
    };
    static const EndingInfo kEndings[kEndingCount];

    TEndingUnit(TUnitHost& host, int32_t endingNo);
    ~TEndingUnit() override;

    // Loads the pictures and makes the panel (a hidden child of the root panel). False for an
    // ending number outside 0..3, a picture that cannot be made, or a missing sheet, shot or
    // night picture.
    bool Initialize() override;
    void Finish() override;
    LuDisplayPanel* UnitPanel() override;
    const char* TraceName() const override { return "ending"; }

    // Reads Space/Enter (end request after 60 frames), the direction, Z (small shot) and X (big
    // shot).
    void Keys(int32_t pulses, TDInputUnit* input) override;
    // The phase driver: counts the frames, starts a waiting phase once its delay has passed and
    // draws the running phase.
    void Frame(int32_t pulses) override;

    // The game flow's operations.
    // Resets the scene, starts phase 0 and the ending's song.
    void BeginEnding();
    int32_t Phase() const { return phase_; }
    int32_t PhaseState() const { return phaseState_; }
    bool EndRequested() const { return endRequested_; }
    // Moves to the next phase and runs its entry operation; past the last phase, Phase() is -1.
    void AdvancePhase();
    // The player asks to leave (a mouse click on the panel does this too).
    void RequestEnd();

    int32_t EndingNo() const { return endingNo_; }
    int32_t Length() const { return length_; }
    int32_t PhaseElapsed() const { return phaseElapsed_; }
    int32_t FrameCount() const { return frameCount_; }
    const ending::Scene& Scene() const { return scene_; }
    // The picture the panel shows (1280 x 720), composed from the last frame that drew.
    LuImage& Picture();
    // Tests replace the random numbers the sparkles are drawn from.
    void SetRandom(LuRandom& random) { random_ = &random; }

private:
    using Operation = void (TEndingUnit::*)();
    struct PhaseEntry {
        int32_t delay;        // frames the phase waits before it runs
        Operation entry;      // null: the list ends at this phase
        Operation step;       // each frame the phase runs: the scene's time, the end test
        Operation compose;    // drawing that frame's picture, done when the picture is wanted
    };

    void ResetScene();
    void NoEntry() {}
    void StepFreeScene();
    void StepCredits();
    void StepLogo();
    void ComposeFreeScene();
    void ComposeCredits();
    void ComposeLogo();
    void ComposePending();
    void StopFrames();
    bool PanelDraw(const LuStdDrawParam* param);
    void PanelMouseDown(LuMouseDownEvent* event, bool* handled);

    int32_t endingNo_;
    int32_t length_ = 0;
    std::array<PhaseEntry, kPhaseCount> phases_;
    std::unique_ptr<LuStdPanel> panel_;
    ending::Pictures pictures_;
    LuImage canvas_;
    ending::Scene scene_;
    LuRandom* random_;
    bool started_ = false;
    bool endRequested_ = false;
    int32_t phase_ = 0;
    int32_t phaseState_ = kPhaseWaiting;
    int32_t frameCount_ = 0;  // frames since BeginEnding
    int32_t lastFrame_ = 0;
    int32_t phaseElapsed_ = 0;
    int32_t frameDelta_ = 0;
    // What the last frame that drew asks to be shown, composed when the panel is painted.
    Operation pending_ = nullptr;
    int32_t pendingElapsed_ = 0;
};
