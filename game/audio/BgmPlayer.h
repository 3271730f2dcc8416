// Game audio: the music channel, two streaming slots so an old track can fade under a new one.
#pragma once

#include <cstdint>
#include <memory>

#include "game/audio/AudioVolumes.h"

class GameAudioDevice;
class LuFileSystem;
class LuStream;
class TDSoundStream;

// Tracks are "Track%02d.bgm" files (Ogg Vorbis) of the music file system, streamed. One slot is
// active; the other may hold the previous track while it fades out at 2 points per step. A new
// track always starts at once at its full volume. Not thread-safe: GameAudio serialises calls.
class BgmPlayer {
public:
    BgmPlayer(GameAudioDevice& device, const GameAudioVolumes& volumes, LuFileSystem* files);
    ~BgmPlayer();
    BgmPlayer(const BgmPlayer&) = delete;
    BgmPlayer& operator=(const BgmPlayer&) = delete;

    // True at once when the same track with the same loop flag is already playing. Otherwise the
    // playing track fades out (fade) or stops, and the new one starts; false when it cannot be
    // opened or played, and then the remembered track is cleared so the next call tries again.
    bool Play(int32_t track, bool loop, bool fade);
    // The active track fades out (fade, and audible) or stops at once; the track is forgotten.
    void Stop(bool fade);
    // The active track glides toward its target volume; the fading one falls and is released at 0.
    void Update(int32_t steps);
    // After the music setting changed: the active track takes its new volume at once.
    void ApplySetting();
    // The script's music volume (0..100); the active track glides to it on the following steps.
    void SetScriptVolume(int32_t percent) { scriptVolume_ = ClampPercent(percent); }
    int32_t ScriptVolume() const { return scriptVolume_; }

    // Milliseconds heard of the active track (0 without one).
    uint32_t PositionMs() const;
    // The active slot holds a stream that is playing.
    bool IsPlaying() const;
    int32_t Track() const { return track_; }
    bool Loops() const { return loop_; }
    int32_t CurrentVolume() const { return currentVolume_; }
    int32_t FadeOutVolume() const { return fadeOutVolume_; }
    int32_t ActiveSlot() const { return active_; }
    TDSoundStream* SlotStream(int32_t slot) const;

    // Stops and releases both slots.
    void ReleaseAll();

private:
    struct Slot {
        std::unique_ptr<TDSoundStream> stream;
        std::unique_ptr<LuStream> source;  // the open track file; the stream reads from it
    };

    int32_t Target() const { return ScaledPercent(scriptVolume_, volumes_.bgm); }
    int32_t Inactive() const { return 1 - active_; }
    void ReleaseSlot(int32_t slot);
    // Moves the playing track to the inactive slot, fading or stopping it.
    void RetireActive(bool fade);
    bool StartInActiveSlot(int32_t track, bool loop);

    GameAudioDevice& device_;
    const GameAudioVolumes& volumes_;
    LuFileSystem* files_;
    Slot slots_[2];
    int32_t scriptVolume_ = 100;
    int32_t track_ = 0;
    bool loop_ = false;
    int32_t active_ = 0;
    int32_t currentVolume_ = 0;
    int32_t fadeOutVolume_ = 0;
};
