// Music game: simulated devices for running the unit without a window or a sound card (tests,
// `lucent-tool song play`, and a game started without sound). Sounds are decoded but not heard;
// the backing track "plays" for its length on the timer clock.
#pragma once

#include "music/TMusicIO.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class LuPcmStream;

// Timer clock counted in frame steps: the count since the last reset, times 100 / 3 ms.
class TSimMusicClock : public TMusicClock {
public:
    void Advance(int64_t frames = 1) { frames_ += frames; }
    uint32_t TimerMs() override { return static_cast<uint32_t>((frames_ - base_) * 100 / 3); }
    // Input moments are given on the timer clock itself.
    uint32_t TimerMsAt(int64_t inputMs) override { return static_cast<uint32_t>(std::max<int64_t>(inputMs, 0)); }
    void ResetTimer() override { base_ = frames_; }
    int64_t Frames() const { return frames_; }

private:
    int64_t frames_ = 0;
    int64_t base_ = 0;
};

class TSimMusicSound : public TMusicSound {
public:
    explicit TSimMusicSound(TMusicClock& clock) : clock_(clock) {}
    ~TSimMusicSound() override;

    int32_t MakeBuffer(LuStream& source, int32_t kind, int32_t volumePercent) override;
    void PlayBuffer(int32_t handle) override { played.push_back(handle); }
    void ReleaseBuffer(int32_t handle) override;

    bool OpenTrack(std::unique_ptr<LuStream> source, int32_t kind, int32_t volumePercent) override;
    void CloseTrack() override;
    bool TrackCreated() override { return trackOpen_; }
    void PlayTrack() override;
    void StopTrack() override { trackPlaying_ = false; }
    // Plays until the timer reaches the track's length.
    bool TrackPlaying() override;
    uint32_t TrackPositionBytes() override;
    void PlaySystemSound(int32_t index) override { systemSounds.push_back(index); }
    bool IsSystemSoundPlaying() override { return systemSoundBusy; }

    // The track's length in ms: sample frames x 1000 / rate.
    uint32_t TrackLengthMs() const { return trackMs_; }
    int32_t LiveBuffers() const { return live_; }

    // What tests look at and steer.
    std::vector<int32_t> played;
    std::vector<int32_t> systemSounds;
    bool systemSoundBusy = false;
    uint32_t stallAtMs = UINT32_MAX;  // the track's position stops there (a stalled stream)

private:
    TMusicClock& clock_;
    int32_t next_ = 0;
    int32_t live_ = 0;
    bool trackOpen_ = false;
    bool trackPlaying_ = false;
    uint32_t trackMs_ = 0;
};

// Decodes the whole source; false when it is not a sound this engine plays.
bool DecodeSound(LuStream& source, int32_t kind, uint32_t* frames = nullptr, uint32_t* rate = nullptr);

// Input given step by step: what the next step sees.
class TSimMusicInput : public TMusicInput {
public:
    // Keys pressed (and released) in the next step, in order, and the pad lanes held in it.
    void SetStep(std::vector<int32_t> keyCodes, std::array<bool, 8> pads = {});
    // Keys with the moment each was pressed (on the timer clock).
    void SetStepAt(const std::vector<std::pair<int32_t, int64_t>>& keys);
    void SetEscape(bool held) { escape_ = held; }
    void SetJoypad(bool present) { joypad_ = present; }

    bool EscapeHeld() override { return escape_; }
    int32_t KeyEvents(TMusicKey* out, int32_t capacity) override;
    bool JoypadPresent() override { return joypad_; }
    bool PadLane(int32_t lane) override { return lane >= 0 && lane < 8 && pads_[static_cast<size_t>(lane)]; }

private:
    std::vector<TMusicKey> events_;
    size_t next_ = 0;
    std::array<bool, 8> pads_{};
    bool escape_ = false;
    bool joypad_ = true;
};
