// Music game: the devices of the running game (the window's sound device and game audio, its
// game time, the keyboard and joypad), as the music unit uses them.
#pragma once

#include "music/TMusicIO.h"
#include "music/TMusicSimIO.h"

#include <map>
#include <memory>

class TCustomDSoundBuffer;
class TDInputUnit;
class TDSoundStream;
class TUnitHost;

// Game time since the last reset. A key's moment on the input clock is placed on game time by the
// host, so a key pressed between two steps reads the timer as it stood when it was pressed.
class THostMusicClock : public TMusicClock {
public:
    explicit THostMusicClock(TUnitHost& host) : host_(host) {}
    uint32_t TimerMs() override;
    uint32_t TimerMsAt(int64_t inputMs) override;
    void ResetTimer() override;

private:
    TUnitHost& host_;
    uint64_t base_ = 0;
};

// Without a sound device the sounds are only checked and the track runs on the timer, as in the
// simulation, so a game without a sound card still plays its songs silently.
class THostMusicSound : public TMusicSound {
public:
    THostMusicSound(TUnitHost& host, TMusicClock& clock);
    ~THostMusicSound() override;

    int32_t MakeBuffer(LuStream& source, int32_t kind, int32_t volumePercent) override;
    void PlayBuffer(int32_t handle) override;
    void ReleaseBuffer(int32_t handle) override;
    bool OpenTrack(std::unique_ptr<LuStream> source, int32_t kind, int32_t volumePercent) override;
    void CloseTrack() override;
    bool TrackCreated() override;
    void PlayTrack() override;
    void StopTrack() override;
    bool TrackPlaying() override;
    uint32_t TrackPositionBytes() override;
    // The device's one second of silence (made once), so the output keeps running after the track.
    void PlaySilence() override;
    void PlaySystemSound(int32_t index) override;
    bool IsSystemSoundPlaying() override;

private:
    TUnitHost& host_;
    TSimMusicSound sim_;
    std::map<int32_t, std::unique_ptr<TCustomDSoundBuffer>> buffers_;
    int32_t next_ = 0;
    std::unique_ptr<TDSoundStream> track_;
    std::unique_ptr<TCustomDSoundBuffer> silence_;
};

// The input unit handed to the key callback (or the host's).
class THostMusicInput : public TMusicInput {
public:
    explicit THostMusicInput(TUnitHost& host) : host_(host) {}
    void SetInput(TDInputUnit* input) { input_ = input; }

    bool EscapeHeld() override;
    int32_t KeyEvents(TMusicKey* out, int32_t capacity) override;
    bool JoypadPresent() override;
    bool PadLane(int32_t lane) override;

private:
    TDInputUnit* Input();
    TUnitHost& host_;
    TDInputUnit* input_ = nullptr;
};
