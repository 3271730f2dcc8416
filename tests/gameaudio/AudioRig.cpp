/*
 * Supports the game audio tests. Tones are made as sample arrays and encoded to Ogg. A fresh
 * temporary root holds three mounted folders, and a TDSound with offline output is mixed only when
 * the test calls Pump. Steps advances the game one update at a time, optionally mixing a thirtieth
 * of a second before each update. ToneLevel measures one frequency in the mixed output with the
 * Goertzel recurrence.
 */
#include "AudioRig.h"

#include "tests/support/TestOgg.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <mutex>
#include <numbers>
#include <random>
#include <tuple>

#include "engine/sound/TDSoundThread.h"

namespace {
Bytes EncodeOgg(const std::vector<int16_t>& interleaved, uint16_t channels, uint32_t rate) {
    return EncodeTestOgg(interleaved, channels, rate, 0.3f, 77);
}

std::filesystem::path FreshFolder() {
    std::random_device seed;
    const auto base = std::filesystem::temp_directory_path();
    // Random names are drawn until create_directory makes a new folder; it returns false when the
    // name already exists.
    for (;;) {
        auto path = base / ("lucent-gameaudio-" + std::to_string(seed()));
        if (std::filesystem::create_directory(path)) return path;
    }
}
}  // namespace

std::vector<int16_t> Tone(uint32_t frames, uint16_t channels, double hz, double amplitude, uint32_t rate) {
    std::vector<int16_t> s(size_t(frames) * channels);
    for (uint32_t f = 0; f < frames; ++f) {
        // Sample f is amplitude · sin(2π · hz · f / rate), rounded. For example, 1000 Hz at 48000
        // Hz repeats every 48 frames.
        const auto v = int16_t(std::lround(amplitude * std::sin(2 * std::numbers::pi * hz * f / rate)));
        for (uint16_t c = 0; c < channels; ++c) s[size_t(f) * channels + c] = v;
    }
    return s;
}

const Bytes& OggTone(double seconds, uint16_t channels, double hz, uint32_t rate) {
    static std::mutex lock;
    static std::map<std::tuple<double, uint16_t, double, uint32_t>, Bytes> cache;
    std::lock_guard guard(lock);
    // The tone's parameters form the key. An entry that operator[] leaves empty is encoded once
    // under the lock and reused afterwards, and the returned reference stays valid because map
    // entries do not move.
    Bytes& bytes = cache[{seconds, channels, hz, rate}];
    if (bytes.empty()) bytes = EncodeOgg(Tone(uint32_t(seconds * rate), channels, hz, 12000, rate), channels, rate);
    return bytes;
}

double ToneLevel(const std::vector<int16_t>& stereo, int channel, double hz) {
    // coeff = 2cos(w), where w is the tone's angle per frame at kRate. Each frame of the chosen
    // channel, scaled to ±1, is folded into the two states s1 and s2.
    const double w = 2 * std::numbers::pi * hz / kRate;
    const double coeff = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    const size_t frames = stereo.size() / 2;
    for (size_t i = 0; i < frames; ++i) {
        const double s0 = stereo[2 * i + size_t(channel)] / 32768.0 + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    // The power at the frequency comes from the last two states. 2 · sqrt(power) / frames turns it
    // into amplitude, so a tone of amplitude 12000 reads about 12000 / 32768 ≈ 0.37. Empty input
    // returns 0 rather than dividing by zero.
    const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
    return frames ? 2 * std::sqrt(std::max(power, 0.0)) / double(frames) : 0.0;
}

bool IsSilent(const std::vector<int16_t>& samples) {
    return std::all_of(samples.begin(), samples.end(), [](int16_t s) { return s == 0; });
}

// root_ is the first member, so the folder exists before the file systems below mount its
// subfolders.
AudioRig::AudioRig(bool startDevice) : root_(FreshFolder()) {
    for (const char* folder : {"BGM", "Game", "SE"}) std::filesystem::create_directory(root_ / folder);
    bgm_.MountFolder(LuStrW::FromUtf8((root_ / "BGM").string()));
    game_.MountFolder(LuStrW::FromUtf8((root_ / "Game").string()));
    se_.MountFolder(LuStrW::FromUtf8((root_ / "SE").string()));
    OsAudioConfig config;
    config.output = OsAudioOutput::Offline;
    sound_.SetOutput(config);
    sound_.sampleRate = kRate;
    sound_.listener3D = true;
    if (startDevice) {
        sound_.SetWindow(&window_);
        sound_.InitDevice();
    }
    // The SE file system is mounted but not handed to GameAudio; the fourth setup pointer is null.
    audio_ = std::make_unique<GameAudio>(GameAudioSetup{&sound_, &bgm_, &game_, nullptr});
}

AudioRig::~AudioRig() {
    // GameAudio is dropped before the folders are deleted, while the device and file systems it
    // was given still exist.
    audio_.reset();
    std::error_code ignored;
    // Errors go into the error_code, so the destructor does not throw.
    std::filesystem::remove_all(root_, ignored);
}

void AudioRig::Write(const std::string& folder, const std::string& name, const Bytes& data) {
    std::ofstream out(root_ / folder / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

void AudioRig::WriteTone(const std::string& folder, const std::string& name, double seconds, uint16_t channels,
                         double hz) {
    Write(folder, name, OggTone(seconds, channels, hz));
}

void AudioRig::Remove(const std::string& folder, const std::string& name) {
    std::filesystem::remove(root_ / folder / name);
}

void AudioRig::WriteSystemSounds() {
    for (int32_t i = 0; i < SystemSounds::kCount; ++i)
        WriteTone("Game", std::string(SystemSounds::Name(i)) + ".ogg", 0.2, 1, 880);
}

std::vector<int16_t> AudioRig::Pump(uint32_t frames) {
    constexpr uint32_t kPiece = 480;
    std::vector<int16_t> out(size_t(frames) * 2);
    // Without an initialised device, the result is all zeros of the requested length.
    if (!sound_.Device()) return out;
    for (uint32_t done = 0; done < frames;) {
        std::vector<TDSoundThread*> threads;
        {
            // The music stream threads are collected while the GameAudio hold is in place. The
            // hold ends with this block, before rendering and waiting.
            GameAudioGuard hold = audio_->Hold();
            for (int32_t slot = 0; slot < 2; ++slot)
                if (TDSoundStream* stream = audio_->Bgm().SlotStream(slot); stream && stream->Thread())
                    threads.push_back(stream->Thread());
        }
        // 480 frames is 10 ms at 48 kHz, and the last piece may be shorter; for example, 1600
        // frames mix as 480, 480, 480 and 160.
        const uint32_t n = std::min(kPiece, frames - done);
        sound_.Device()->Render(out.data() + size_t(done) * 2, n);
        done += n;
        // Each music thread is waited for after every piece, with a limit of 5000 per wait, so
        // refills started by that piece settle before the next piece renders.
        for (TDSoundThread* thread : threads) thread->WaitIdle(5000);
    }
    return out;
}

void AudioRig::Steps(int32_t n, bool mix) {
    for (int32_t i = 0; i < n; ++i) {
        // kRate / 30 = 1600 frames, one update's share at 30 updates a second, mixed before the
        // update.
        if (mix) Pump(kRate / 30);
        audio_->Update(1);
    }
}
