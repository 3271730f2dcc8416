// The thread that pulls the mixer into an SDL audio device (internal to os/).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class OsAudioMixer;

class OsAudioBackend {
public:
    virtual ~OsAudioBackend() = default;
    virtual void Start() = 0;
    virtual void Pause() = 0;
    // Frames per callback as the device granted them.
    virtual uint32_t BufferFrames() const = 0;
    // True for drivers that count a buffer as played when the callback returns it (SDL's dummy
    // and disk drivers): they have no output latency to subtract.
    virtual bool PlaysOnReturn() const = 0;
};

// Opens SDL's audio device with `driver` ("" for the default, "dummy", "disk") at `rate`, 16-bit
// stereo; null on failure. The mixer must outlive the backend.
std::unique_ptr<OsAudioBackend> OsOpenSdlAudio(const std::string& driver, const std::string& diskFile,
                                               uint32_t rate, uint32_t bufferFrames, OsAudioMixer* mixer);
