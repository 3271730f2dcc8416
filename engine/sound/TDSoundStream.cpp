/*
 * Streams a long sound through a ring of four one-second quarters in a single looping voice. An
 * attached LuPcmStream feeds it, either given directly or wrapping a WAVE or Ogg source.
 * PlayBuffer rewinds the stream and fills quarters 0 and 1. Each later event 1 to 4 from the sound
 * thread arrives through HandleNotify and decodes the quarter two ahead via staging_.
 * quarterStart_ records the stream position at which each quarter begins, so GetPlayPosition can
 * map the cursor to stream bytes, and quarterEnd_ marks where a stream that does not loop must
 * stop. fillLock_ orders fills against Play, Stop and Detach; positionLock_ guards the position
 * table.
 */
#include "engine/sound/TDSoundStream.h"

#include <algorithm>
#include <cstring>

#include "engine/sound/LuOggStream.h"
#include "engine/sound/LuWaveStream.h"
#include "engine/sound/TDSound.h"
#include "engine/sound/TDSoundThread.h"
#include "os/AudioDevice.h"

namespace {
// These bound channels × bits × rate, the bits per second; outside them CreateBuffer succeeds
// silently without a voice.
constexpr uint64_t kMinRateProduct = 8;
constexpr uint64_t kMaxRateProduct = 0x1FFFFFFF;
}  // namespace

TDSoundStream::TDSoundStream(TDSound* owner) : TCustomDSoundBuffer(owner) {}

TDSoundStream::~TDSoundStream() {
    DetachPcm();
    ReleaseBuffer();
}

void TDSoundStream::SetEndCallback(const BufferCallback* callback) {
    std::lock_guard fill(fillLock_);
    TCustomDSoundBuffer::SetEndCallback(callback);
}

bool TDSoundStream::CreateBuffer() {
    if (voice_) return false;
    // 64-bit product: a hostile rate cannot wrap back into the accepted range.
    const uint64_t product = uint64_t(channels_) * bits_ * rate_;
    if (product < kMinRateProduct || product > kMaxRateProduct || !FormatPlayable()) return true;  // silent
    OsAudioDevice* device = owner_ ? owner_->Device() : nullptr;
    if (device == nullptr) return false;
    // One quarter holds one second of audio: 2 × 16 × 44100 = 1,411,200 bits gives quarters of
    // 176,400 bytes and a ring of 705,600.
    quarterBytes_ = uint32_t(product / 8);
    size_ = quarterBytes_ * 4;
    voice_ = device->CreateVoice({channels_, rate_, bits_}, size_, 0);
    if (!voice_) return false;
    // Staging is allocated once here, so refills never allocate.
    staging_.assign(quarterBytes_, 0);
    // Five events: 0 for the stop, and 1 to 4 for the cursor entering each quarter.
    if (!SetupNotification(5)) {
        voice_.reset();
        staging_ = {};
        return false;
    }
    created_ = true;
    return true;
}

void TDSoundStream::ReleaseBuffer() {
    if (voice_) {
        stopRequested_ = true;
        voice_->Stop();
    }
    ReleaseNotification();
    voice_.reset();
    staging_ = {};
    created_ = false;
}

bool TDSoundStream::AttachSource(std::unique_ptr<LuPcmStream> pcm, std::unique_ptr<LuStream> owned) {
    if (attached_ || !pcm || !pcm->IsOpen()) return false;
    if (!voice_) {
        // Before creation, the stream's format becomes the buffer's; afterwards, any difference
        // fails the attach.
        SetBufferFormat(pcm->Channels(), pcm->SampleRate(), pcm->BitsPerSample());
    } else if (pcm->Channels() != channels_ || pcm->SampleRate() != rate_ || pcm->BitsPerSample() != bits_) {
        return false;
    }
    std::lock_guard fill(fillLock_);
    std::lock_guard position(positionLock_);
    loopStart = 0;
    loopEnd = 0;
    // wrapLength_ starts as the stream's size; FillStaging replaces it with the position where the
    // stream actually wrapped.
    wrapLength_ = pcm->GetPcmSize();
    pcm_ = std::move(pcm);
    ownsSource_ = owned != nullptr;
    ownedSource_ = std::move(owned);
    attached_ = true;
    return true;
}

bool TDSoundStream::AttachPcm(std::unique_ptr<LuPcmStream> pcm) { return AttachSource(std::move(pcm), nullptr); }

