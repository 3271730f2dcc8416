// Game audio: the rain ambience, a centre loop and two side loops placed left and right.
#pragma once

#include <cstdint>
#include <memory>

#include "game/audio/AudioVolumes.h"

class GameAudioDevice;
class LuFileSystem;
class TDSoundBuffer;

// Rain sound s (0..9: 0-4 outside by strength, 5-9 the same heard from inside) is the files
// "rainNN.ogg", "rainNNL.ogg" and "rainNNR.ogg" with NN = s + 1, from the game file system. The
// centre follows the effect setting, the sides the rear setting; both glide on the frame steps,
// so a change of the rain or settings volume is heard gradually. The sides need both files (and
// mono sound, being placed); without them only the centre plays. Not thread-safe.
class RainLoop {
public:
    RainLoop(GameAudioDevice& device, const GameAudioVolumes& volumes, LuFileSystem* files);
    ~RainLoop();
    RainLoop(const RainLoop&) = delete;
    RainLoop& operator=(const RainLoop&) = delete;

    // The sound already in use only cancels a fade-out; another replaces the one playing.
    // True when at least one of the three loops plays.
    bool Play(int32_t sound);
    // With fade (and audible) the loops fall to silence on the following steps, otherwise they
    // stop at once and the sound in use becomes -1.
    void Stop(bool fade);
    void Update(int32_t steps);
    // False while fading out; else whether any of the loops plays.
    bool IsPlaying() const;
    // The rain's own volume (0..100); the loops glide to it on the following steps.
    void SetVolume(int32_t percent) { volume_ = ClampPercent(percent); }
    int32_t Volume() const { return volume_; }

    int32_t Sound() const { return sound_; }
    int32_t CentreVolume() const { return centreVolume_; }
    int32_t SideVolume() const { return sideVolume_; }
    bool IsFadingOut() const { return fadingOut_; }
    bool HasSound() const;
    // 0 centre, 1 left, 2 right.
    TDSoundBuffer* Buffer(int32_t index) const;

    // Stops and releases the three loops.
    void StopNow();

private:
    int32_t CentreTarget() const { return fadingOut_ ? 0 : ScaledPercent(volume_, volumes_.se); }
    int32_t SideTarget() const { return fadingOut_ ? 0 : ScaledPercent(volume_, volumes_.rear); }
    void LoadSides(int64_t number);

    GameAudioDevice& device_;
    const GameAudioVolumes& volumes_;
    LuFileSystem* files_;
    std::unique_ptr<TDSoundBuffer> centre_;
    std::unique_ptr<TDSoundBuffer> left_;
    std::unique_ptr<TDSoundBuffer> right_;
    int32_t volume_ = 100;
    int32_t sound_ = -1;
    int32_t centreVolume_ = 0;
    int32_t sideVolume_ = 0;
    bool fadingOut_ = false;
};
