// One sound buffer of the software mixer: PCM data, a play cursor and its controls.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "os/AudioFormat.h"

class OsAudioMixer;
class OsAudioSignal;

// The offset that marks the notification raised when the voice stops.
constexpr uint32_t kOsNotifyStop = 0xFFFFFFFFu;

struct OsAudioNotify {
    uint32_t offset = 0;  // byte offset in the buffer, or kOsNotifyStop
    int event = 0;        // index raised on the voice's signal
};

enum OsVoiceFlags : uint32_t {
    kOsVoice3D = 1,  // placed in space: must be mono
};

// Every control takes the mixer's lock for a few instructions only, so the audio thread never
// waits long; the sample data itself is written without the lock (see Lock).
class OsAudioVoice {
public:
    static constexpr int kMaxNotifications = 8;

    OsAudioVoice(std::shared_ptr<OsAudioMixer> mixer, const OsAudioFormat& format, uint32_t bytes, uint32_t flags);
    ~OsAudioVoice();
    OsAudioVoice(const OsAudioVoice&) = delete;
    OsAudioVoice& operator=(const OsAudioVoice&) = delete;

    const OsAudioFormat& Format() const { return format_; }
    uint32_t Size() const { return uint32_t(data_.size()); }
    bool Is3D() const { return (flags_ & kOsVoice3D) != 0; }

    // The buffer region [offset, offset + bytes) as one or two pieces (the second when it wraps
    // past the end). The caller writes a part the mixer is not playing, as with any ring buffer.
    bool Lock(uint32_t offset, uint32_t bytes, void** first, uint32_t* firstBytes, void** second,
              uint32_t* secondBytes);

    bool Play(bool looping);
    // Stopping a playing voice raises its stop notification; the cursor stays where it was.
    bool Stop();
    bool IsPlaying() const;
    bool IsLooping() const;
    bool SetCurrentPosition(uint32_t byteOffset);
    // The audible play cursor in bytes of this buffer's format: the mixer's position less the
    // output latency, interpolated between audio callbacks.
    uint32_t GetCurrentPosition() const;
    // Where the mixer will read next, in bytes.
    uint32_t GetMixPosition() const;

    // Attenuation in hundredths of a decibel, -10000 (silent) .. 0.
    void SetVolume(int32_t hundredthsDb);
    int32_t GetVolume() const;
    // -10000 (left only) .. 10000 (right only), in hundredths of a decibel of the other side.
    void SetPan(int32_t hundredthsDb);
    // Playback rate in Hz; 0 restores the format's rate.
    void SetFrequency(uint32_t hz);
    // Listener at the origin, +x right, +z ahead; ignored unless the voice is 3D.
    bool Set3DPosition(float x, float y, float z);

    // Installs the notifications (only while stopped); null signal or count 0 removes them.
    bool SetNotifications(const OsAudioNotify* list, int count, OsAudioSignal* signal);

private:
    friend class OsAudioMixer;
    struct HistoryEntry {
        uint64_t deviceFrame = 0;
        uint64_t pos = 0;   // 32.32 fixed-point frame position
        uint64_t step = 0;
    };
    static constexpr int kHistory = 16;

    void UpdateGainsLocked();
    void UpdateStepLocked();
    void RaiseStopLocked();
    uint64_t FramesFixed() const { return uint64_t(frames_) << 32; }
    uint32_t PosToBytes(uint64_t pos) const;

    std::shared_ptr<OsAudioMixer> mixer_;
    OsAudioFormat format_;
    uint32_t flags_;
    std::vector<uint8_t> data_;
    uint32_t frames_ = 0;

    // Guarded by the mixer's lock.
    bool playing_ = false;
    bool looping_ = false;
    uint64_t pos_ = 0;
    uint64_t step_ = 0;
    uint32_t frequency_ = 0;
    int32_t volume_ = 0;
    int32_t pan_ = 0;
    float x_ = 0, y_ = 0, z_ = 0;
    int32_t gainLeft_ = 32768;   // Q15
    int32_t gainRight_ = 32768;
    OsAudioNotify notify_[kMaxNotifications];
    int notifyCount_ = 0;
    OsAudioSignal* signal_ = nullptr;
    HistoryEntry history_[kHistory];
    int historyCount_ = 0;
    int historyHead_ = 0;  // index of the newest entry
};
