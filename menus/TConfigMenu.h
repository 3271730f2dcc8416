// Menus: the configuration screen. System (four volumes, full screen or window), adventure (text
// speed, message box transparency with a live sample, auto-play wait, simple effects, place names)
// and music game (two volumes, auto play, difficulty, lyrics, animation, and the timing rows of
// TConfigMenuTiming with the audio offset calibration), each group with a button restoring its
// defaults, and Close. Every change takes effect at once; the settings file is written when the
// menu closes. Its one report is 6 (closed).
// Pictures besides the form's: the sprite sheet "CfgParts.png" (with alpha) every control is cut from.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/LuEvent.h"
#include "game/host/FocusNav.h"
#include "game/host/TGameUnit.h"

class LuAlpha;
class LuFileSystem;
class LuImage;
struct LuStdDrawParam;
class TConfigMenuTiming;

class TConfigMenu : public TGameUnit, public TOverlayScreen {
public:
    static constexpr int32_t kClosed = 6;
    static constexpr int32_t kKnobTravel = 163;

    // The values behind the sliders and arrows.
    enum Value : int32_t { kBgm, kVoice, kSe, kRear, kTextSpeed, kMesBox, kAutoWait, kMainPlay, kKeyboard, kValueCount };
    // The groups of choice buttons.
    enum Group : int32_t { kEffect, kPlace, kAutoAdv, kAutoFree, kRank, kWord, kAnime, kGroupCount };

    explicit TConfigMenu(TUnitHost& host);
    ~TConfigMenu() override;

    // Start: cuts every control out of "CfgParts.png" (false when it cannot be loaded) and
    // places it; the screen is put on the root panel hidden.
    bool Initialize() override;
    void Finish() override;
    LuDisplayPanel* UnitPanel() override;
    const char* TraceName() const override { return "config"; }
    // Keeps the window-mode buttons in step with a mode changed elsewhere (also on every tick of
    // the screen). Reads the keys of the host's input while the calibration is not up: the focus
    // moves over the buttons and sliders, Left and Right move a focused slider one step, confirm
    // presses a button, cancel closes as the close button does.
    void Frame(int32_t pulses) override;

    // TOverlayScreen: Open refreshes and shows (the mode is ignored); Close hides.
    LuDisplayPanel* ScreenPanel() override { return UnitPanel(); }
    void Open(int32_t mode) override;
    void Close() override;
    void SetResultCallback(ResultCallback callback) override { callback_ = std::move(callback); }

    // Sets every slider, number and choice from the current settings.
    void Refresh();

    // The value as the slider shows it (the text speed as 100 - "UserTextSpeed").
    int32_t SliderValue(Value value) const;
    // The value's controls by name, for the owner's tests.
    LuStdPanel* Slider(Value value) const;
    LuStdButton* LeftArrow(Value value) const;
    LuStdButton* RightArrow(Value value) const;
    LuStdNum* Number(Value value) const;
    LuStdButton* Choice(const std::string& name) const;
    LuStdPanel* Sample() const { return sample_.get(); }
    // The music game's timing rows (offset, calibration, key timestamps).
    TConfigMenuTiming& Timing() { return *timing_; }
    // Where the slider's knob is drawn, in the slider.
    int32_t KnobX(Value value) const;

private:
    struct SliderControls;
    struct ChoiceControl;

    bool CutFromSheet(LuStdPanel& panel, int32_t part);
    void Place();
    void Listen();
    void FocusTargets();
    void FocusKeys(TDInputUnit* input);

    // Values.
    int32_t Raw(Value value) const;
    void SetRaw(Value value, int32_t v);
    void StepValue(Value value, bool up);
    void SetFromSlider(Value value, int32_t x);
    int32_t ChoiceValue(Group group) const;
    void SetChoice(Group group, int32_t v);
    void ShowValue(Value value);
    void ShowChoices();
    void ShowWindowMode();
    void SetDefaults(int32_t group);

    void ArrowClick(LuMouseClickEvent* event, bool* handled);
    void SliderMouseDown(LuMouseDownEvent* event, bool* handled);
    void SliderMouseMove(LuMouseMoveEvent* event, bool* handled);
    void ChoiceClick(LuMouseClickEvent* event, bool* handled);
    void DispFullClick(LuMouseClickEvent* event, bool* handled);
    void DispWindowClick(LuMouseClickEvent* event, bool* handled);
    void DefaultsClick(LuMouseClickEvent* event, bool* handled);
    void BtnExitClick(LuMouseClickEvent* event, bool* handled);
    void ConfigPanelAnime(LuEvent* event, bool* handled);
    bool SliderDraw(const LuStdDrawParam* param);
    bool MesBoxSampleDraw(const LuStdDrawParam* param);

    std::unique_ptr<LuStdPanel> root_;
    std::unique_ptr<LuStdPanel> sample_;
    std::vector<std::unique_ptr<LuStdPanel>> panels_;        // every other element, in form order
    std::array<LuStdPanel*, kValueCount> sliders_{};
    std::array<LuStdButton*, kValueCount> lefts_{};
    std::array<LuStdButton*, kValueCount> rights_{};
    std::array<LuStdNum*, kValueCount> numbers_{};
    std::vector<std::pair<LuStdButton*, std::pair<Group, int32_t>>> choices_;
    std::array<LuStdButton*, 3> defaults_{};
    LuStdButton* dispFull_ = nullptr;
    LuStdButton* dispWindow_ = nullptr;
    LuStdButton* exit_ = nullptr;
    std::unique_ptr<LuImage> sheet_;
    std::unique_ptr<LuAlpha> sheetMask_;
    LuFileSystem* resFiles_ = nullptr;
    ResultCallback callback_;
    bool started_ = false;
    TFocusNav focus_{host_};
    std::unique_ptr<TConfigMenuTiming> timing_;  // last: its controls leave the root panel first
};
