// Screen transition numbers used by the game flow: which transition type, mask and effect data each one needs.
#pragma once

#include <cstdint>

struct TTransitionPlan {
    int32_t type = 0;            // the transition object's type
    const char* mask = nullptr;  // the mask picture loaded for a mask wipe (types 13 and 14)
    bool waterTables = false;    // the water ripple's tables are loaded before and freed after
    bool haloPictures = false;   // the halo's pictures are loaded before and freed after
};

TTransitionPlan TransitionPlanFor(int32_t number);
