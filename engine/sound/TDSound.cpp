/*
 * Runs the sound device. InitDevice opens the output and starts a looping primary buffer, and
 * ShutdownDevice detaches every registered buffer before closing the output. Buffers add and
 * remove themselves in the list under listLock_, which PumpOffline also reads to find the sound
 * threads to wait for. The creators refuse to run until the device is initialized. Whole sounds
 * are decoded or read completely into one new buffer, while streams attach a decoder to a
 * TDSoundStream before its buffer is created.
 */
#include "engine/sound/TDSound.h"

#include <algorithm>
#include <vector>

#include "engine/sound/LuOggStream.h"
#include "engine/sound/LuWaveStream.h"
#include "engine/sound/TDSoundThread.h"

namespace {
// No whole-sound or silent buffer is made larger than this many bytes.
constexpr int64_t kMaxBufferBytes = 0x0FFFFFFF;
constexpr uint32_t kPumpStepFrames = 480;   // 10 ms at 48 kHz
constexpr uint32_t kPumpIdleWaitMs = 5000;  // a sound thread that hangs this long is left behind
}

TDSound::TDSound() = default;

TDSound::~TDSound() { ShutdownDevice(); }

void TDSound::Register(TCustomDSoundBuffer* buffer) {
    std::lock_guard guard(listLock_);
    buffers_.push_back(buffer);
}

void TDSound::Unregister(TCustomDSoundBuffer* buffer) {
    std::lock_guard guard(listLock_);
    // Erase-remove drops every entry for the buffer.
    buffers_.erase(std::remove(buffers_.begin(), buffers_.end(), buffer), buffers_.end());
}

int32_t TDSound::BufferCount() const {
    std::lock_guard guard(listLock_);
    return int32_t(buffers_.size());
}

bool TDSound::PumpOffline(uint32_t frames) {
    if (!device_ || device_->Output() != OsAudioOutput::Offline) return false;
    // One step of 16-bit stereo: 480 × 2 samples.
    pumpScratch_.resize(size_t(kPumpStepFrames) * 2);
    for (uint32_t done = 0; done < frames;) {
        // The threads are taken before mixing: a callback may retire its buffer's thread while
        // it is waited for (the object lives on until the buffer goes, which only the caller does).
        std::vector<TDSoundThread*> threads;
        {
            std::lock_guard guard(listLock_);
            for (TCustomDSoundBuffer* b : buffers_)
                if (TDSoundThread* t = b->Thread()) threads.push_back(t);
        }
        const uint32_t n = std::min(kPumpStepFrames, frames - done);
        device_->Render(pumpScratch_.data(), n);
        done += n;
        // The threads are waited for only after the step is mixed, since mixing is what signals
        // their events.
        for (TDSoundThread* t : threads) t->WaitIdle(kPumpIdleWaitMs);
    }
    return true;
}

bool TDSound::InitDevice() {
    if (window_ == nullptr) return false;
    if (initialized_) return true;
    {
        std::lock_guard guard(listLock_);
        // Initialization starts with an empty buffer list.
        buffers_.clear();
    }
    device_ = OsAudioDevice::Open(config_, {channels, sampleRate, bitsPerSample});
    if (!device_) return false;
    primary_ = std::make_unique<TDSoundBuffer>(this, true);
    primary_->SetBufferFormat(channels, sampleRate, bitsPerSample);
    // If the format fails, the primary and the output are closed, so the device stays
    // uninitialized.
    if (!SetPrimaryFormat()) {
        primary_.reset();
        device_.reset();
        return false;
    }
    // The listener stays at the origin facing ahead: nothing to set on our mixer.
    primary_->PlayBuffer(true);
    initialized_ = true;
    return true;
}

void TDSound::ShutdownDevice() {
    // Clearing this first makes the creators refuse new buffers during teardown.
    initialized_ = false;
    if (primary_) {
        primary_->StopBuffer();
        primary_.reset();
    }
    std::vector<TCustomDSoundBuffer*> alive;
    {
        std::lock_guard guard(listLock_);
        // The list is emptied under the lock and the buffers are detached after it is released.
        // Once detached, their destructors no longer call Unregister.
        alive.swap(buffers_);
    }
    for (TCustomDSoundBuffer* buffer : alive) buffer->DetachFromDevice();
    device_.reset();
}

bool TDSound::SetPrimaryFormat() {
    if (!primary_) return false;
    // The primary is stopped and restarted around the change only when the output was running.
    const bool wasPlaying = device_ && device_->IsRunning();
    if (wasPlaying) primary_->StopBuffer();
    const bool ok = primary_->SetBufferFormat(channels, sampleRate, bitsPerSample);
    if (wasPlaying) primary_->PlayBuffer(true);
    return ok;
}

void TDSound::EnsurePrimaryPlaying() {
    if (device_ && !device_->IsRunning() && primary_) primary_->PlayBuffer(true);
}

