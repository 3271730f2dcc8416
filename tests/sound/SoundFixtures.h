// Helpers for the sound tests: in-memory sources, WAVE and Ogg writers, and an offline device.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/LuStream.h"
#include "engine/sound/TDSound.h"

using Bytes = std::vector<uint8_t>;

// A byte stream over a vector; optionally refuses to seek (readers then rewind and skip).
class VectorStream : public LuStream {
public:
    explicit VectorStream(Bytes data, bool seekable = true) : data_(std::move(data)), seekable_(seekable) {}
    bool IsOpen() const override { return true; }
    bool IsSeekable() const override { return seekable_; }
    int32_t Read(void* buffer, int32_t count) override;
    int32_t Write(const void*, int32_t) override { return 0; }
    int64_t Seek(int64_t offset, int32_t origin) override;
    int64_t GetSize() override { return int64_t(data_.size()); }
    bool SetSize(int64_t) override { return false; }
    int64_t GetPosition() override { return position_; }
    bool Rewind() override {
        position_ = 0;
        return true;
    }

private:
    Bytes data_;
    bool seekable_;
    int64_t position_ = 0;
};

void PutU16(Bytes& b, uint32_t v);
void PutU32(Bytes& b, uint32_t v);
Bytes Chunk(const char* id, const Bytes& body);
// "RIFF" size "WAVE" followed by the chunks; riffSize overrides the computed size when set.
Bytes Riff(const std::vector<Bytes>& chunks, int64_t riffSize = -1);
Bytes FmtBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, uint16_t blockAlign = 0,
              uint32_t bytesPerSecond = 0);
Bytes PcmWave(uint16_t channels, uint32_t rate, uint16_t bits, const Bytes& data);

// 16-bit samples as little-endian bytes, and back.
Bytes ToBytes(const std::vector<int16_t>& samples);
std::vector<int16_t> ToSamples(const Bytes& bytes);
// A stereo pattern in which every frame is distinct, so a misplaced sample shows.
std::vector<int16_t> RampFrames(uint32_t frames, uint16_t channels);
std::vector<int16_t> Sine(uint32_t frames, uint16_t channels, uint32_t rate, double hz, double amplitude);

// Ogg Vorbis through libvorbisenc (quality 0.4).
Bytes EncodeOgg(const std::vector<int16_t>& interleaved, uint16_t channels, uint32_t rate);

// Reads everything a stream delivers, in pieces of `piece` bytes.
Bytes ReadAll(LuStream& s, int32_t piece = 4096);

// A device rendered by hand: each pump mixes a few milliseconds and lets the sound threads of
// the given buffers serve what the mixer signalled before going on, so refills never race.
class OfflineSound {
public:
    OfflineSound();
    TDSound& sound() { return sound_; }
    // Mixes `frames` frames (stereo 16-bit at 48 kHz) in steps, keeping `buffers` in step.
    std::vector<int16_t> Pump(uint32_t frames, const std::vector<TCustomDSoundBuffer*>& buffers,
                              uint32_t step = 480);

private:
    TDSound sound_;
    int window_ = 0;
};

// The energy of one frequency in a signal (Goertzel), relative to a full-scale sine.
double ToneLevel(const std::vector<int16_t>& mono, uint32_t rate, double hz);
std::vector<int16_t> Channel(const std::vector<int16_t>& stereo, int channel);
