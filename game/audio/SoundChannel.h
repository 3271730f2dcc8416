// Game audio: one effect channel (sound effect, environment loop or voice) holding one sound.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "game/audio/AudioVolumes.h"

class GameAudioDevice;
class LuFileSystem;
class TDSoundBuffer;

// The sound is decoded whole from "name.ogg" of the file system the caller names. A placement
// (x, y) other than (0, 0) puts it in space; y >= 1 is behind the listener and then the rear
// volume applies instead of the channel's own setting. Not thread-safe: GameAudio serialises calls.
class SoundChannel {
public:
    // setting: the member of the volumes this channel follows when in front of the listener.
    SoundChannel(GameAudioDevice& device, const GameAudioVolumes& volumes, int32_t GameAudioVolumes::*setting);
    ~SoundChannel();
    SoundChannel(const SoundChannel&) = delete;
    SoundChannel& operator=(const SoundChannel&) = delete;

    // The same name at the same place restarts the sound already held; anything else replaces it.
    // With fadeIn a new sound starts silent and rises on the following steps.
    bool Play(std::string_view name, LuFileSystem* files, bool loop, bool fadeIn, int32_t x, int32_t y);
    // With fade (and an audible sound) the sound falls to silence on the following steps before
    // it goes; otherwise it goes at once.
    void Stop(bool fade);
    // Moves the volume toward its target (silence while fading out) by 2 points per step.
    void Update(int32_t steps);
    // The volume becomes the effective one at once (after a script or settings volume changed).
    void ApplyVolume();
    // The script's volume for this channel (0..100), applied at once.
    void SetScriptVolume(int32_t percent);

    int32_t ScriptVolume() const { return scriptVolume_; }
    // Script volume scaled by the setting (or the rear volume when behind the listener).
    int32_t EffectiveVolume() const;
    int32_t CurrentVolume() const { return currentVolume_; }
    bool IsFadingOut() const { return fadingOut_; }
    bool HasSound() const { return buffer_ != nullptr; }
    bool IsPlaying() const;
    const std::string& Name() const { return name_; }
    int32_t X() const { return x_; }
    int32_t Y() const { return y_; }
    TDSoundBuffer* Buffer() const { return buffer_.get(); }

private:
    void StopNow();

    GameAudioDevice& device_;
    const GameAudioVolumes& volumes_;
    int32_t GameAudioVolumes::*setting_;
    std::unique_ptr<TDSoundBuffer> buffer_;
    int32_t scriptVolume_ = 100;
    std::string name_;
    int32_t x_ = 0;
    int32_t y_ = 0;
    int32_t currentVolume_ = 0;
    bool fadingOut_ = false;
};
