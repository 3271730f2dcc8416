// The adventure's own sounds over the game's audio channels.
#include "adventure/TAvgAudio.h"

#include "game/audio/GameAudio.h"

bool TAvgAudio::PlayVoice(const std::string& name, LuFileSystem* files, int32_t x, int32_t y)
{
    // A null channel set makes every call silent: play and playing queries answer false, and stop
    // and set calls do nothing.
    return audio_ != nullptr && audio_->PlayVoiceSound(name, files, x, y);
}

bool TAvgAudio::VoicePlaying() { return audio_ != nullptr && audio_->IsChannelPlaying(GameAudio::kVoice); }

void TAvgAudio::StopVoice()
{
    if (audio_ != nullptr)
        audio_->StopChannel(GameAudio::kVoice, false);
}

bool TAvgAudio::PlayEffect(const std::string& name, LuFileSystem* files, int32_t x, int32_t y)
{
    return audio_ != nullptr && audio_->PlayEffect(name, files, x, y);
}

bool TAvgAudio::EffectPlaying() { return audio_ != nullptr && audio_->IsChannelPlaying(GameAudio::kEffect); }

void TAvgAudio::StopEffect()
{
    if (audio_ != nullptr)
        audio_->StopChannel(GameAudio::kEffect, false);
}

void TAvgAudio::PlaySystemSound(int32_t index)
{
    if (audio_ != nullptr)
        audio_->PlaySystemSound(index);
}

bool TAvgAudio::SystemSoundPlaying() { return audio_ != nullptr && audio_->IsSystemSoundPlaying(); }

void TAvgAudio::SetRainSound(int32_t sound)
{
    if (audio_ != nullptr)
        audio_->SetRainSound(sound);
}
