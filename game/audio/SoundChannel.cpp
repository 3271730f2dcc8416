/*
 * Holds one decoded effect and its volume. Play reuses or loads the buffer. Update steps
 * currentVolume_ toward EffectiveVolume, or toward 0 while fading, and ends a fade by releasing
 * the buffer. ApplyVolume jumps straight to the target. The script volume and the shared settings
 * meet in EffectiveVolume.
 */
#include "game/audio/SoundChannel.h"

#include "engine/sound/TDSound.h"
#include "game/audio/GameAudioDevice.h"
#include "game/audio/SoundLoader.h"

SoundChannel::SoundChannel(GameAudioDevice& device, const GameAudioVolumes& volumes,
                           int32_t GameAudioVolumes::*setting)
    : device_(device), volumes_(volumes), setting_(setting) {}

SoundChannel::~SoundChannel() { StopNow(); }

int32_t SoundChannel::EffectiveVolume() const {
    // The member pointer lets one class serve each channel; a sound at y = 20 uses volumes_.rear
    // whatever setting_ names, while y = 0 or below uses the channel's own member.
    const int32_t setting = y_ >= 1 ? volumes_.rear : volumes_.*setting_;
    return ScaledPercent(scriptVolume_, setting);
}

bool SoundChannel::Play(std::string_view name, LuFileSystem* files, bool loop, bool fadeIn, int32_t x, int32_t y) {
    if (!device_.Ready()) return false;
    // Reuse needs the name and both coordinates to match, because the placement was set on the
    // buffer at load. With fadeIn the volume stays where it was rather than dropping to 0.
    if (buffer_ && name_ == name && x_ == x && y_ == y) {
        fadingOut_ = false;
        if (!fadeIn) currentVolume_ = EffectiveVolume();
        SetBufferPercent(buffer_.get(), currentVolume_);
        return buffer_->PlayBuffer(loop);
    }
    // StopNow also clears the name and placement, so a failed load below leaves the channel empty.
    StopNow();
    buffer_ = LoadEffect(*device_.Sound(), files, name, x, y);
    if (!buffer_) return false;
    name_ = name;
    x_ = x;
    y_ = y;
    currentVolume_ = fadeIn ? 0 : EffectiveVolume();
    SetBufferPercent(buffer_.get(), currentVolume_);
    return buffer_->PlayBuffer(loop);
}

void SoundChannel::StopNow() {
    device_.StopAndRelease(buffer_, SilenceSlot::kChannels);
    name_.clear();
    x_ = 0;
    y_ = 0;
    fadingOut_ = false;
}

void SoundChannel::Stop(bool fade) {
    if (!buffer_) return;
    if (fade && currentVolume_ > 0)
        fadingOut_ = true;
    else
        StopNow();
}

void SoundChannel::Update(int32_t steps) {
    if (!buffer_ || steps < 1) return;
    const int32_t target = fadingOut_ ? 0 : EffectiveVolume();
    currentVolume_ = FadeToward(currentVolume_, target, steps);
    // Once a fade reaches 0 the buffer is released instead of being given a volume.
    if (fadingOut_ && currentVolume_ == 0)
        StopNow();
    else
        SetBufferPercent(buffer_.get(), currentVolume_);
}

void SoundChannel::ApplyVolume() {
    if (!buffer_) return;
    currentVolume_ = EffectiveVolume();
    SetBufferPercent(buffer_.get(), currentVolume_);
}

void SoundChannel::SetScriptVolume(int32_t percent) {
    scriptVolume_ = ClampPercent(percent);
    ApplyVolume();
}

bool SoundChannel::IsPlaying() const { return buffer_ && buffer_->IsPlaying(); }
