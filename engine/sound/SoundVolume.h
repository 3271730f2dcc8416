// Sound: the game's volume percentages as attenuations in hundredths of a decibel.
#pragma once

#include <cstdint>

// 0 or less gives -10000 (silence), 100 or more gives 0; in between the table of
// 1000 × log2(100 %, 90 %, ..., 10 %, 1 %) is interpolated per percent, truncating toward zero:
// 75 → -418, 50 → -1000, 10 → -3322, 1 → -6311.
int32_t LuVolumeToAttenuation(int32_t percent);
