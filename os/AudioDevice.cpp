/*
 * Builds the audio output around a mixer shared with its voices. The config, given or read from
 * the environment, picks SDL's default, dummy or disk driver, or no backend at all for offline
 * rendering. OpenBackend is where the backend is made and the mixer's clock set. Open calls it
 * once, and SetFormat calls it again when the rate changes. Start and Pause record the running
 * state so a reopened backend resumes the same way, and Render serves the offline mode.
 */
#include "os/AudioDevice.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "os/AudioBackend.h"

namespace {
constexpr uint32_t kMaxVoiceBytes = 0x0FFFFFFF;
}

OsAudioConfig OsAudioConfig::FromEnvironment() {
    OsAudioConfig config;
    // An unknown value leaves the default Device output.
    if (const char* mode = std::getenv("LUCENT_AUDIO")) {
        const std::string m = mode;
        if (m == "silent") config.output = OsAudioOutput::Silent;
        if (m == "offline") config.output = OsAudioOutput::Offline;
        if (m.rfind("disk:", 0) == 0) {
            config.output = OsAudioOutput::Disk;
            config.diskFile = m.substr(5);
        }
    }
    if (const char* ms = std::getenv("LUCENT_AUDIO_LATENCY_MS")) {
        // Milliseconds become frames at 48 per millisecond, so 20 gives 960. Values outside
        // 0..1000 are ignored, and text strtol cannot read parses as 0.
        const long v = std::strtol(ms, nullptr, 10);
        if (v >= 0 && v <= 1000) config.latencyFrames = int32_t(v * 48);
    }
    return config;
}

OsAudioDevice::OsAudioDevice(const OsAudioConfig& config, const OsAudioFormat& primary)
    : config_(config), format_(primary), mixer_(std::make_shared<OsAudioMixer>(primary.rate)) {}

// The backend holds a raw pointer to the mixer, so it is closed, and SDL's callback stopped,
// before the mixer is released.
OsAudioDevice::~OsAudioDevice() { backend_.reset(); }

std::unique_ptr<OsAudioDevice> OsAudioDevice::Open(const OsAudioConfig& config, const OsAudioFormat& primary) {
    if (primary.rate == 0 || primary.rate > 384000) return nullptr;
    auto device = std::make_unique<OsAudioDevice>(config, primary);
    if (!device->OpenBackend()) return nullptr;
    return device;
}

bool OsAudioDevice::OpenBackend() {
    // The old device closes before a new one opens.
    backend_.reset();
    mixer_->SetOutputRate(format_.rate);
    if (config_.output == OsAudioOutput::Offline) {
        // Offline counts every mixed frame as heard, so latency plays no part in the clock.
        mixer_->SetClock(false, 0);
        return true;
    }
    const char* driver = config_.output == OsAudioOutput::Silent ? "dummy"
                         : config_.output == OsAudioOutput::Disk ? "disk"
                                                                 : "";
    backend_ = OsOpenSdlAudio(driver, config_.diskFile, format_.rate, config_.bufferFrames, mixer_.get());
    if (!backend_) return false;
    // The dummy and disk drivers "play" a buffer when the callback returns it (also when the
    // environment picked them for a headless run); a sound card holds about two more buffers.
    const uint32_t guess = backend_->PlaysOnReturn() ? 0 : backend_->BufferFrames() * 2;
    // An explicit config latency wins; otherwise a sound card with 480-frame buffers gets a guess
    // of 960.
    latencyFrames_ = config_.latencyFrames >= 0 ? uint32_t(config_.latencyFrames) : guess;
    mixer_->SetClock(true, latencyFrames_);
    // A reopened backend starts again if the device was running.
    if (running_) backend_->Start();
    return true;
}

bool OsAudioDevice::SetFormat(const OsAudioFormat& primary) {
    if (primary.rate == 0 || primary.rate > 384000) return false;
    // At the same rate only the stored format changes and the backend stays open.
    if (primary.rate == format_.rate) {
        format_ = primary;
        return true;
    }
    format_ = primary;
    return OpenBackend();
}

void OsAudioDevice::Start() {
    running_ = true;
    if (backend_) backend_->Start();
}

void OsAudioDevice::Pause() {
    running_ = false;
    if (backend_) backend_->Pause();
}

void OsAudioDevice::SetLatencyFrames(uint32_t frames) {
    latencyFrames_ = frames;
    // Offline output keeps its exact, uninterpolated clock.
    if (config_.output != OsAudioOutput::Offline) mixer_->SetClock(true, frames);
}

std::unique_ptr<OsAudioVoice> OsAudioDevice::CreateVoice(const OsAudioFormat& format, uint32_t bytes,
                                                         uint32_t flags) {
    if (!format.IsPlayable() || bytes < format.BlockAlign() || bytes > kMaxVoiceBytes) return nullptr;
    if ((flags & kOsVoice3D) && format.channels != 1) return nullptr;
    return std::make_unique<OsAudioVoice>(mixer_, format, bytes, flags);
}

bool OsAudioDevice::Render(int16_t* out, uint32_t frames) {
    if (config_.output != OsAudioOutput::Offline) return false;
    if (!running_) {
        // Four bytes per 16-bit stereo frame; voices do not advance while the device is paused.
        std::memset(out, 0, size_t(frames) * 4);
        return true;
    }
    mixer_->Mix(out, frames, OsAudioMixer::NowNs());
    return true;
}
