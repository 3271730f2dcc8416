/*
 * Maps a volume percentage to hundredths of a decibel by interpolating between table entries
 * spaced ten percent apart.
 */
#include "engine/sound/SoundVolume.h"

int32_t LuVolumeToAttenuation(int32_t percent) {
    static constexpr int32_t kTable[11] = {0, -152, -322, -515, -737, -1000, -1322, -1737, -2322, -3322, -6644};
    if (percent <= 0) return -10000;
    if (percent >= 100) return 0;
    const int32_t d = 100 - percent;
    const int32_t i = d / 10;
    const int32_t r = d % 10;
    // For 33 %: d = 67, i = 6, r = 7, giving -1322 + 7 × (-415) / 10 = -1612.
    return kTable[i] + r * (kTable[i + 1] - kTable[i]) / 10;
}
