/*
 * Binds the music interfaces to the running game through TUnitHost. THostMusicClock measures game
 * time from a base set by ResetTimer. THostMusicSound plays through the host's sound device when
 * one exists and otherwise hands the call to an embedded TSimMusicSound; it keeps its own buffer
 * handles and streamed track. THostMusicInput reads keys and joypad from the unit given to
 * SetInput, or else the host's.
 */
#include "music/TMusicHostIO.h"

#include "engine/base/LuStream.h"
#include "engine/sound/TDSound.h"
#include "engine/sound/TDSoundBuffer.h"
#include "engine/sound/TDSoundStream.h"
#include "game/audio/GameAudio.h"
#include "game/host/TUnitHost.h"
#include "platform/InputKeyCodes.h"
#include "platform/TDInputUnit.h"

#include <algorithm>

uint32_t THostMusicClock::TimerMs()
{
    return static_cast<uint32_t>(host_.NowMs() - base_);
}

uint32_t THostMusicClock::TimerMsAt(int64_t inputMs)
{
    // A moment later than now is clamped to now, and one at or before the last reset reads 0. This
    // keeps a key pressed before a phase change from getting a huge count through unsigned
    // underflow.
    const uint64_t at = std::min(host_.NowMsAtInput(inputMs), host_.NowMs());
    return at <= base_ ? 0 : static_cast<uint32_t>(at - base_);
}

void THostMusicClock::ResetTimer()
{
    base_ = host_.NowMs();
}

THostMusicSound::THostMusicSound(TUnitHost& host, TMusicClock& clock) : host_(host), sim_(clock) {}

THostMusicSound::~THostMusicSound()
{
    CloseTrack();
    buffers_.clear();
    if (silence_)
        silence_->StopBuffer();
    silence_.reset();
}

int32_t THostMusicSound::MakeBuffer(LuStream& source, int32_t kind, int32_t volumePercent)
{
    // The device is looked up on each call. Without one, the simulation checks and numbers the
    // sound. With one, only Ogg and wave sources make a buffer, and any other kind gives -1.
    TDSound* device = host_.SoundDevice();
    if (!device)
        return sim_.MakeBuffer(source, kind, volumePercent);
    std::unique_ptr<TDSoundBuffer> buffer;
    if (kind == kSoundOgg)
        buffer = device->NewOggBuffer(&source);
    else if (kind == kSoundWave)
        buffer = device->NewWaveBuffer(&source);
    if (!buffer)
        return -1;
    if (volumePercent >= 0)
        buffer->SetVolume(TDSound::VolumeToAttenuation(volumePercent));
    // Handles count up from 0 and are not reused after ReleaseBuffer.
    buffers_[next_] = std::move(buffer);
    return next_++;
}

void THostMusicSound::PlayBuffer(int32_t handle)
{
    const auto it = buffers_.find(handle);
    if (it == buffers_.end())
        return;
    // Stopped first, so a second press of the same key plays the buffer again from its start.
    it->second->StopBuffer();
    it->second->PlayBuffer(false);
}

void THostMusicSound::ReleaseBuffer(int32_t handle)
{
    buffers_.erase(handle);
}

bool THostMusicSound::OpenTrack(std::unique_ptr<LuStream> source, int32_t kind, int32_t volumePercent)
{
    // Any open track, device or simulated, is closed first. Every kind but Ogg is opened as a wave
    // stream.
    CloseTrack();
    TDSound* device = host_.SoundDevice();
    if (!device)
        return sim_.OpenTrack(std::move(source), kind, volumePercent);
    track_ = kind == kSoundOgg ? device->NewOggStream(std::move(source)) : device->NewWaveStream(std::move(source));
    if (!track_)
        return false;
    track_->SetVolume(TDSound::VolumeToAttenuation(volumePercent));
    return true;
}

void THostMusicSound::CloseTrack()
{
    // Both sides are closed, so that once track_ is gone the calls that fall through to sim_ find
    // no track there either.
    if (track_)
        track_->StopBuffer();
    track_.reset();
    sim_.CloseTrack();
}

