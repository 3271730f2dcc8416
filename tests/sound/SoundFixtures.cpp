/*
 * Builds test inputs in memory: a vector-backed LuStream, RIFF/WAVE images assembled chunk by
 * chunk, sample patterns and Ogg data. It also sets up an offline device that tests render by
 * hand. Pump interleaves mixing slices with waits on the given buffers' sound threads. ToneLevel
 * and Channel analyse the interleaved stereo that Pump returns.
 */
#include "SoundFixtures.h"

#include "tests/support/TestOgg.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>

#include "engine/sound/TDSoundThread.h"

// Returns 0 for a non-positive count or at the end; otherwise copies what is left up to count,
// e.g. 10 bytes left and count 4096 gives 10.
int32_t VectorStream::Read(void* buffer, int32_t count) {
    if (count <= 0 || position_ >= int64_t(data_.size())) return 0;
    const int64_t n = std::min<int64_t>(count, int64_t(data_.size()) - position_);
    std::memcpy(buffer, data_.data() + position_, size_t(n));
    position_ += n;
    return int32_t(n);
}

// A non-seekable stream always fails with -1; a target outside 0..size also fails and leaves the
// position unchanged.
int64_t VectorStream::Seek(int64_t offset, int32_t origin) {
    if (!seekable_) return -1;
    const int64_t base = origin == kBegin ? 0 : origin == kEnd ? int64_t(data_.size()) : position_;
    const int64_t target = base + offset;
    if (target < 0 || target > int64_t(data_.size())) return -1;
    position_ = target;
    return position_;
}

// Little-endian, low byte first; only the low 16 bits of v are written.
void PutU16(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

void PutU32(Bytes& b, uint32_t v) {
    PutU16(b, v & 0xFFFF);
    PutU16(b, v >> 16);
}

Bytes Chunk(const char* id, const Bytes& body) {
    Bytes b(id, id + 4);
    PutU32(b, uint32_t(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    // An odd-sized body gets a zero pad byte that the size field does not count.
    if (body.size() % 2) b.push_back(0);
    return b;
}

Bytes Riff(const std::vector<Bytes>& chunks, int64_t riffSize) {
    Bytes body = {'W', 'A', 'V', 'E'};
    for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
    Bytes b = {'R', 'I', 'F', 'F'};
    // The computed size covers "WAVE" and all chunks, i.e. the file length minus 8; a riffSize of
    // 0 or more writes that value instead, so tests can build inconsistent headers.
    PutU32(b, riffSize >= 0 ? uint32_t(riffSize) : uint32_t(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

Bytes FmtBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, uint16_t blockAlign,
              uint32_t bytesPerSecond) {
    // Zero means derive: 2 channels of 16 bits give blockAlign 4, and at 48000 Hz bytesPerSecond
    // 192000.
    if (blockAlign == 0) blockAlign = uint16_t(channels * bits / 8);
    if (bytesPerSecond == 0) bytesPerSecond = rate * blockAlign;
    Bytes b;
    PutU16(b, tag);
    PutU16(b, channels);
    PutU32(b, rate);
    PutU32(b, bytesPerSecond);
    PutU16(b, blockAlign);
    PutU16(b, bits);
    return b;
}

Bytes PcmWave(uint16_t channels, uint32_t rate, uint16_t bits, const Bytes& data) {
    // Format tag 1 is uncompressed PCM.
    return Riff({Chunk("fmt ", FmtBody(1, channels, rate, bits)), Chunk("data", data)});
}

Bytes ToBytes(const std::vector<int16_t>& samples) {
    Bytes b;
    b.reserve(samples.size() * 2);
    for (int16_t s : samples) PutU16(b, uint16_t(s));
    return b;
}

std::vector<int16_t> ToSamples(const Bytes& bytes) {
    std::vector<int16_t> s(bytes.size() / 2);
    // Rebuilds each sample from its low and high bytes; an odd trailing byte is dropped.
    for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t(uint16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
    return s;
}

std::vector<int16_t> RampFrames(uint32_t frames, uint16_t channels) {
    std::vector<int16_t> s(size_t(frames) * channels);
    for (uint32_t f = 0; f < frames; ++f)
        for (uint16_t c = 0; c < channels; ++c) s[size_t(f) * channels + c] = int16_t((f * 7 + c * 13) % 60000 - 30000);
    return s;
}

std::vector<int16_t> Sine(uint32_t frames, uint16_t channels, uint32_t rate, double hz, double amplitude) {
    std::vector<int16_t> s(size_t(frames) * channels);
    for (uint32_t f = 0; f < frames; ++f) {
        const double v = amplitude * std::sin(2 * std::numbers::pi * hz * f / rate);
        // Every channel of a frame gets the same rounded value.
        for (uint16_t c = 0; c < channels; ++c) s[size_t(f) * channels + c] = int16_t(std::lround(v));
    }
    return s;
}

Bytes EncodeOgg(const std::vector<int16_t>& interleaved, uint16_t channels, uint32_t rate) {
    return EncodeTestOgg(interleaved, channels, rate);
}

Bytes ReadAll(LuStream& s, int32_t piece) {
    Bytes out;
    Bytes buf(size_t(piece), 0);
    // Stops at the first read that returns 0 or less; the guard bounds the loop at a million
    // reads.
    for (int guard = 0; guard < 1000000; ++guard) {
        const int32_t n = s.Read(buf.data(), piece);
        if (n <= 0) break;
        out.insert(out.end(), buf.begin(), buf.begin() + n);
    }
    return out;
}

OfflineSound::OfflineSound() {
    OsAudioConfig config;
    config.output = OsAudioOutput::Offline;
    sound_.SetOutput(config);
    // InitDevice needs a window set first; the int only serves as a non-null handle.
    sound_.SetWindow(&window_);
    sound_.sampleRate = 48000;
    sound_.InitDevice();
}

std::vector<int16_t> OfflineSound::Pump(uint32_t frames, const std::vector<TCustomDSoundBuffer*>& buffers,
                                        uint32_t step) {
    std::vector<int16_t> out(size_t(frames) * 2);
    for (uint32_t done = 0; done < frames;) {
        // Taken before mixing: a callback may release its buffer's thread while we wait on it
        // (the thread object itself lives on until the buffer goes).
        std::vector<TDSoundThread*> threads;
        for (TCustomDSoundBuffer* b : buffers)
            if (b && b->Thread()) threads.push_back(b->Thread());
        // Mixes in slices of at most step frames, e.g. 1200 frames with step 480 render 480, 480,
        // then 240.
        const uint32_t n = std::min(step, frames - done);
        sound_.Device()->Render(out.data() + size_t(done) * 2, n);
        done += n;
        // Each thread gets up to 5000 ms to serve what this slice signalled before the next slice
        // is mixed.
        for (TDSoundThread* t : threads) t->WaitIdle(5000);
    }
    return out;
}

double ToneLevel(const std::vector<int16_t>& mono, uint32_t rate, double hz) {
    const double w = 2 * std::numbers::pi * hz / rate;
    const double coeff = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (int16_t x : mono) {
        const double s0 = x / 32768.0 + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
    // The result is normalised so that a sine of amplitude A at the measured frequency gives about
    // A/32768.
    return 2 * std::sqrt(std::max(power, 0.0)) / double(mono.size());
}

std::vector<int16_t> Channel(const std::vector<int16_t>& stereo, int channel) {
    std::vector<int16_t> m(stereo.size() / 2);
    // Takes every second sample starting at the given channel index.
    for (size_t i = 0; i < m.size(); ++i) m[i] = stereo[2 * i + size_t(channel)];
    return m;
}