bool TDSoundStream::AttachWave(LuStream* source) {
    if (attached_ || source == nullptr) return false;
    if (!AttachSource(std::make_unique<LuWaveStream>(source, true), nullptr)) return false;
    // source_ is set only after a successful attach, so a failure leaves nothing behind.
    source_ = source;
    return true;
}

bool TDSoundStream::AttachOgg(LuStream* source) {
    if (attached_ || source == nullptr) return false;
    if (!AttachSource(std::make_unique<LuOggStream>(source), nullptr)) return false;
    source_ = source;
    return true;
}

bool TDSoundStream::AttachWave(std::unique_ptr<LuStream> source) {
    if (attached_ || !source) return false;
    // The raw pointer is taken before ownership moves into ownedSource_.
    LuStream* raw = source.get();
    if (!AttachSource(std::make_unique<LuWaveStream>(raw, true), std::move(source))) return false;
    source_ = raw;
    return true;
}

bool TDSoundStream::AttachOgg(std::unique_ptr<LuStream> source) {
    if (attached_ || !source) return false;
    LuStream* raw = source.get();
    if (!AttachSource(std::make_unique<LuOggStream>(raw), std::move(source))) return false;
    source_ = raw;
    return true;
}

void TDSoundStream::DetachPcm() {
    // Stopping first sets stopping_, so a refill that starts after this one does nothing. The
    // locks then wait for any refill that is already running before the stream is freed.
    StopBuffer();
    std::lock_guard fill(fillLock_);
    std::lock_guard position(positionLock_);
    pcm_.reset();  // before its source
    ownedSource_.reset();
    source_ = nullptr;
    ownsSource_ = false;
    attached_ = false;
}

bool TDSoundStream::PlayBuffer(bool loop) {
    if (!voice_ || !attached_) return false;
    owner_->EnsurePrimaryPlaying();
    std::lock_guard fill(fillLock_);
    // Restarting is not an end: keep the stop it causes away from the end callback.
    stopRequested_ = true;
    stopping_ = true;
    // stopping_ keeps any quarter event that runs before the restart ends from filling the ring.
    voice_->Stop();
    // Every event asked for before the restart is void, also one the sound thread has taken
    // already and is waiting with for this lock: a refill served now would put audio from
    // before the restart into the ring filled below.
    staleUpTo_ = thread_->ResetEvents(0, 4);
    RestoreLost();
    {
        std::lock_guard position(positionLock_);
        loop_ = loop;
        // Quarter starts and end marks from the last run would misplace the cursor or stop the new
        // run early.
        std::fill(std::begin(quarterStart_), std::end(quarterStart_), 0u);
        std::fill(std::begin(quarterEnd_), std::end(quarterEnd_), false);
    }
    if (pcm_->GetPcmPosition() != 0) pcm_->RewindPcm();
    RecordQuarterStart(0);
    FillQuarter(0);
    // quarterEnd_[q] records whether the stream had ended by the time quarter q-1 was filled.
    quarterEnd_[1] = StreamAtEnd();
    RecordQuarterStart(1);
    FillQuarter(quarterBytes_);
    quarterEnd_[2] = StreamAtEnd();
    voice_->SetCurrentPosition(0);
    stopRequested_ = false;
    stopping_ = false;
    // The voice always loops; only the stream wraps or ends.
    return voice_->Play(true);
}

bool TDSoundStream::StopBuffer() {
    if (!voice_) return false;
    RestoreLost();
    stopRequested_ = true;
    std::lock_guard fill(fillLock_);
    stopping_ = true;
    const bool stopped = voice_->Stop();
    // Pending quarter events are cleared so that none refills the ring after the stop.
    ResetQuarterEvents();
    return stopped;
}

uint32_t TDSoundStream::GetPlayPosition() {
    if (!voice_ || quarterBytes_ == 0) return 0;
    std::lock_guard position(positionLock_);
    const uint32_t cursor = voice_->GetCurrentPosition();
    // The min covers a cursor equal to the ring size. With 176,400-byte quarters, cursor 400,000
    // is in quarter 2 at offset 47,200.
    const uint32_t quarter = std::min(cursor / quarterBytes_, 3u);
    uint64_t pos = uint64_t(quarterStart_[quarter]) + cursor % quarterBytes_;
    if (loop_ && wrapLength_ != 0 && pos >= wrapLength_) {
        // Past the wrap the stream replays loopStart..wrap; a cursor more than one loop past
        // the wrap (a loop shorter than a quarter) must wrap as many times.
        const uint64_t span = wrapLength_ > loopStart ? wrapLength_ - loopStart : 0;
        // Example: wrap 1,000,000, loopStart 200,000, pos 1,900,000 gives span 800,000 and
        // position 200,000 + 900,000 % 800,000 = 300,000.
        pos = span ? loopStart + (pos - wrapLength_) % span : pos % wrapLength_;
    }
    return uint32_t(std::min<uint64_t>(pos, UINT32_MAX));
}

