/*
 * Plays a whole sound from one mixer voice, or, for the primary, drives the output device itself.
 * CreateVoice builds the voice from the format and size set beforehand, FillBuffer copies data
 * into it, and PlayBuffer and StopBuffer start and stop it. Event 0 from the sound thread reaches
 * HandleNotify, which calls the end callback only for a stop nobody asked for: PlayBuffer,
 * StopBuffer and ReleaseBuffer set stopRequested_ first. notifyLock_ keeps the restart in
 * PlayBuffer and the stop in ReleaseBuffer apart from the check in HandleNotify.
 */
#include "engine/sound/TDSoundBuffer.h"

#include <algorithm>
#include <cstring>

#include "engine/sound/TDSound.h"
#include "engine/sound/TDSoundThread.h"
#include "os/AudioDevice.h"

namespace {
// Sizes outside kMinBytes..kMaxBytes make CreateVoice succeed without a voice.
constexpr uint32_t kMinBytes = 4;
constexpr uint32_t kMaxBytes = 0x0FFFFFFF;
}  // namespace

TDSoundBuffer::TDSoundBuffer(TDSound* owner, bool primary) : TCustomDSoundBuffer(owner), primary_(primary) {}

TDSoundBuffer::~TDSoundBuffer() { ReleaseBuffer(); }

bool TDSoundBuffer::CreateBuffer() { return CreateVoice(0); }

bool TDSoundBuffer::CreateVoice(uint32_t flags) {
    // A second creation fails, and so does creating the primary, which never has a voice of its
    // own.
    if (voice_ || primary_) return false;
    // With no voice, PlayBuffer, StopBuffer and FillBuffer answer false and GetPlayPosition
    // answers 0; created_ stays false, so SetEndCallback only stores the callback.
    if (!FormatPlayable() || size_ < kMinBytes || size_ > kMaxBytes) return true;  // silent object
    OsAudioDevice* device = owner_ ? owner_->Device() : nullptr;
    if (device == nullptr) return false;
    voice_ = device->CreateVoice({channels_, rate_, bits_}, size_, flags);
    if (!voice_) return false;
    // An end callback set before creation needs the stop notification now; if that fails, the
    // voice is dropped so that creation fails as a whole.
    if (endCallback_.IsSet() && !SetupNotification(1)) {
        voice_.reset();
        return false;
    }
    created_ = true;
    return true;
}

void TDSoundBuffer::ReleaseBuffer() {
    {
        // Released while playing is no end of the sound: the stop it causes must not reach the
        // end callback, even when the sound thread serves it before it is ended below.
        std::lock_guard guard(notifyLock_);
        stopRequested_ = true;
        if (voice_) voice_->Stop();
    }
    ReleaseNotification();
    voice_.reset();
    created_ = false;
}

void TDSoundBuffer::SetEndCallback(const BufferCallback* callback) {
    if (!created_) {
        TCustomDSoundBuffer::SetEndCallback(callback);
        return;
    }
    // created_ is only true while voice_ exists. The callback is left unchanged while the voice
    // plays, and always for a 3D buffer, whose constructor sets staticPlacement_.
    if (staticPlacement_ || voice_->IsPlaying()) return;
    // The notification is set up on first need; if that fails, the callback is not stored.
    if (!thread_ && !SetupNotification(1)) return;
    std::lock_guard guard(notifyLock_);
    TCustomDSoundBuffer::SetEndCallback(callback);
}

bool TDSoundBuffer::SetBufferFormat(uint16_t channels, uint32_t rate, uint16_t bits) {
    // For the primary, the format is kept and handed to the device; the answer is whether a device
    // exists and accepts it.
    if (primary_) {
        channels_ = channels;
        rate_ = rate;
        bits_ = bits;
        OsAudioDevice* device = owner_ ? owner_->Device() : nullptr;
        return device != nullptr && device->SetFormat({channels, rate, bits});
    }
    return TCustomDSoundBuffer::SetBufferFormat(channels, rate, bits);
}

bool TDSoundBuffer::PlayBuffer(bool loop) {
    OsAudioDevice* device = owner_ ? owner_->Device() : nullptr;
    if (primary_) {
        if (device == nullptr) return false;
        device->Start();
        return true;
    }
    if (!voice_) return false;
    // Starting any voice also starts the primary, so the mixer runs.
    owner_->EnsurePrimaryPlaying();
    std::lock_guard guard(notifyLock_);
    // A restart is not an end: the stop it causes must not reach the end callback.
    stopRequested_ = true;
    voice_->Stop();
    // Clears an event 0 left by the stop above; one already taken waits for notifyLock_ and then
    // finds the voice playing again.
    if (thread_) thread_->ResetEvent(0);
    RestoreLost();
    voice_->SetCurrentPosition(0);
    stopRequested_ = false;
    return voice_->Play(loop);
}

bool TDSoundBuffer::StopBuffer() {
    if (primary_) {
        OsAudioDevice* device = owner_ ? owner_->Device() : nullptr;
        if (device) device->Pause();
        return device != nullptr;
    }
    if (!voice_) return false;
    RestoreLost();
    // Marks this stop as asked for, so its event 0 does not call the end callback.
    stopRequested_ = true;
    return voice_->Stop();
}

uint32_t TDSoundBuffer::GetPlayPosition() { return voice_ ? voice_->GetCurrentPosition() : 0; }

bool TDSoundBuffer::FillBuffer(const void* data, uint32_t length) {
    if (!voice_ || data == nullptr) return false;
    voice_->Stop();
    RestoreLost();
    // At most the buffer size is copied: size 1000 and length 4000 copy 1000 bytes; a shorter
    // length leaves the rest of the buffer as it was.
    const uint32_t bytes = std::min(size_, length);
    if (bytes == 0) return true;
    void* first = nullptr;
    void* second = nullptr;
    uint32_t firstBytes = 0, secondBytes = 0;
    if (!voice_->Lock(0, bytes, &first, &firstBytes, &second, &secondBytes)) return false;
    std::memcpy(first, data, firstBytes);
    // When Lock hands back a second part, it takes the data that follows the first part's bytes.
    if (second) std::memcpy(second, static_cast<const uint8_t*>(data) + firstBytes, secondBytes);
    return true;
}

void TDSoundBuffer::HandleNotify(TDSoundThread*, int32_t event) {
    // Only event 0, the stop notification, is acted on.
    if (event != 0) return;
    std::lock_guard guard(notifyLock_);
    // A voice already playing again was restarted after this stop: that stop was no end.
    if (created_ && !stopRequested_ && voice_ && !voice_->IsPlaying() && endCallback_.IsSet())
        endCallback_.Invoke(this);
}
