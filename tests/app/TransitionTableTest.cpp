// Transition numbers: type, mask and effect data.
#include "app/TransitionTable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each case runs one transition number through TransitionPlanFor and checks all four plan fields;
// the table pins the ends of the range: 0 and 10 to 12 keep their number as type, 11 and 12 also
// turn on the water tables or halo pictures, the sampled numbers from 13 to 31 pick type 13 or 14
// with a mask file, and 32 and -1 fall back to type 0 with nothing else.
TEST(TransitionTable, NumbersToTypesMasksAndEffects)
{
    struct Case { int32_t number, type; const char* mask; bool water, halo; };
    const Case cases[] = {
        {0, 0, nullptr, false, false},
        {10, 10, nullptr, false, false},
        {11, 11, nullptr, true, false},
        {12, 12, nullptr, false, true},
        {13, 14, "FadeMask00_BlindR.bmp", false, false},
        {21, 14, "FadeMask08_Crystal.bmp", false, false},
        {22, 13, "FadeMask09_StripesB.bmp", false, false},
        {23, 14, "FadeMask10_StripesN.bmp", false, false},
        {29, 14, "FadeMask16_Noise.bmp", false, false},
        {30, 13, "FadeMask17_GhostD.bmp", false, false},
        {31, 13, "FadeMask18_GhostU.bmp", false, false},
        {32, 0, nullptr, false, false},
        {-1, 0, nullptr, false, false},
    };
    for (const Case& c : cases) {
        const TTransitionPlan p = TransitionPlanFor(c.number);
        EXPECT_EQ(p.type, c.type) << c.number;
        // A null mask is compared as an empty string, so this check shows whether a mask is
        // present and, when it is, its exact file name.
        EXPECT_EQ(p.mask ? std::string(p.mask) : std::string(), c.mask ? std::string(c.mask) : std::string()) << c.number;
        EXPECT_EQ(p.waterTables, c.water) << c.number;
        EXPECT_EQ(p.haloPictures, c.halo) << c.number;
    }
}

}  // namespace
