// The software mixer: sums every playing voice into 16-bit stereo at the output rate.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

class OsAudioVoice;

// Pulled by the audio backend (SDL's audio thread, or a test rendering offline). Mixing works in
// int32 with linear resampling from each voice's rate and saturates to int16; it allocates nothing.
class OsAudioMixer {
public:
    static constexpr uint32_t kMaxChunk = 2048;

    explicit OsAudioMixer(uint32_t outputRate);
    OsAudioMixer(const OsAudioMixer&) = delete;
    OsAudioMixer& operator=(const OsAudioMixer&) = delete;

    uint32_t OutputRate() const;
    void SetOutputRate(uint32_t rate);

    // Mixes `frames` stereo frames into out, with nowNs the steady-clock time of the request.
    void Mix(int16_t* out, uint32_t frames, uint64_t nowNs) noexcept;

    // With interpolation the audible clock runs on from the last request by the wall clock, less
    // the latency; without it (offline) everything mixed counts as heard, which is exact.
    void SetClock(bool interpolate, uint32_t latencyFrames);
    uint64_t FramesMixed() const;
    int VoiceCount() const;

    static uint64_t NowNs();

private:
    friend class OsAudioVoice;
    void Attach(OsAudioVoice* voice);
    void Detach(OsAudioVoice* voice);
    void MixChunk(uint32_t frames);
    void MixVoice(OsAudioVoice& v, uint32_t frames);
    // The device frame being heard now (fractional), never going backwards.
    double AudibleFrameLocked(uint64_t nowNs);

    mutable std::mutex lock_;
    std::vector<OsAudioVoice*> voices_;
    std::vector<int32_t> acc_;
    uint32_t outputRate_;
    uint64_t framesMixed_ = 0;
    uint64_t lastCallStart_ = 0;
    uint64_t lastCallFrames_ = 0;
    uint64_t lastCallNs_ = 0;
    bool interpolate_ = false;
    uint32_t latencyFrames_ = 0;
    double lastAudible_ = 0;
};
