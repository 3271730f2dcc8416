// The confirmation dialog: a modal yes/no box (or a one-button notice) over a darkened screen.
// Whoever opens it forwards its frame and key steps to it while it is up (State() != 1) and gets
// the answer through the callback once it has closed.
#pragma once

#include "adventure/TAvgKeys.h"
#include "game/host/TGameUnit.h"

#include <cstdint>
#include <functional>
#include <memory>

class LuStdPanel;

class TDlgUnit : public TGameUnit {
public:
    // Messages (the picture shown in the box).
    static constexpr int32_t kExit = 0;
    static constexpr int32_t kOverwrite = 1;
    static constexpr int32_t kTitle = 2;
    static constexpr int32_t kReset = 3;
    static constexpr int32_t kAskJump = 4;
    static constexpr int32_t kCantJump = 5;
    static constexpr int32_t kLoad = 6;
    static constexpr int32_t kSaveFailed = 7;
    static constexpr int32_t kLoadFailed = 8;
    // Layouts: 0 one button ("yes" centred), any other two buttons with "no" highlighted first.
    static constexpr int32_t kOneButton = 0;
    static constexpr int32_t kTwoButtons = 2;
    // States.
    static constexpr int32_t kIdle = 1;
    static constexpr int32_t kOpening = 2;
    static constexpr int32_t kClosing = 3;
    static constexpr int32_t kWaiting = 4;
    static constexpr int32_t kSteps = 4;

    using AnswerCallback = std::function<void(bool yes)>;
    // Plays system sound `index`; the game's audio unless a test records them instead.
    using SoundPlayer = std::function<void(int32_t index)>;

    explicit TDlgUnit(TUnitHost& host);
    ~TDlgUnit() override;

    // Loads the frame and button pictures (missing ones stay blank) and hides the box.
    bool Initialize() override;
    void Finish() override;
    // "DlgWin": the whole-screen layer; the opener puts it on top of its own screen.
    LuDisplayPanel* UnitPanel() override;
    void Frame(int32_t pulses) override;
    void Keys(int32_t pulses, TDInputUnit* input) override;
    const char* TraceName() const override { return "dialog"; }

    // Closes a dialog still up (without an answer), loads the message picture, lays the buttons out.
    void Prepare(int32_t layout, int32_t message);
    void SetAnswerCallback(AnswerCallback callback) { answerCallback_ = std::move(callback); }
    void SetSoundPlayer(SoundPlayer player) { soundPlayer_ = std::move(player); }
    // Shows the box and starts opening.
    void Open();
    // Prepare, set the callback and open in one go; false (nothing opened) while a dialog is up.
    bool Ask(int32_t layout, int32_t message, AnswerCallback callback);
    // The keys of one frame (what Keys reads from the input unit).
    void KeysProc(const TAvgKeys& keys);

    bool Answer() const { return answer_; }
    int32_t State() const { return state_; }
    bool IsIdle() const { return state_ == kIdle; }
    int32_t Highlight() const { return highlight_; }
    int32_t Layout() const { return layout_; }
    int32_t Message() const { return message_; }
    // The darkening level the background draws with now (128 = unchanged).
    int32_t Brightness() const;

private:
    void MakePanels();
    void SetHighlight(int32_t button);
    void DrawButtons();
    void Choose(bool yes, int32_t sound);
    // The system sound of an answer by OK or a button click (-1 none).
    int32_t AnswerSound() const;
    void StartClosing();
    void Closed();
    void PlaySound(int32_t index);
    bool DrawBackground(const struct LuStdDrawParam* param);
    void YesEnter(LuEvent* event, bool* flag);
    void NoEnter(LuEvent* event, bool* flag);
    void YesClick(LuEvent* event, bool* flag);
    void NoClick(LuEvent* event, bool* flag);
    void WinMouseDown(class LuMouseDownEvent* event, bool* flag);

    std::unique_ptr<LuStdPanel> win_;
    std::unique_ptr<LuStdPanel> frame_;
    std::unique_ptr<LuStdPanel> mes_;
    std::unique_ptr<LuStdProgram> yes_;
    std::unique_ptr<LuStdProgram> no_;
    int32_t layout_ = kTwoButtons;
    int32_t message_ = 0;
    int32_t state_ = kIdle;
    int32_t counter_ = 0;
    int32_t highlight_ = -1;
    bool answer_ = false;
    bool started_ = false;
    AnswerCallback answerCallback_;
    SoundPlayer soundPlayer_;
};
