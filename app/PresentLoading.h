// The loading picture: the wait image's title and an animated strip fading in at the bottom
// right of a black picture.
#pragma once

#include "engine/image/LuImage.h"

#include <cstdint>

// Wait image layout: the title part, and 240 x 28 strips below it from row 44 down to row 296.
constexpr LuRect kWaitTitle{0, 0, 240, 44};
constexpr int32_t kWaitStripHeight = 28;
constexpr int32_t kWaitStripWidth = 240;
constexpr int32_t kWaitTitleX = 1024, kWaitTitleY = 632;
constexpr int32_t kWaitStripX = 1024, kWaitStripY = 676;

class TWaitAnimation {
public:
    static constexpr int32_t kFadeSteps = 32;
    static constexpr int32_t kLastFrame = 39;

    void Clear() { *this = TWaitAnimation(); }
    // One step of the loading animation: the fade grows, and every second step the frame
    // advances and the picture needs drawing.
    void Step();
    // Opacity 0-128 from the fade counter.
    int32_t Alpha() const;
    // The strip's source row for the current frame.
    int32_t StripRow() const;
    // For an incremental frame after a change: wraps the frame, clears the changed flag and
    // answers whether this frame shows a strip (frames 1..30 hold the picture).
    bool TakeChange();

    int32_t Fade() const { return fade_; }
    int32_t Frame() const { return frame_; }
    bool Changed() const { return changed_; }

private:
    int32_t fade_ = 0;
    int32_t frame_ = 0;
    int32_t step_ = 0;
    bool changed_ = false;
};

// Draws the loading picture into image (locked by the caller): cleared unless `keep`, then the
// title and the current strip at the animation's opacity. False when the wait image is missing.
bool DrawLoadingPicture(LuBaseImage& image, LuBaseImage& waitImage, const TWaitAnimation& animation, bool keep);
