// The sounds the adventure plays itself: voices, sound effects and system sounds, and the
// questions it asks about them (is a voice still playing). Over the game's audio channels by
// default; tests give their own.
#pragma once

#include <cstdint>
#include <string>

class GameAudio;
class LuFileSystem;

class TAvgAudio {
public:
    explicit TAvgAudio(GameAudio* audio) : audio_(audio) {}
    virtual ~TAvgAudio() = default;

    // name without ".ogg"; false (silence) when it cannot be played.
    virtual bool PlayVoice(const std::string& name, LuFileSystem* files, int32_t x, int32_t y);
    virtual bool VoicePlaying();
    virtual void StopVoice();
    virtual bool PlayEffect(const std::string& name, LuFileSystem* files, int32_t x, int32_t y);
    virtual bool EffectPlaying();
    virtual void StopEffect();
    virtual void PlaySystemSound(int32_t index);
    virtual bool SystemSoundPlaying();
    // The rain loop: sound 0..9, or -1 to let it fade out (the weather's own sound).
    virtual void SetRainSound(int32_t sound);

    // The game's channels for music, ambience and rain (null without sound).
    GameAudio* Channels() { return audio_; }

private:
    GameAudio* audio_;
};