void TDSoundStream::HandleNotify(TDSoundThread* thread, int32_t event) {
    std::lock_guard fill(fillLock_);
    // The event was taken before the last restart or stop reset, and is dropped.
    if (thread && thread->HandlingSerial() <= staleUpTo_) return;  // taken before a restart
    if (event == 0) {
        // Stopped by itself, and not restarted since: the sound has ended.
        if (!stopRequested_ && voice_ && !voice_->IsPlaying() && endCallback_.IsSet()) endCallback_.Invoke(this);
        return;
    }
    OnQuarterEntered(event);
}

void TDSoundStream::OnQuarterEntered(int32_t event) {
    if (stopping_ || !voice_ || !attached_ || event < 1 || event > 4) return;
    // Event k: the cursor entered quarter k-1, so quarter k-2 has been heard.
    if (quarterEnd_[event - 1] && !loop_) {
        voice_->Stop();  // not requested: the stop notification reports the end
        ResetQuarterEvents();
        return;
    }
    const int next = (event + 1) % 4;
    RecordQuarterStart(next);
    FillQuarter(uint32_t(next) * quarterBytes_);
    quarterEnd_[(event + 2) % 4] = StreamAtEnd();
}

void TDSoundStream::RecordQuarterStart(int quarter) {
    std::lock_guard position(positionLock_);
    quarterStart_[quarter] = StreamPosition();
}

uint32_t TDSoundStream::StreamPosition() const { return pcm_ ? pcm_->GetPcmPosition() : 0; }

bool TDSoundStream::StreamAtEnd() const { return !pcm_ || pcm_->IsEnd(); }

void TDSoundStream::FillQuarter(uint32_t offset) {
    RestoreLost();
    FillStaging();
    void* first = nullptr;
    void* second = nullptr;
    uint32_t firstBytes = 0, secondBytes = 0;
    if (!voice_->Lock(offset, quarterBytes_, &first, &firstBytes, &second, &secondBytes)) return;
    std::memcpy(first, staging_.data(), firstBytes);
    if (second) std::memcpy(second, staging_.data() + firstBytes, secondBytes);
}

void TDSoundStream::FillStaging() {
    uint32_t filled = 0;
    try {
        int emptyReads = 0;
        while (filled < quarterBytes_) {
            uint32_t pos = pcm_->GetPcmPosition();
            // A looping stream wraps at its end or at loopEnd, records where that happened, and
            // seeks to loopStart. It rewinds instead when it cannot seek or the seek answers a
            // negative value.
            if (loop_ && (pcm_->IsEnd() || (loopEnd != 0 && pos >= loopEnd))) {
                {
                    std::lock_guard position(positionLock_);
                    wrapLength_ = pos;
                }
                if (!pcm_->IsSeekable() || pcm_->Seek(loopStart, LuStream::kBegin) < 0) pcm_->RewindPcm();
                pos = pcm_->GetPcmPosition();
            }
            uint32_t want = quarterBytes_ - filled;
            // Reads stop at loopEnd, so the next pass wraps exactly there.
            if (loop_ && loopEnd != 0) want = std::min(want, loopEnd > pos ? loopEnd - pos : 0u);
            const int32_t got = (!pcm_->IsEnd() && want > 0) ? pcm_->Read(staging_.data() + filled, int32_t(want)) : 0;
            if (got > 0) {
                filled += uint32_t(got);
                emptyReads = 0;
            } else {
                ++emptyReads;
            }
            // A stream that does not loop gets a single read, and any shortfall becomes silence. A
            // looping stream reads until the quarter is full, or until two reads in a row bring
            // nothing, so an empty stream cannot spin.
            if (!loop_ || emptyReads >= 2) break;
        }
    } catch (...) {
        filled = 0;  // a failing decoder costs a second of silence, not the stream
    }
    // The rest is silence: 0x80 for unsigned 8-bit samples, 0 otherwise.
    std::memset(staging_.data() + filled, bits_ == 8 ? 0x80 : 0, quarterBytes_ - filled);
}
