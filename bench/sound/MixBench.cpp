// Mixing and decoding cost per second of audio, next to plain copying and summing of the same
// amount of PCM measured in the same run. The ratios are printed at the end.
#include <benchmark/benchmark.h>
#include "tests/support/TestOgg.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "engine/base/LuStream.h"
#include "engine/sound/LuOggStream.h"
#include "engine/sound/LuWaveStream.h"
#include "os/AudioCodec.h"
#include "os/AudioDevice.h"

namespace {

// Output rate; one iteration renders 100 chunks of 480 frames, which is one second of audio, so
// times are per second of audio.
constexpr uint32_t kOut = 48000;
constexpr uint32_t kChunk = 480;

// Interleaved stereo with the same sine on both channels, peak 8000 out of 32767.
std::vector<int16_t> Tone(uint32_t frames, uint32_t rate, double hz) {
    std::vector<int16_t> s(size_t(frames) * 2);
    for (uint32_t f = 0; f < frames; ++f)
        s[2 * f] = s[2 * f + 1] = int16_t(8000 * std::sin(2 * std::numbers::pi * hz * f / rate));
    return s;
}

// 16 (or N) looping voices at 44.1 kHz, resampled to 48 kHz.
void BM_Mix_Resampled(benchmark::State& state) {
    const int voices = int(state.range(0));
    OsAudioConfig config;
    config.output = OsAudioOutput::Offline;
    auto device = OsAudioDevice::Open(config, {2, kOut, 16});
    device->Start();
    std::vector<std::unique_ptr<OsAudioVoice>> live;
    for (int v = 0; v < voices; ++v) {
        // Two seconds of tone per voice, each at its own pitch: voice 3 plays 200 + 111 = 311 Hz.
        const auto pcm = Tone(44100 * 2, 44100, 200 + 37 * v);
        // The buffer size is in bytes: each int16 sample takes two.
        auto voice = device->CreateVoice({2, 44100, 16}, uint32_t(pcm.size() * 2), 0);
        void* p = nullptr;
        uint32_t n = 0;
        // Locks the whole buffer and copies n bytes into its first part.
        voice->Lock(0, voice->Size(), &p, &n, nullptr, nullptr);
        std::memcpy(p, pcm.data(), n);
        voice->SetVolume(-600);
        voice->Play(true);
        live.push_back(std::move(voice));
    }
    std::vector<int16_t> out(kChunk * 2);
    for (auto _ : state) {
        // A hundred renders of 480 frames make 48000 frames, one second at kOut.
        for (uint32_t done = 0; done < kOut; done += kChunk) device->Render(out.data(), kChunk);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["voices"] = voices;
}
BENCHMARK(BM_Mix_Resampled)->Arg(4)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);

// Reference: the same number of one-second 48 kHz buffers summed into int32 and saturated,
// with no resampling, gains or bookkeeping.
void BM_Reference_Sum(benchmark::State& state) {
    const int voices = int(state.range(0));
    std::vector<std::vector<int16_t>> pcm;
    // One second of 48 kHz tone per voice, so no resampling is needed.
    for (int v = 0; v < voices; ++v) pcm.push_back(Tone(kOut, kOut, 200 + 37 * v));
    std::vector<int32_t> acc(kChunk * 2);
    std::vector<int16_t> out(kChunk * 2);
    for (auto _ : state) {
        for (uint32_t done = 0; done < kOut; done += kChunk) {
            // The accumulator is zeroed for each chunk.
            std::fill(acc.begin(), acc.end(), 0);
            for (const auto& p : pcm)
                for (uint32_t i = 0; i < kChunk * 2; ++i) acc[i] += p[done * 2 + i];
            // Saturates each sum to the int16 range, as a mixer's output must.
            for (uint32_t i = 0; i < kChunk * 2; ++i) out[i] = int16_t(std::clamp(acc[i], -32768, 32767));
            benchmark::DoNotOptimize(out.data());
        }
    }
}
BENCHMARK(BM_Reference_Sum)->Arg(4)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);

