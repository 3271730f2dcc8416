// Menus: the configuration screen's music-game timing rows: the audio offset (arrows step it by
// 5 ms in -500..500, and a button opens the offset calibration over the screen) and keys judged
// at the moment they were pressed (on / off). Like every control of the screen, a change takes
// effect at once and reaches the settings file when the screen closes.
// Pictures: the on, off and arrow parts of "CfgParts.png"; the labels, the value and the
// calibration button are drawn with the game's Chinese face.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/ui/LuDisplayButton.h"
#include "engine/ui/LuEvent.h"

class LuBaseAlpha;
class LuBaseImage;
class LuImage;
class LuStdPanel;
class LuStdText;
class TOffsetCalibrationScreen;
class TUnitHost;

class TConfigMenuTiming {
public:
    static constexpr int32_t kOffsetStep = 5;
    static constexpr int32_t kOffsetLimit = 500;

    // The controls go on the screen's root panel.
    TConfigMenuTiming(TUnitHost& host, LuStdPanel& root);
    ~TConfigMenuTiming();
    TConfigMenuTiming(const TConfigMenuTiming&) = delete;
    TConfigMenuTiming& operator=(const TConfigMenuTiming&) = delete;

    // Shows the controls, the buttons cut from the sheet (kept by the caller), and puts the
    // calibration on top of the screen.
    void Place(LuBaseImage* sheet, LuBaseAlpha* sheetMask);
    // Forgets the sheet (the caller lets it go).
    void Release();
    // Shows the current settings.
    void Refresh();
    // One frame step of the screen: steps the calibration while it is up.
    void Frame(int32_t pulses);
    // The screen closes: an open calibration is cancelled.
    void Close();
    // The music group's defaults: timestamps off, no offset.
    void SetDefaults();

    LuStdButton* StampsOn() const { return stampsOn_.get(); }
    LuStdButton* StampsOff() const { return stampsOff_.get(); }
    LuStdButton* OffsetLeft() const { return offsetLeft_.get(); }
    LuStdButton* OffsetRight() const { return offsetRight_.get(); }
    LuStdButton* CalibrateButton() const { return calibrate_.get(); }
    LuStdText* OffsetText() const { return offsetText_.get(); }
    TOffsetCalibrationScreen& Calibration() { return *calibration_; }

private:
    void Listen();
    void StepOffset(int32_t step);
    void StampsClick(LuMouseClickEvent* event, bool* handled);
    void OffsetClick(LuMouseClickEvent* event, bool* handled);
    void CalibrateClick(LuMouseClickEvent* event, bool* handled);

    TUnitHost& host_;
    LuStdPanel& root_;
    std::unique_ptr<LuStdText> offsetLabel_, stampsLabel_, offsetText_;
    std::unique_ptr<LuStdButton> stampsOn_, stampsOff_, offsetLeft_, offsetRight_, calibrate_;
    std::unique_ptr<LuImage> calibrateImage_;
    std::unique_ptr<TOffsetCalibrationScreen> calibration_;
};