bool THostMusicSound::TrackCreated()
{
    return track_ ? track_->IsCreated() : sim_.TrackCreated();
}

void THostMusicSound::PlayTrack()
{
    if (!track_)
        return sim_.PlayTrack();
    track_->StopBuffer();
    track_->PlayBuffer(false);
}

void THostMusicSound::StopTrack()
{
    if (!track_)
        return sim_.StopTrack();
    if (track_->IsCreated() && track_->IsPlaying())
        track_->StopBuffer();
}

bool THostMusicSound::TrackPlaying()
{
    return track_ ? track_->IsCreated() && track_->IsPlaying() : sim_.TrackPlaying();
}

uint32_t THostMusicSound::TrackPositionBytes()
{
    if (!track_)
        return sim_.TrackPositionBytes();
    // In bytes of 44,100 Hz 16-bit stereo, whatever the track's own layout.
    const uint32_t frameBytes = uint32_t{track_->Channels()} * track_->BitsPerSample() / 8;
    const uint32_t rate = track_->SampleRate();
    // A stream that reports no channels, bits or rate reads as position 0 instead of dividing by
    // zero.
    if (frameBytes == 0 || rate == 0)
        return 0;
    // Example: 22,050 Hz mono 16-bit gives frameBytes 2. A position of 44,100 bytes is 22,050
    // frames, which scale to 44,100 frames; times 4 bytes that is 176,400, one second either way.
    const uint64_t frames = track_->GetPlayPosition() / frameBytes;
    return static_cast<uint32_t>(frames * 44100 / rate * 4);
}

void THostMusicSound::PlaySilence()
{
    TDSound* device = host_.SoundDevice();
    if (!device || !device->IsInitialized())
        return;
    // Made on first use and kept; a failed creation is tried again on the next call.
    if (!silence_)
        silence_ = device->NewSilentBuffer();
    if (silence_)
        silence_->PlayBuffer(false);
}

void THostMusicSound::PlaySystemSound(int32_t index)
{
    if (GameAudio* audio = host_.Audio())
        audio->PlaySystemSound(index);
}

bool THostMusicSound::IsSystemSoundPlaying()
{
    GameAudio* audio = host_.Audio();
    return audio && audio->IsSystemSoundPlaying();
}

TDInputUnit* THostMusicInput::Input()
{
    return input_ ? input_ : host_.Input();
}

bool THostMusicInput::EscapeHeld()
{
    TDInputUnit* input = Input();
    return input && input->IsKeyHeld(kDikEscape, 0x1B);
}

int32_t THostMusicInput::KeyEvents(TMusicKey* out, int32_t capacity)
{
    TDInputUnit* input = Input();
    if (!input || capacity <= 0)
        return 0;
    TKeyEvent events[TDInputUnit::kKeyEventBatch];
    // The local array holds kKeyEventBatch events, so one call returns at most that many even when
    // capacity is larger, and more may remain after a full batch.
    const int32_t n = input->GetKeyEvents(events, std::min(capacity, TDInputUnit::kKeyEventBatch));
    for (int32_t i = 0; i < n; ++i)
        out[i] = TMusicKey{events[i].key, events[i].down != 0, events[i].atMs};
    return n;
}

bool THostMusicInput::JoypadPresent()
{
    TDInputUnit* input = Input();
    return input && input->IsJoypadActive();
}

bool THostMusicInput::PadLane(int32_t lane)
{
    static constexpr int32_t kButtons[8] = {6, 8, 10, 11, 17, 18, 21, 23};
    TDInputUnit* input = Input();
    // The lane picks one of eight entries in the pad's button bytes, and the high bit of that byte
    // marks it held. Lanes outside 0-7 read as not held.
    return input && lane >= 0 && lane < 8 && (input->PadButtons()[kButtons[lane]] & 0x80) != 0;
}