// Reference: copying one second of 16-bit stereo PCM per voice.
void BM_Reference_Memcpy(benchmark::State& state) {
    const int voices = int(state.range(0));
    const auto pcm = Tone(kOut, kOut, 440);
    std::vector<int16_t> out(pcm.size());
    for (auto _ : state) {
        for (int v = 0; v < voices; ++v) {
            // Copies 192000 bytes per voice (48000 frames * 2 channels * 2 bytes); this one is
            // registered only for 16 voices.
            std::memcpy(out.data(), pcm.data(), pcm.size() * 2);
            benchmark::DoNotOptimize(out.data());
        }
    }
}
BENCHMARK(BM_Reference_Memcpy)->Arg(16)->Unit(benchmark::kMicrosecond);

// A read-only stream over bytes held in memory; Write always returns 0 and SetSize always fails.
class BytesStream : public LuStream {
public:
    explicit BytesStream(std::vector<uint8_t> d) : d_(std::move(d)) {}
    bool IsOpen() const override { return true; }
    bool IsSeekable() const override { return true; }
    int32_t Read(void* b, int32_t n) override {
        // Reads at most what is left: with 100 bytes and p_ = 90, a read of 20 gives 10, and at
        // the end it gives 0.
        const int64_t k = std::min<int64_t>(n, int64_t(d_.size()) - p_);
        if (k <= 0) return 0;
        std::memcpy(b, d_.data() + p_, size_t(k));
        p_ += k;
        return int32_t(k);
    }
    int32_t Write(const void*, int32_t) override { return 0; }
    int64_t Seek(int64_t o, int32_t w) override {
        // The origin is the start for kBegin, the end for kEnd, and the current position for
        // anything else; a target outside 0 to size returns -1 and leaves p_ unchanged.
        const int64_t t = (w == kBegin ? 0 : w == kEnd ? int64_t(d_.size()) : p_) + o;
        if (t < 0 || t > int64_t(d_.size())) return -1;
        return p_ = t;
    }
    int64_t GetSize() override { return int64_t(d_.size()); }
    bool SetSize(int64_t) override { return false; }
    int64_t GetPosition() override { return p_; }
    bool Rewind() override {
        p_ = 0;
        return true;
    }

private:
    std::vector<uint8_t> d_;
    int64_t p_ = 0;
};

std::vector<uint8_t> EncodeOgg(const std::vector<int16_t>& pcm, uint32_t rate) {
    return EncodeTestOgg(pcm, 2, rate, 0.4f, 7);
}

