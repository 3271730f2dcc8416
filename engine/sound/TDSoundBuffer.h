// Sound: a whole sound held in one mixer buffer (effects, voices, short clips), or the primary.
#pragma once

#include <cstdint>
#include <mutex>

#include "engine/sound/TCustomDSoundBuffer.h"

// The primary buffer stands for the output itself: playing it runs the mixer, stopping it
// pauses the output.
class TDSoundBuffer : public TCustomDSoundBuffer {
public:
    explicit TDSoundBuffer(TDSound* owner, bool primary = false);
    ~TDSoundBuffer() override;

    // Ignored while playing; sets up the stop notification when it is missing.
    void SetEndCallback(const BufferCallback* callback) override;
    bool CreateBuffer() override;
    void ReleaseBuffer() override;
    bool PlayBuffer(bool loop) override;
    bool StopBuffer() override;
    uint32_t GetPlayPosition() override;
    bool SetBufferFormat(uint16_t channels, uint32_t rate, uint16_t bits) override;

    // Copies min(size, length) bytes to the start of the buffer (after stopping it).
    bool FillBuffer(const void* data, uint32_t length);
    // The size in bytes used by the next CreateBuffer.
    void SetBufferSize(uint32_t bytes) { if (!voice_) size_ = bytes; }
    bool IsPrimary() const { return primary_; }

protected:
    // Creates the voice with the given mixer flags; shared with the 3D buffer.
    bool CreateVoice(uint32_t flags);
    void HandleNotify(TDSoundThread* thread, int32_t event) override;

    bool primary_;
    // Serialises the stop notification against PlayBuffer restarting the voice.
    std::recursive_mutex notifyLock_;
};
