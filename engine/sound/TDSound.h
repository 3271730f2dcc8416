// Sound: the sound device, its whole, 3D and streaming buffers, sound threads and audio stream decoders.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/sound/SoundVolume.h"
#include "engine/sound/TDSoundBuffer.h"
#include "engine/sound/TDSoundBuffer3D.h"
#include "engine/sound/TDSoundStream.h"
#include "os/AudioDevice.h"

class LuStream;
class LuPcmStream;

// Owns the audio output, the primary buffer and the list of live buffers. Buffers made by the
// creators belong to the caller; when the device shuts down first, every buffer still alive is
// released (it goes silent) and forgets the device, so destroying it later stays safe.
class TDSound {
public:
    TDSound();
    virtual ~TDSound();
    TDSound(const TDSound&) = delete;
    TDSound& operator=(const TDSound&) = delete;

    // Any non-null handle of the window the sound belongs to; the device will not start without.
    void SetWindow(void* window) { window_ = window; }
    // Where the sound goes (sound card, silent, disk, offline); read at InitDevice.
    void SetOutput(const OsAudioConfig& config) { config_ = config; }

    bool InitDevice();
    void ShutdownDevice();
    // Applies channels, rate and bits to the output (rate only: the mix is 16-bit stereo).
    bool SetPrimaryFormat();
    bool IsInitialized() const { return initialized_; }

    std::unique_ptr<TDSoundBuffer> NewBuffer(uint16_t channels, uint32_t rate, uint16_t bits, uint32_t bytes);
    // One second of silence in the device format.
    std::unique_ptr<TDSoundBuffer> NewSilentBuffer();
    // Reads the whole stream into a new buffer.
    std::unique_ptr<TDSoundBuffer> NewPcmBuffer(LuPcmStream* pcm);
    // Decodes a whole WAVE or Ogg source into a buffer; the source stays the caller's.
    std::unique_ptr<TDSoundBuffer> NewWaveBuffer(LuStream* source);
    std::unique_ptr<TDSoundBuffer> NewOggBuffer(LuStream* source);
    std::unique_ptr<TDSoundBuffer3D> NewOgg3DBuffer(LuStream* source);
    // A streaming buffer over the source; with a unique_ptr the stream owns its source.
    std::unique_ptr<TDSoundStream> NewWaveStream(LuStream* source);
    std::unique_ptr<TDSoundStream> NewOggStream(LuStream* source);
    std::unique_ptr<TDSoundStream> NewWaveStream(std::unique_ptr<LuStream> source);
    std::unique_ptr<TDSoundStream> NewOggStream(std::unique_ptr<LuStream> source);

    // Offline output only: mixes the next `frames` frames (heard by nobody) in steps of 10 ms and
    // after each step waits until every sound thread has handled what it signalled, so refills
    // keep pace with a caller that runs faster than real time. False for the other outputs.
    bool PumpOffline(uint32_t frames);

    // Starts the primary (the output) when it is not running.
    void EnsurePrimaryPlaying();
    TDSoundBuffer* Primary() const { return primary_.get(); }
    OsAudioDevice* Device() const { return device_.get(); }
    int32_t BufferCount() const;

    // Volume percentage 0..100 to hundredths of a decibel.
    static int32_t VolumeToAttenuation(int32_t percent) { return LuVolumeToAttenuation(percent); }

    // The primary format: 2 channels, 44100 Hz, 16 bits until changed (the game uses 48000).
    uint16_t channels = 2;
    uint32_t sampleRate = 44100;
    uint16_t bitsPerSample = 16;
    bool listener3D = false;

private:
    friend class TCustomDSoundBuffer;
    void Register(TCustomDSoundBuffer* buffer);
    void Unregister(TCustomDSoundBuffer* buffer);
    template <class Buffer>
    std::unique_ptr<Buffer> CreateFilled(LuPcmStream* pcm);
    template <class Wrapper, class Buffer>
    std::unique_ptr<Buffer> DecodeWhole(LuStream* source);
    std::unique_ptr<TDSoundStream> StreamOn(std::unique_ptr<TDSoundStream> stream, bool attached);

    void* window_ = nullptr;
    OsAudioConfig config_;
    bool initialized_ = false;
    std::unique_ptr<OsAudioDevice> device_;
    std::unique_ptr<TDSoundBuffer> primary_;
    mutable std::mutex listLock_;
    std::vector<TCustomDSoundBuffer*> buffers_;
    std::vector<int16_t> pumpScratch_;
};