// One second of 44.1 kHz stereo Vorbis decoded into a one-second staging buffer (a quarter
// refill of a streaming buffer).
void BM_Decode_Vorbis1s(benchmark::State& state) {
    // Four seconds of tone; the staging buffer holds 176400 bytes (44100 frames * 4 bytes), so
    // four full reads come before a short one.
    BytesStream src(EncodeOgg(Tone(44100 * 4, 44100, 440), 44100));
    LuOggStream ogg(&src);
    std::vector<uint8_t> staging(176400);
    for (auto _ : state) {
        // A short read means the stream reached its end; rewinding is left out of the timing,
        // though the short read itself is still timed.
        if (ogg.Read(staging.data(), int32_t(staging.size())) < int32_t(staging.size())) {
            state.PauseTiming();
            ogg.Rewind();
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(staging.data());
    }
}
BENCHMARK(BM_Decode_Vorbis1s)->Unit(benchmark::kMicrosecond);

// One second of 44.1 kHz stereo IMA ADPCM through the WAVE converter.
void BM_Decode_Adpcm1s(benchmark::State& state) {
    const uint32_t blockAlign = 2048;
    // The standard IMA ADPCM count: (2048 - 4 * 2 channels) * 8 / (4 bits * 2 channels) + 1 = 2041
    // samples per channel per block.
    const uint32_t spb = (blockAlign - 8) * 2 / 2 + 1;
    std::vector<uint8_t> file;
    auto u16 = [&](uint32_t v) { file.push_back(uint8_t(v)); file.push_back(uint8_t(v >> 8)); };
    auto u32 = [&](uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); };
    // 176400 / 2041 is 86 whole blocks (175526 samples), just under four seconds.
    const uint32_t blocks = 44100 * 4 / spb;
    const uint32_t dataSize = blocks * blockAlign;
    file = {'R', 'I', 'F', 'F'};
    // RIFF size covers "WAVE" (4 bytes), the fmt header (8), its 20-byte body, the data header (8)
    // and the data.
    u32(4 + 8 + 20 + 8 + dataSize);
    for (char ch : std::string("WAVEfmt ")) file.push_back(uint8_t(ch));
    // fmt body: format tag 0x11 (IMA ADPCM), 2 channels, 44100 Hz, byte rate, block align, 4 bits
    // per sample, 2 extra bytes, then samples per block.
    u32(20); u16(0x11); u16(2); u32(44100); u32(44100 / spb * blockAlign); u16(blockAlign); u16(4); u16(2); u16(spb);
    for (char ch : std::string("data")) file.push_back(uint8_t(ch));
    u32(dataSize);
    // The first 8 bytes of each block (both channel headers) are zero; the other bytes follow i *
    // 29, so the nibbles vary.
    for (uint32_t i = 0; i < dataSize; ++i) file.push_back(uint8_t((i % blockAlign) < 8 ? 0 : i * 29));
    BytesStream src(file);
    LuWaveStream wave(&src, true);
    std::vector<uint8_t> staging(176400);
    for (auto _ : state) {
        if (wave.Read(staging.data(), int32_t(staging.size())) < int32_t(staging.size())) {
            state.PauseTiming();
            wave.Rewind();
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(staging.data());
    }
}
BENCHMARK(BM_Decode_Adpcm1s)->Unit(benchmark::kMicrosecond);

// Prints each result as a multiple of its reference (same run, same voice count).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Stores each run's CPU time in its display unit (microseconds for the benchmarks here), keyed
    // by name, before the usual console output.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (!r.error_occurred) times_[r.benchmark_name()] = r.GetAdjustedCPUTime();  // CPU: other jobs share the machine
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nratios of CPU time (per second of audio):\n");
        // A voice count is skipped unless both its mix and sum runs were measured, so filtered
        // runs leave no line.
        for (const char* n : {"4", "16", "32"}) {
            const std::string mix = std::string("BM_Mix_Resampled/") + n;
            const std::string sum = std::string("BM_Reference_Sum/") + n;
            if (times_.count(mix) && times_.count(sum))
                std::printf("  mix %2s voices: %8.1f us = %5.2f x plain summing, %.3f %% of one core\n", n,
                            times_[mix], times_[mix] / times_[sum], times_[mix] / 1e4);
        }
        if (times_.count("BM_Mix_Resampled/16") && times_.count("BM_Reference_Memcpy/16"))
            std::printf("  mix 16 voices vs memcpy of 16 s of PCM: %.2f x\n",
                        times_["BM_Mix_Resampled/16"] / times_["BM_Reference_Memcpy/16"]);
        if (times_.count("BM_Decode_Vorbis1s"))
            std::printf("  vorbis: %.1f x real time; quarter refill %.2f ms of its 1000 ms slack\n",
                        1e6 / times_["BM_Decode_Vorbis1s"], times_["BM_Decode_Vorbis1s"] / 1e3);
        if (times_.count("BM_Decode_Adpcm1s"))
            std::printf("  ima adpcm: %.1f x real time\n", 1e6 / times_["BM_Decode_Adpcm1s"]);
    }

private:
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    // The reporter is passed in, so Finalize prints the ratios after every benchmark has run.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
