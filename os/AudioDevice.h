// The audio output: the software mixer behind SDL's audio device, or rendered offline by a caller.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "os/AudioFormat.h"
#include "os/AudioMixer.h"
#include "os/AudioVoice.h"

enum class OsAudioOutput {
    Device,   // the system's default audio device through SDL
    Silent,   // SDL's "dummy" driver: paced in real time, heard by nobody (headless runs)
    Disk,     // SDL's "disk" driver: the mix is written to diskFile in real time
    Offline,  // no thread at all: the caller pulls frames with Render
};

struct OsAudioConfig {
    OsAudioOutput output = OsAudioOutput::Device;
    std::string diskFile;          // for Disk
    uint32_t bufferFrames = 480;   // frames per audio callback (10 ms at 48 kHz)
    int32_t latencyFrames = -1;    // frames between mixing and hearing; -1 picks one per output

    // LUCENT_AUDIO = device | silent | disk:<file> | offline, and LUCENT_AUDIO_LATENCY_MS.
    static OsAudioConfig FromEnvironment();
};

class OsAudioBackend;

class OsAudioDevice {
public:
    // Null when the output cannot be opened (no audio server, unknown driver).
    static std::unique_ptr<OsAudioDevice> Open(const OsAudioConfig& config, const OsAudioFormat& primary);
    // Use Open: a device made directly has no output until OpenBackend succeeds.
    OsAudioDevice(const OsAudioConfig& config, const OsAudioFormat& primary);
    ~OsAudioDevice();
    OsAudioDevice(const OsAudioDevice&) = delete;
    OsAudioDevice& operator=(const OsAudioDevice&) = delete;

    // The output always mixes 16-bit stereo; the format's rate becomes the mixing rate.
    bool SetFormat(const OsAudioFormat& primary);
    const OsAudioFormat& Format() const { return format_; }

    // The output runs (voices advance) only between Start and Pause.
    void Start();
    void Pause();
    bool IsRunning() const { return running_; }

    // A voice of `bytes` bytes of silence; null for an unplayable format, a size below one frame,
    // or a 3D voice with more than one channel.
    std::unique_ptr<OsAudioVoice> CreateVoice(const OsAudioFormat& format, uint32_t bytes, uint32_t flags);

    // Offline output only: mixes the next `frames` stereo frames (silence while paused).
    bool Render(int16_t* out, uint32_t frames);

    OsAudioOutput Output() const { return config_.output; }
    uint32_t LatencyFrames() const { return latencyFrames_; }
    void SetLatencyFrames(uint32_t frames);
    OsAudioMixer& Mixer() { return *mixer_; }

private:
    bool OpenBackend();

    OsAudioConfig config_;
    OsAudioFormat format_;
    std::shared_ptr<OsAudioMixer> mixer_;
    std::unique_ptr<OsAudioBackend> backend_;
    uint32_t latencyFrames_ = 0;
    bool running_ = false;
};
