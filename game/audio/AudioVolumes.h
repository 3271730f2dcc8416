// Game audio: the five volume settings and the percentage arithmetic the channels share.
#pragma once

#include <cstdint>

class TCustomDSoundBuffer;

// The player's volume settings, percentages 0..100, with their defaults.
struct GameAudioVolumes {
    int32_t sys = 100;    // system sounds
    int32_t bgm = 70;     // music
    int32_t se = 100;     // sound effects and the environment loop (and the rain's centre)
    int32_t voice = 100;  // voices
    int32_t rear = 90;    // anything placed behind the listener (and the rain's sides)
};

// Volumes are percentages; anything outside 0..100 is brought back into it.
int32_t ClampPercent(int32_t percent);

// A script volume scaled by a settings volume, both percentages (integer division).
inline int32_t ScaledPercent(int32_t scriptVolume, int32_t settingVolume) {
    return int32_t(int64_t(scriptVolume) * settingVolume / 100);
}

// Moves current toward target by at most 2 points per step, never past it.
int32_t FadeToward(int32_t current, int32_t target, int32_t steps);

// Sets a buffer's volume from a percentage through the volume table; a null buffer is ignored.
void SetBufferPercent(TCustomDSoundBuffer* buffer, int32_t percent);
