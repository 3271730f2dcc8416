// Helpers for the game audio tests: Ogg files written to temporary folders, an offline device
// pumped by hand, and a GameAudio over both.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/LuFileSystem.h"
#include "engine/sound/TDSound.h"
#include "game/audio/GameAudio.h"

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kRate = 48000;  // the device rate: no resampling

// A sine tone as interleaved 16-bit samples (every channel the same).
std::vector<int16_t> Tone(uint32_t frames, uint16_t channels, double hz, double amplitude = 12000,
                          uint32_t rate = kRate);
// Ogg Vorbis through libvorbisenc; the same tone is encoded once per run and cached.
const Bytes& OggTone(double seconds, uint16_t channels, double hz, uint32_t rate = kRate);

// The strength of one frequency in one channel of a stereo mix (Goertzel), 1.0 = full scale.
double ToneLevel(const std::vector<int16_t>& stereo, int channel, double hz);
bool IsSilent(const std::vector<int16_t>& samples);

// Three folders under a fresh temporary folder ("BGM", "Game", "SE"), removed afterwards, each
// mounted as a file system, an offline device at 48 kHz and the GameAudio over them.
class AudioRig {
public:
    // startDevice false leaves the device uninitialised (the channels then do nothing).
    explicit AudioRig(bool startDevice = true);
    ~AudioRig();

    void Write(const std::string& folder, const std::string& name, const Bytes& data);
    void WriteTone(const std::string& folder, const std::string& name, double seconds, uint16_t channels, double hz);
    void Remove(const std::string& folder, const std::string& name);
    // Every system sound file, short mono clicks.
    void WriteSystemSounds();

    // Mixes `frames` frames in pieces of 10 ms, keeping the music streams' refills in step.
    std::vector<int16_t> Pump(uint32_t frames);
    // n frame steps of the game, each with its share of mixing (1600 frames at 30 a second).
    void Steps(int32_t n, bool mix = false);

    TDSound& sound() { return sound_; }
    GameAudio& audio() { return *audio_; }
    LuFileSystem& bgmFiles() { return bgm_; }
    LuFileSystem& gameFiles() { return game_; }
    LuFileSystem& seFiles() { return se_; }

private:
    std::filesystem::path root_;
    int window_ = 0;
    TDSound sound_;
    LuFileSystem bgm_;
    LuFileSystem game_;
    LuFileSystem se_;
    std::unique_ptr<GameAudio> audio_;
};
