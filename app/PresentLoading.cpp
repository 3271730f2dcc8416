// The loading picture and its animation counters.
#include "app/PresentLoading.h"

void TWaitAnimation::Step()
{
    // step_ counts calls up to 2: the second call advances the frame and resets step_ to 0. fade_
    // grows by one per call, from 1 up to kFadeSteps, and then stays there.
    ++step_;
    if (fade_ == 0)
        fade_ = 1;
    else if (fade_ < kFadeSteps)
        ++fade_;
    if (step_ > 1) {
        ++frame_;
        step_ = 0;
        changed_ = true;
    }
}

int32_t TWaitAnimation::Alpha() const
{
    if (fade_ < 1)
        return 0;
    // For example, fade 5 gives 20 and fade 31 gives 124; only fade 32 reaches 128.
    return fade_ > kFadeSteps - 1 ? 128 : fade_ * 4;
}

int32_t TWaitAnimation::StripRow() const
{
    // Frames 0 to 29 all use row 44. Frame 30 also gives 30*28-796 = 44, and frame 39 gives 296,
    // the last strip.
    return frame_ <= 29 ? 44 : frame_ * kWaitStripHeight - 796;
}

bool TWaitAnimation::TakeChange()
{
    changed_ = false;
    // Frames past kLastFrame wrap to 0, so one cycle runs over frames 0 to 39.
    if (frame_ > kLastFrame)
        frame_ = 0;
    return frame_ == 0 || frame_ > 30;
}

bool DrawLoadingPicture(LuBaseImage& image, LuBaseImage& waitImage, const TWaitAnimation& animation, bool keep)
{
    if (!keep)
        image.Clear();
    const int32_t alpha = animation.Alpha();
    if (alpha <= 0 || !waitImage.IsCreated())
        return waitImage.IsCreated();
    image.BlendInto(kWaitTitleX, kWaitTitleY, waitImage, kWaitTitle.left, kWaitTitle.top, kWaitTitle.Width(),
                    kWaitTitle.Height(), alpha);
    image.BlendInto(kWaitStripX, kWaitStripY, waitImage, 0, animation.StripRow(), kWaitStripWidth, kWaitStripHeight,
                    alpha);
    return true;
}
