/*
 * Plays music through two slots indexed by active_. Play retires the current stream into the other
 * slot and opens the new track in the active one. Update glides the active volume toward the
 * script volume scaled by the music setting, and lowers the retired stream until it is released.
 * Each slot owns a stream and the file it reads from, and ReleaseSlot frees them in that order.
 * Volumes move through FadeToward and reach the buffer through SetBufferPercent.
 */
#include "game/audio/BgmPlayer.h"

#include <exception>

#include "engine/base/LuFileSystem.h"
#include "engine/sound/TDSound.h"
#include "game/audio/GameAudioDevice.h"

BgmPlayer::BgmPlayer(GameAudioDevice& device, const GameAudioVolumes& volumes, LuFileSystem* files)
    : device_(device), volumes_(volumes), files_(files) {}

BgmPlayer::~BgmPlayer() { ReleaseAll(); }

TDSoundStream* BgmPlayer::SlotStream(int32_t slot) const {
    return slot == 0 || slot == 1 ? slots_[slot].stream.get() : nullptr;
}

void BgmPlayer::ReleaseSlot(int32_t slot) {
    Slot& s = slots_[slot];
    // The stream reads from the file: it goes first.
    device_.StopAndRelease(s.stream, SilenceSlot::kChannels);
    if (s.source) {
        if (files_)
            files_->Close(s.source);
        else
            s.source.reset();
    }
}

void BgmPlayer::ReleaseAll() {
    ReleaseSlot(0);
    ReleaseSlot(1);
    fadeOutVolume_ = 0;
}

// First clears whatever still fades in the inactive slot, so at most one track fades at a time. It
// then flips active_ so the playing stream becomes the inactive one. That stream is released at
// once without fade or when already silent, or it fades down from the current volume.
void BgmPlayer::RetireActive(bool fade) {
    ReleaseSlot(Inactive());
    fadeOutVolume_ = 0;
    active_ = Inactive();
    if (!fade || currentVolume_ < 1)
        ReleaseSlot(Inactive());
    else
        fadeOutVolume_ = currentVolume_;
}

bool BgmPlayer::Play(int32_t track, bool loop, bool fade) {
    if (!device_.Ready()) return false;
    Slot& current = slots_[active_];
    if (track == track_ && loop == loop_ && current.stream && current.stream->IsCreated() &&
        current.stream->IsPlaying())
        return true;
    if (current.stream) RetireActive(fade);
    // The new track starts straight at its target volume; there is no fade-in.
    currentVolume_ = Target();
    if (!StartInActiveSlot(track, loop)) {
        ReleaseSlot(active_);
        track_ = 0;
        loop_ = false;
        return false;
    }
    track_ = track;
    loop_ = loop;
    return true;
}

bool BgmPlayer::StartInActiveSlot(int32_t track, bool loop) {
    ReleaseSlot(active_);
    if (files_ == nullptr) return false;
    Slot& slot = slots_[active_];
    // Opening or decoding may throw; any std::exception answers false, and Play then releases
    // whatever the slot already holds.
    try {
        slot.source = files_->Open(LuStrA::Formatted("Track%02d.bgm", track));
        if (!slot.source) return false;
        slot.stream = device_.Sound()->NewOggStream(slot.source.get());
    } catch (const std::exception&) {
        return false;
    }
    if (!slot.stream) return false;
    SetBufferPercent(slot.stream.get(), currentVolume_);
    return slot.stream->PlayBuffer(loop);
}

void BgmPlayer::Stop(bool fade) {
    if (slots_[active_].stream) RetireActive(fade);
    track_ = 0;
    loop_ = false;
}

void BgmPlayer::Update(int32_t steps) {
    if (steps < 1) return;
    if (TDSoundStream* active = slots_[active_].stream.get()) {
        const int32_t next = FadeToward(currentVolume_, Target(), steps);
        if (next != currentVolume_) {
            currentVolume_ = next;
            SetBufferPercent(active, currentVolume_);
        }
    }
    if (TDSoundStream* fading = slots_[Inactive()].stream.get()) {
        fadeOutVolume_ = FadeToward(fadeOutVolume_, 0, steps);
        // At 0 the retired stream and its file are released, leaving the slot empty for the next
        // retire.
        if (fadeOutVolume_ == 0)
            ReleaseSlot(Inactive());
        else
            SetBufferPercent(fading, fadeOutVolume_);
    }
}

void BgmPlayer::ApplySetting() {
    currentVolume_ = Target();
    SetBufferPercent(slots_[active_].stream.get(), currentVolume_);
}

uint32_t BgmPlayer::PositionMs() const {
    TDSoundStream* stream = slots_[active_].stream.get();
    if (!stream) return 0;
    // Bytes per second of the decoded PCM; for example, 16 bits, 2 channels and 44100 Hz give
    // 176400, so a play position of 352800 bytes is 2000 ms.
    const uint64_t bytesPerSecond = uint64_t(stream->BitsPerSample()) * stream->Channels() * stream->SampleRate() / 8;
    if (bytesPerSecond == 0) return 0;
    return uint32_t(uint64_t(stream->GetPlayPosition()) * 1000 / bytesPerSecond);
}

bool BgmPlayer::IsPlaying() const {
    TDSoundStream* stream = slots_[active_].stream.get();
    return stream && stream->IsPlaying();
}
