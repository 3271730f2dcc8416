// The transition number table.
#include "app/TransitionTable.h"

namespace {

// The type given to the mask wipes other than 22, 30 and 31.
constexpr int32_t kMaskWipe = 14;
// The type given to the mask wipes 22, 30 and 31.
constexpr int32_t kTwoPhaseMaskWipe = 13;

// Masks of the wipes numbered 13 to 31, in number order.
constexpr const char* kMasks[] = {
    "FadeMask00_BlindR.bmp",    "FadeMask01_BlindL.bmp",     "FadeMask02_OrlanR.bmp",
    "FadeMask03_OrlanL.bmp",    "FadeMask04_Circle.bmp",     "FadeMask05_CircleR.bmp",
    "FadeMask06_Clock.bmp",     "FadeMask07_Swirl.bmp",      "FadeMask08_Crystal.bmp",
    "FadeMask09_StripesB.bmp",  "FadeMask10_StripesN.bmp",   "FadeMask11_Star.bmp",
    "FadeMask12_Radiation.bmp", "FadeMask13_RadiationR.bmp", "FadeMask14_Windmill.bmp",
    "FadeMask15_Naruto.bmp",    "FadeMask16_Noise.bmp",      "FadeMask17_GhostD.bmp",
    "FadeMask18_GhostU.bmp",
};
// Together with kLastMaskNumber this covers 19 numbers, one for each kMasks entry.
constexpr int32_t kFirstMaskNumber = 13;
constexpr int32_t kLastMaskNumber = 31;

}  // namespace

TTransitionPlan TransitionPlanFor(int32_t number)
{
    TTransitionPlan plan;
    // Numbers 0 to 10 pass straight through as their own type, with no mask or effect data. Any
    // number below 0 or above 31 gets the default plan: type 0 with nothing to load.
    if (number >= 0 && number <= 10) {
        plan.type = number;
    } else if (number == 11) {
        plan.type = 11;
        plan.waterTables = true;
    } else if (number == 12) {
        plan.type = 12;
        plan.haloPictures = true;
    } else if (number >= kFirstMaskNumber && number <= kLastMaskNumber) {
        const bool twoPhase = number == 22 || number == 30 || number == 31;
        plan.type = twoPhase ? kTwoPhaseMaskWipe : kMaskWipe;
        // The offset from kFirstMaskNumber picks the mask: 13 gives kMasks[0], and 31 gives
        // kMasks[18], the last entry.
        plan.mask = kMasks[number - kFirstMaskNumber];
    }
    return plan;
}
