// Music game: the screen that measures the audio offset. It plays a click track through the
// music game's own sound path (silent without a sound device: the beat row still shows every
// click), the player taps Space, Return or any lane key on every click, and it proposes the offset
// from the median of the taps. OK stores the proposal in the settings record; Cancel and Escape
// leave the setting alone. A panel put over another screen (the configuration), stepped by that
// screen's frame step; its time is the host's game time and its keys the host's input unit.
#pragma once

#include "music/TMusicHostIO.h"
#include "music/TOffsetCalibration.h"

#include "engine/ui/LuEvent.h"
#include "engine/ui/LuDisplayButton.h"
#include "engine/ui/LuStdPanel.h"

#include <cstdint>
#include <functional>
#include <memory>

class LuImage;
class TUnitHost;
struct LuStdDrawParam;

class TOffsetCalibrationScreen {
public:
    static constexpr int32_t kFirstClickMs = 1500;
    static constexpr int32_t kIntervalMs = 750;
    static constexpr int32_t kClicks = 12;
    static constexpr int32_t kLeastTaps = 3;  // fewer give no proposal

    enum class State { kClosed, kListening, kDone };
    // Called when the screen closes: true when OK stored the proposal.
    using ClosedCallback = std::function<void(bool stored)>;

    explicit TOffsetCalibrationScreen(TUnitHost& host);
    ~TOffsetCalibrationScreen();
    TOffsetCalibrationScreen(const TOffsetCalibrationScreen&) = delete;
    TOffsetCalibrationScreen& operator=(const TOffsetCalibrationScreen&) = delete;

    // Puts the screen (hidden) on the parent, over the parent's other children.
    void Attach(LuDisplayPanel& parent);
    void SetClosedCallback(ClosedCallback callback) { closed_ = std::move(callback); }

    // Shows the screen and starts the click track at this step.
    void Open();
    // One frame step: the keys since the last step, then the clicks heard so far.
    void Frame(int32_t pulses);
    // Stores the proposal and closes (nothing before kLeastTaps taps).
    void Ok();
    // Closes; the setting stays as it was.
    void Cancel();
    // Forgets the taps and starts the click track again.
    void Again();

    State CurrentState() const { return state_; }
    bool IsOpen() const { return state_ != State::kClosed; }
    const TOffsetCalibration& Calibration() const { return calibration_; }
    // Clicks whose moment has come.
    int32_t ClicksHeard() const;
    // The whole screen (a dimmed layer over the parent) and its buttons, for tests.
    LuStdPanel* ScreenPanel() { return backdrop_.get(); }
    LuStdButton* OkButton() { return ok_.get(); }
    LuStdButton* AgainButton() { return again_.get(); }
    LuStdButton* CancelButton() { return cancel_.get(); }

private:
    struct View {
        State state = State::kClosed;
        int32_t heard = -1;
        bool flash = false;
        int32_t taps = -1;
        bool operator==(const View&) const = default;
    };

    int64_t ElapsedMs();
    void ReadKeys();
    void Key(int32_t code, int64_t atMs);
    void Tap(int64_t atMs);
    void Close(bool stored);
    void Restart();
    void ShowView();
    void RenderStill();
    void Render(const View& view);
    void RenderBeats(const View& view);
    void RenderTaps();
    void RenderResult(const View& view);
    bool BackdropDraw(const LuStdDrawParam* param);
    void OkClick(LuMouseClickEvent* event, bool* handled);
    void AgainClick(LuMouseClickEvent* event, bool* handled);
    void CancelClick(LuMouseClickEvent* event, bool* handled);

    TUnitHost& host_;
    THostMusicClock clock_;
    THostMusicSound sound_;
    int32_t click_ = -1;
    State state_ = State::kClosed;
    uint64_t startMs_ = 0;
    TOffsetCalibration calibration_;
    bool escapeHeld_ = false;
    View shown_;
    ClosedCallback closed_;

    std::unique_ptr<LuStdPanel> backdrop_;
    std::unique_ptr<LuStdPanel> box_;
    std::unique_ptr<LuImage> boxImage_;
    std::unique_ptr<LuImage> still_;  // the parts of the box that never change
    std::unique_ptr<LuStdButton> ok_, again_, cancel_;
    std::unique_ptr<LuImage> okImage_, againImage_, cancelImage_;
};
