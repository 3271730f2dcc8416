/*
 * Implements the shared part of sound buffers. Construction registers the buffer with its device
 * and destruction unregisters it. The voice controls do nothing until a subclass has created the
 * voice. SetupNotification starts a sound thread that receives the voice's stop and quarter events
 * and passes them to HandleNotify. Releasing the thread from inside its own callback parks it in
 * retiredThread_ instead.
 */
#include "engine/sound/TCustomDSoundBuffer.h"

#include "engine/sound/TDSound.h"
#include "engine/sound/TDSoundThread.h"
#include "os/AudioVoice.h"

TCustomDSoundBuffer::TCustomDSoundBuffer(TDSound* owner) : owner_(owner) {
    if (owner_) owner_->Register(this);
}

TCustomDSoundBuffer::~TCustomDSoundBuffer() {
    // Subclasses release their voice and thread in their own destructors.
    thread_.reset();
    retiredThread_.reset();
    voice_.reset();
    // owner_ is null after DetachFromDevice, so a buffer that outlives its device does not touch
    // it.
    if (owner_) owner_->Unregister(this);
}

void TCustomDSoundBuffer::DetachFromDevice() {
    ReleaseBuffer();
    owner_ = nullptr;
}

void TCustomDSoundBuffer::SetEndCallback(const BufferCallback* callback) { endCallback_.Set(callback); }

void TCustomDSoundBuffer::SetRestoreCallback(const BufferCallback* callback) { restoreCallback_.Set(callback); }

void TCustomDSoundBuffer::RestoreLost() {}

bool TCustomDSoundBuffer::IsPlaying() { return voice_ && voice_->IsPlaying(); }

bool TCustomDSoundBuffer::SetBufferFormat(uint16_t channels, uint32_t rate, uint16_t bits) {
    if (voice_) return false;
    channels_ = channels;
    rate_ = rate;
    bits_ = bits;
    return true;
}

bool TCustomDSoundBuffer::FormatPlayable() const {
    return (channels_ == 1 || channels_ == 2) && rate_ != 0 && (bits_ == 8 || bits_ == 16);
}

bool TCustomDSoundBuffer::SetVolume(int32_t hundredthsDb) {
    if (!voice_) return false;
    voice_->SetVolume(hundredthsDb);
    return true;
}

// -10000 is the silence value of LuVolumeToAttenuation.
int32_t TCustomDSoundBuffer::GetVolume() { return voice_ ? voice_->GetVolume() : -10000; }

bool TCustomDSoundBuffer::SetPan(int32_t hundredthsDb) {
    if (!voice_) return false;
    voice_->SetPan(hundredthsDb);
    return true;
}

bool TCustomDSoundBuffer::SetFrequency(uint32_t hz) {
    if (!voice_) return false;
    voice_->SetFrequency(hz);
    return true;
}

bool TCustomDSoundBuffer::SetupNotification(int32_t eventCount) {
    if (!voice_) return false;
    // Any count other than 5 becomes 1, so only the stop event is used.
    if (eventCount != 5) eventCount = 1;
    // Any previous thread is ended first, so a second setup replaces it.
    ReleaseNotification();
    const LuCBFunc2<TCustomDSoundBuffer, void, TDSoundThread*, int32_t> callback(
        this, &TCustomDSoundBuffer::OnThreadEvent);
    thread_ = std::make_unique<TDSoundThread>(eventCount, callback);
    // Entry 0 is the stop event; the remaining entries are value-initialized.
    OsAudioNotify notes[5] = {{kOsNotifyStop, 0}};
    if (eventCount == 5) {
        // Quarter starts are computed in 64 bits. A size of 176400 gives 0, 44100, 88200 and
        // 132300 for events 1 to 4.
        for (int q = 0; q < 4; ++q) notes[q + 1] = {uint32_t(uint64_t(size_) * q / 4), q + 1};
    }
    // On failure the thread is dropped without ever having been started.
    if (!voice_->SetNotifications(notes, eventCount, &thread_->Events())) {
        thread_.reset();
        return false;
    }
    thread_->Start();
    return true;
}

void TCustomDSoundBuffer::ReleaseNotification() {
    if (!thread_) return;
    // Notifications are cleared before the thread ends, so the voice stops signalling its events.
    if (voice_) voice_->SetNotifications(nullptr, 0, nullptr);
    thread_->End();
    // A thread cannot be joined from within itself, so one released from its own callback is kept
    // until the buffer is destroyed.
    if (thread_->IsCurrentThread())
        retiredThread_ = std::move(thread_);
    else
        thread_.reset();
}

void TCustomDSoundBuffer::ResetQuarterEvents() {
    if (!thread_) return;
    // Only the quarter events 1 to 4 are reset; stop event 0 keeps its state.
    for (int i = 1; i <= 4; ++i) thread_->ResetEvent(i);
}
