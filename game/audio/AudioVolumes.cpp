/*
 * Implements the percentage helpers shared by the audio channels: clamping to 0..100, stepwise
 * fades of two points per step, and passing a percentage to a buffer.
 */
#include "game/audio/AudioVolumes.h"

#include <algorithm>

#include "engine/sound/SoundVolume.h"
#include "engine/sound/TCustomDSoundBuffer.h"

namespace {
constexpr int64_t kPointsPerStep = 2;
}

int32_t ClampPercent(int32_t percent) { return std::clamp(percent, 0, 100); }

int32_t FadeToward(int32_t current, int32_t target, int32_t steps) {
    if (steps <= 0) return current;
    // The step is computed in 64 bits so a large step count cannot overflow; for example, current
    // 60, target 70 and steps 3 give min(60 + 6, 70) = 66.
    const int64_t delta = kPointsPerStep * steps;
    if (current < target) return int32_t(std::min<int64_t>(int64_t(current) + delta, target));
    if (current > target) return int32_t(std::max<int64_t>(int64_t(current) - delta, target));
    return current;
}

void SetBufferPercent(TCustomDSoundBuffer* buffer, int32_t percent) {
    if (buffer) buffer->SetVolume(LuVolumeToAttenuation(percent));
}
