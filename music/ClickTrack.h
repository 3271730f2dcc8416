// Music game: a click track made in code, for measuring the audio offset: short ticks at fixed
// moments, every fourth one higher, as a 16-bit mono WAVE file.
#pragma once

#include <cstdint>
#include <vector>

// Ticks at firstMs + intervalMs x i (i = 0 .. count - 1); the sound lasts one interval past the
// last tick. Each tick starts on the sample of its moment (rounded down).
std::vector<uint8_t> ClickTrackWave(int32_t firstMs, int32_t intervalMs, int32_t count, uint32_t rate = 44100);
