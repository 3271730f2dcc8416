/*
 * Wraps the sound device for the channels: Ready gates each operation, the two silent buffers are
 * made per slot on first use, and ReleaseSilence, which the destructor also runs, stops and drops
 * them.
 */
#include "game/audio/GameAudioDevice.h"

#include "engine/sound/TDSound.h"

GameAudioDevice::~GameAudioDevice() { ReleaseSilence(); }

bool GameAudioDevice::Ready() const { return sound_ != nullptr && sound_->IsInitialized(); }

void GameAudioDevice::PlaySilence(SilenceSlot slot) {
    if (!Ready()) return;
    std::unique_ptr<TDSoundBuffer>& silence = silence_[static_cast<int>(slot)];
    // If NewSilentBuffer gives null the slot stays empty, nothing plays, and the next call tries
    // again.
    if (!silence) silence = sound_->NewSilentBuffer();
    if (silence) silence->PlayBuffer(false);
}

void GameAudioDevice::StopBuffer(TCustomDSoundBuffer* buffer) { buffer->StopBuffer(); }

void GameAudioDevice::ReleaseSilence() {
    for (std::unique_ptr<TDSoundBuffer>& silence : silence_) {
        if (silence) silence->StopBuffer();
        silence.reset();
    }
}
