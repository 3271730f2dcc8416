// The story screen: the swirl-shaped mask wipe between the story and the configuration or save
// screen put on top of it, and back. While it runs a panel covering the whole screen shows the
// mix of the two pictures (and keeps the pointer away from the screen underneath).
#pragma once

#include <cstdint>
#include <memory>

#include "adventure/TScreenTransition.h"
#include "engine/image/LuImage.h"
#include "engine/ui/LuStdPanel.h"

class TUnitHost;

class TAvgScreenWipe {
public:
    static constexpr int32_t kType = 14;
    static constexpr int32_t kRate = 200;
    static constexpr const char* kMaskName = "FadeMask07_Swirl.bmp";

    explicit TAvgScreenWipe(TUnitHost& host);
    ~TAvgScreenWipe();
    TAvgScreenWipe(const TAvgScreenWipe&) = delete;
    TAvgScreenWipe& operator=(const TAvgScreenWipe&) = delete;

    // Keeps the screen as it stands: the picture the wipe starts from. Call before the screen
    // changes. False when there is no picture or no mask; Begin then does nothing.
    bool TakeOldPicture();
    // After the change: starts the wipe from the kept picture to what the panels show now and puts
    // the covering panel on top. False (nothing runs, the change shows at once) when it cannot.
    bool Begin();
    bool Running() const { return running_; }
    // Frames passed. False once the wipe has shown the new screen and taken its panel down.
    bool Step(int32_t frames);
    // Takes the panel down at once and frees the pictures.
    void Stop();

    LuStdPanel& Cover() { return cover_; }

private:
    TUnitHost& host_;
    TScreenTransition transition_;
    LuImage canvas_;
    LuStdPanel cover_;
    bool oldTaken_ = false;
    bool running_ = false;
};
