/*
 * Plays sound through the real SDL audio thread with two headless drivers and checks the result
 * from outside the mixer. The disk driver's raw file must hold the tone that was played, and the
 * silent driver must still move a stream's play cursor. WaitUntil polls for the asynchronous
 * results.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>

#include "SoundFixtures.h"

namespace {
// Polls every 5 ms for at most ms/5 rounds, then checks once more so the caller gets the final
// state; 5000 ms gives up to 1000 polls.
bool WaitUntil(const std::function<bool()>& done, int ms) {
    for (int i = 0; i < ms / 5 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return done();
}
}  // namespace

// End to end through SDL's disk driver: a tone played on the real audio thread lands in the file.
TEST(SdlOutput, DiskDriverRecordsWhatPlays) {
    const std::string file = std::string(LUCENT_BINARY_DIR) + "/sound_disk_test.raw";
    // Removes a file left by an earlier run, so only this run's output is measured.
    std::remove(file.c_str());
    {
        TDSound sound;
        int window = 0;
        OsAudioConfig config;
        config.output = OsAudioOutput::Disk;
        config.diskFile = file;
        sound.SetOutput(config);
        sound.SetWindow(&window);
        sound.sampleRate = 48000;
        ASSERT_TRUE(sound.InitDevice());
        // A quarter second at 44.1 kHz is 11025 frames, which the 48 kHz device resamples to 12000
        // frames.
        VectorStream src(PcmWave(2, 44100, 16, ToBytes(Sine(44100 / 4, 2, 44100, 1000, 16000))));
        auto tone = sound.NewWaveBuffer(&src);
        ASSERT_TRUE(tone);
        ASSERT_TRUE(tone->PlayBuffer(false));
        EXPECT_TRUE(WaitUntil([&] { return !tone->IsPlaying(); }, 5000));
        // Leaves the audio thread time to write the last mixed blocks before the scope destroys
        // the device.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Read only after the block has destroyed the sound object.
    std::ifstream in(file, std::ios::binary);
    const Bytes raw((std::istreambuf_iterator<char>(in)), {});
    const auto samples = Channel(ToSamples(raw), 0);
    ASSERT_GE(samples.size(), 12000u);
    // ToneLevel divides by the full sample count, so scaling by size/12000 measures the level over
    // the tone's 12000 frames only; a 16000 amplitude should come out near 0.488.
    EXPECT_NEAR(ToneLevel(samples, 48000, 1000) * double(samples.size()) / 12000.0, 16000 / 32768.0, 0.05);
    std::remove(file.c_str());
}

// Headless runs use the silent driver: time passes, the cursor moves, nothing is heard.
TEST(SdlOutput, SilentDriverAdvancesTheCursor) {
    TDSound sound;
    int window = 0;
    OsAudioConfig config;
    config.output = OsAudioOutput::Silent;
    sound.SetOutput(config);
    sound.SetWindow(&window);
    sound.sampleRate = 48000;
    ASSERT_TRUE(sound.InitDevice());
    // Three seconds of zeroed stereo 16-bit frames at 48 kHz, 4 bytes each.
    VectorStream src(PcmWave(2, 48000, 16, Bytes(48000 * 4 * 3, 0)));
    auto stream = sound.NewWaveStream(&src);
    ASSERT_TRUE(stream);
    ASSERT_TRUE(stream->PlayBuffer(false));
    uint32_t last = 0;
    EXPECT_TRUE(WaitUntil([&] { return (last = stream->GetPlayPosition()) > 48000; }, 5000));
    // The cursor moved past 48000 bytes yet stays below the data's total size.
    EXPECT_LT(last, 48000u * 4 * 3);
    EXPECT_TRUE(stream->StopBuffer());
}