std::unique_ptr<TDSoundBuffer> TDSound::NewBuffer(uint16_t ch, uint32_t rate, uint16_t bits, uint32_t bytes) {
    if (!initialized_) return nullptr;
    auto buffer = std::make_unique<TDSoundBuffer>(this);
    buffer->SetBufferFormat(ch, rate, bits);
    buffer->SetBufferSize(bytes);
    // On failure the new buffer is destroyed here and unregisters itself.
    if (!buffer->CreateBuffer()) return nullptr;
    return buffer;
}

std::unique_ptr<TDSoundBuffer> TDSound::NewSilentBuffer() {
    // For example, 16 bits × 2 channels × 48000 Hz / 8 = 192000 bytes.
    const uint64_t bytes = uint64_t(bitsPerSample) * channels * sampleRate / 8;
    if (bytes > uint64_t(kMaxBufferBytes)) return nullptr;
    // Voices start out as silence in their own format (0, or 0x80 for 8-bit).
    return NewBuffer(channels, sampleRate, bitsPerSample, uint32_t(bytes));
}

template <class Buffer>
std::unique_ptr<Buffer> TDSound::CreateFilled(LuPcmStream* pcm) {
    if (!initialized_ || pcm == nullptr || !pcm->IsOpen()) return nullptr;
    // The size comes from a file header: check it before reading anything.
    const int64_t size = pcm->GetSize();
    // The size is checked before the allocation below is made.
    if (size <= 0 || size > kMaxBufferBytes) return nullptr;
    std::vector<uint8_t> data(static_cast<size_t>(size));
    size_t got = 0;
    try {
        while (got < data.size()) {
            const int32_t n = pcm->Read(data.data() + got, int32_t(data.size() - got));
            // A short or failed read keeps whatever arrived; the buffer is sized to got rather
            // than size.
            if (n <= 0) break;
            got += size_t(n);
        }
    } catch (...) {
        return nullptr;
    }
    if (got == 0) return nullptr;
    auto buffer = std::make_unique<Buffer>(this);
    buffer->SetBufferFormat(pcm->Channels(), pcm->SampleRate(), pcm->BitsPerSample());
    buffer->SetBufferSize(uint32_t(got));
    if (!buffer->CreateBuffer()) return nullptr;
    // Data is filled only after CreateBuffer has made the voice.
    buffer->FillBuffer(data.data(), uint32_t(got));
    return buffer;
}

std::unique_ptr<TDSoundBuffer> TDSound::NewPcmBuffer(LuPcmStream* pcm) { return CreateFilled<TDSoundBuffer>(pcm); }

template <class Wrapper, class Buffer>
std::unique_ptr<Buffer> TDSound::DecodeWhole(LuStream* source) {
    if (!initialized_ || source == nullptr) return nullptr;
    // Wrapper selects the decoder; any type other than LuWaveStream is decoded as Ogg.
    if constexpr (std::is_same_v<Wrapper, LuWaveStream>) {
        // The decoder lives only for this call. CreateFilled copies all PCM out before it is
        // destroyed.
        LuWaveStream pcm(source, false);
        return CreateFilled<Buffer>(&pcm);
    } else {
        LuOggStream pcm(source);
        return CreateFilled<Buffer>(&pcm);
    }
}

std::unique_ptr<TDSoundBuffer> TDSound::NewWaveBuffer(LuStream* source) {
    return DecodeWhole<LuWaveStream, TDSoundBuffer>(source);
}

std::unique_ptr<TDSoundBuffer> TDSound::NewOggBuffer(LuStream* source) {
    return DecodeWhole<LuOggStream, TDSoundBuffer>(source);
}

std::unique_ptr<TDSoundBuffer3D> TDSound::NewOgg3DBuffer(LuStream* source) {
    return DecodeWhole<LuOggStream, TDSoundBuffer3D>(source);
}

std::unique_ptr<TDSoundStream> TDSound::StreamOn(std::unique_ptr<TDSoundStream> stream, bool attached) {
    // When attaching failed, CreateBuffer is not called and the stream is destroyed.
    if (!attached || !stream->CreateBuffer()) return nullptr;
    return stream;
}

std::unique_ptr<TDSoundStream> TDSound::NewWaveStream(LuStream* source) {
    if (!initialized_) return nullptr;
    auto stream = std::make_unique<TDSoundStream>(this);
    const bool attached = stream->AttachWave(source);
    return StreamOn(std::move(stream), attached);
}

std::unique_ptr<TDSoundStream> TDSound::NewOggStream(LuStream* source) {
    if (!initialized_) return nullptr;
    auto stream = std::make_unique<TDSoundStream>(this);
    const bool attached = stream->AttachOgg(source);
    return StreamOn(std::move(stream), attached);
}

std::unique_ptr<TDSoundStream> TDSound::NewWaveStream(std::unique_ptr<LuStream> source) {
    if (!initialized_) return nullptr;
    auto stream = std::make_unique<TDSoundStream>(this);
    const bool attached = stream->AttachWave(std::move(source));
    return StreamOn(std::move(stream), attached);
}

std::unique_ptr<TDSoundStream> TDSound::NewOggStream(std::unique_ptr<LuStream> source) {
    if (!initialized_) return nullptr;
    auto stream = std::make_unique<TDSoundStream>(this);
    const bool attached = stream->AttachOgg(std::move(source));
    return StreamOn(std::move(stream), attached);
}
