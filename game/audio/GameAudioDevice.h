// Game audio: the sound device as the channels see it, with the two silent buffers.
#pragma once

#include "engine/sound/TDSoundBuffer.h"

#include <memory>

class TDSound;

// Which one-second silence a channel starts before it stops a buffer: music, effects,
// environment and voice use the first, rain and system sounds the second.
enum class SilenceSlot { kChannels = 0, kRainAndSystem = 1 };

// The channels do nothing while the device is missing or was not started. The silent buffers
// are made the first time they are needed once the device runs.
class GameAudioDevice {
public:
    explicit GameAudioDevice(TDSound* sound) : sound_(sound) {}
    ~GameAudioDevice();
    GameAudioDevice(const GameAudioDevice&) = delete;
    GameAudioDevice& operator=(const GameAudioDevice&) = delete;

    bool Ready() const;
    TDSound* Sound() const { return sound_; }

    // Starts the silence once, not looping.
    void PlaySilence(SilenceSlot slot);
    // Starts the silence, stops the buffer and lets it go (a null buffer does nothing).
    template <class Buffer>
    void StopAndRelease(std::unique_ptr<Buffer>& buffer, SilenceSlot slot) {
        if (!buffer) return;
        PlaySilence(slot);
        StopBuffer(buffer.get());
        buffer.reset();
    }
    void ReleaseSilence();

private:
    static void StopBuffer(TCustomDSoundBuffer* buffer);

    TDSound* sound_;
    std::unique_ptr<TDSoundBuffer> silence_[2];
};
