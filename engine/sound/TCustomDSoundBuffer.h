// Sound: the base of every sound buffer, whole or streaming, registered with its device.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "engine/base/LuCBFunc.h"

class TDSound;
class TDSoundThread;
class OsAudioVoice;

// A buffer is constructed (registered with the device), created (the mixer voice exists), played
// and stopped any number of times, released and destroyed (unregistered). A format the mixer
// cannot play leaves it uncreated: creation reports success and every later operation does
// nothing, so such a sound is simply silent.
class TCustomDSoundBuffer {
public:
    using BufferCallback = LuBaseCBFunc1<void, TCustomDSoundBuffer*>;

    explicit TCustomDSoundBuffer(TDSound* owner);
    virtual ~TCustomDSoundBuffer();
    TCustomDSoundBuffer(const TCustomDSoundBuffer&) = delete;
    TCustomDSoundBuffer& operator=(const TCustomDSoundBuffer&) = delete;

    // Called with the buffer when playback ended by itself (not after StopBuffer).
    virtual void SetEndCallback(const BufferCallback* callback);
    virtual bool CreateBuffer() = 0;
    virtual void ReleaseBuffer() = 0;
    virtual bool PlayBuffer(bool loop) = 0;
    virtual bool StopBuffer() = 0;
    // Byte position: in the buffer for whole sounds, in the audio stream for streams.
    virtual uint32_t GetPlayPosition() = 0;

    // Buffers of the software mixer are never lost; kept so owners can install a refill.
    void RestoreLost();
    void SetRestoreCallback(const BufferCallback* callback);
    bool IsPlaying();
    // Stores the format of a buffer not yet created (false once created).
    virtual bool SetBufferFormat(uint16_t channels, uint32_t rate, uint16_t bits);

    // Controls of the mixer voice; false while uncreated.
    bool SetVolume(int32_t hundredthsDb);
    int32_t GetVolume();
    bool SetPan(int32_t hundredthsDb);
    bool SetFrequency(uint32_t hz);

    bool IsCreated() const { return created_; }
    uint16_t Channels() const { return channels_; }
    uint32_t SampleRate() const { return rate_; }
    uint16_t BitsPerSample() const { return bits_; }
    uint32_t BufferSize() const { return size_; }
    TDSound* Owner() const { return owner_; }
    OsAudioVoice* Voice() const { return voice_.get(); }
    TDSoundThread* Thread() const { return thread_.get(); }

    // The device is going away: release the voice and forget the device.
    void DetachFromDevice();

protected:
    // Creates the sound thread with 1 or 5 events and installs the notifications on the voice:
    // event 0 at the stop, and with 5 events, events 1 to 4 at the starts of the four quarters.
    bool SetupNotification(int32_t eventCount);
    void ReleaseNotification();
    void ResetQuarterEvents();
    // Runs on the sound thread for each signalled event.
    virtual void HandleNotify(TDSoundThread* thread, int32_t event) = 0;
    // Whether the current format is one the mixer plays.
    bool FormatPlayable() const;

    bool created_ = false;
    uint16_t channels_ = 2;
    uint32_t rate_ = 44100;
    uint16_t bits_ = 16;
    uint32_t size_ = 0;
    bool staticPlacement_ = false;
    bool panControl_ = false;
    bool frequencyControl_ = false;
    TDSound* owner_;
    std::unique_ptr<OsAudioVoice> voice_;
    std::unique_ptr<TDSoundThread> thread_;
    // A thread released from inside its own callback; joined when the buffer goes.
    std::unique_ptr<TDSoundThread> retiredThread_;
    LuCallbackSlot<void, TCustomDSoundBuffer*> restoreCallback_;
    LuCallbackSlot<void, TCustomDSoundBuffer*> endCallback_;
    std::atomic<bool> stopRequested_{false};

private:
    void OnThreadEvent(TDSoundThread* thread, int32_t event) { HandleNotify(thread, event); }
};
