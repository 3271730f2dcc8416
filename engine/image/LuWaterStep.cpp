// One step of the water transition.
#include "engine/image/LuImageOpSupport.h"
#include "engine/image/LuWater.h"

#include <algorithm>

using lu_image_detail::ScopedLock;

namespace {

// Step 31 is the last ripple of the pure old picture, and its value 31 is also the amplitude held
// through all the mix steps.
constexpr int32_t kLastOldRipple = 31;
constexpr int32_t kFirstMixStep = 32;
constexpr int32_t kLastMixStep = 38;
constexpr int32_t kDoneStep = 70;
// Indexed by step - 32, so step 32 mixes with weight 16 and step 38 with 64.
constexpr int32_t kMixWeights[kLastMixStep - kFirstMixStep + 1] = {16, 18, 21, 26, 32, 43, 64};

int32_t PhaseOfStep(int32_t step)
{
    // The phase wraps at 256, so step 32 starts again at phase 0 and step 33 gives 8.
    return (8 * step) & 255;
}

// Ripples the source picture into dest at dy, writing only what lies inside dest.
void RippleInto(LuBaseImage& dest, int32_t dy, LuBaseImage& src, int32_t phase, int32_t amplitude,
                const LuWaterTables& tables)
{
    if (!LuIsEffectPicture(src) || !dest.IsCreated() || !LuFormatSameLayout(dest.Format(), src.Format())) {
        return;
    }
    const LuRect area = LuIntersect(LuEffectRect(dy), dest.Bounds());
    if (area.IsEmpty()) {
        return;
    }
    ScopedLock<LuBaseImage> lockDest(dest);
    ScopedLock<LuBaseImage> lockSrc(src);
    if (!lockDest.Held() || !lockSrc.Held()) {
        return;
    }
    // Subtracting dy turns destination rows into screen rows, and dest.Row(area.top) is the
    // destination of screen row area.top - dy, as RippleRows expects for dst.
    RippleRows(tables, src.Row(0), src.Stride(), dest.Row(area.top), dest.Stride(), phase, amplitude,
               area.top - dy, area.bottom - dy, area.right);
    dest.MarkChanged(area);
}

}  // namespace

bool WaterStep(LuBaseImage& dest, int32_t dy, LuRectSet* rects, LuBaseImage& oldPicture, LuBaseImage* newPicture,
               int32_t step, const LuWaterTables& tables)
{
    LuBaseImage& finalPicture = newPicture != nullptr ? *newPicture : oldPicture;
    LuMarkEffectArea(rects, dy);
    // Without tables, the first step already shows the new picture and ends the effect.
    if (!tables.IsLoaded() || step >= kDoneStep) {
        LuCopyEffectArea(dest, dy, finalPicture);
        return true;
    }
    if (step <= 0) {
        LuCopyEffectArea(dest, dy, oldPicture);
    } else if (step <= kLastOldRipple) {
        RippleInto(dest, dy, oldPicture, PhaseOfStep(step), step, tables);
    } else if (step <= kLastMixStep) {
        if (newPicture != nullptr) {
            // The old picture is overwritten, so each mix step starts from the last one's result.
            oldPicture.BlendInto(0, 0, *newPicture, 0, 0, kLuEffectWidth, kLuEffectHeight,
                                 kMixWeights[step - kFirstMixStep]);
        }
        RippleInto(dest, dy, oldPicture, PhaseOfStep(step), kLastOldRipple, tables);
    } else {
        // The amplitude falls from 31 at step 39 to 1 at step 69.
        RippleInto(dest, dy, finalPicture, PhaseOfStep(step), kDoneStep - step, tables);
    }
    return false;
}
