#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "SoundFixtures.h"
#include "os/AudioDevice.h"
#include "os/AudioSignal.h"

namespace {
std::unique_ptr<OsAudioDevice> OpenOffline(uint32_t rate = 48000) {
    OsAudioConfig config;
    config.output = OsAudioOutput::Offline;
    auto device = OsAudioDevice::Open(config, {2, rate, 16});
    if (device) device->Start();
    return device;
}

void Fill(OsAudioVoice& v, const Bytes& data) {
    void* p = nullptr;
    uint32_t n = 0;
    ASSERT_TRUE(v.Lock(0, uint32_t(data.size()), &p, &n, nullptr, nullptr));
    std::memcpy(p, data.data(), n);
}
}  // namespace

// Offsets fire once each time the cursor passes them, across laps and chunk edges.
TEST(Mixer, NotificationsFireOncePerLap) {
    auto device = OpenOffline();
    auto voice = device->CreateVoice({2, 48000, 16}, 100 * 4, 0);
    ASSERT_TRUE(voice);
    OsAudioSignal signal;
    const OsAudioNotify notes[] = {{0, 1}, {50 * 4, 2}, {kOsNotifyStop, 0}};
    ASSERT_TRUE(voice->SetNotifications(notes, 3, &signal));
    ASSERT_TRUE(voice->Play(true));
    int counts[3] = {};
    std::vector<int16_t> out(37 * 2);
    for (int i = 0; i < 1000 / 37 + 1; ++i) {  // 1036 frames: 10 full laps and a bit
        device->Render(out.data(), 37);
        for (int e; (e = signal.WaitAny(3, 0)) >= 0;) ++counts[e];
    }
    EXPECT_EQ(counts[1], 11);  // offset 0 at frames 0, 100, ..., 1000
    EXPECT_EQ(counts[2], 10);  // offset 50 at frames 50, ..., 950
    EXPECT_EQ(counts[0], 0);
    voice->Stop();
    EXPECT_EQ(signal.WaitAny(3, 0), 0);
    voice->Stop();  // already stopped: no second stop notification
    EXPECT_EQ(signal.WaitAny(3, 0), OsAudioSignal::kTimeout);
}

// A one-shot voice ends by itself: not playing any more, the stop raised, silence afterwards.
TEST(Mixer, OneShotEndsAndRaisesStop) {
    auto device = OpenOffline();
    auto voice = device->CreateVoice({1, 48000, 8}, 10, 0);
    ASSERT_TRUE(voice);
    Fill(*voice, Bytes(10, 0x80 + 64));
    OsAudioSignal signal;
    const OsAudioNotify stop{kOsNotifyStop, 0};
    ASSERT_TRUE(voice->SetNotifications(&stop, 1, &signal));
    ASSERT_TRUE(voice->Play(false));
    std::vector<int16_t> out(20 * 2);
    device->Render(out.data(), 20);
    EXPECT_FALSE(voice->IsPlaying());
    EXPECT_EQ(signal.WaitAny(1, 0), 0);
    for (int f = 0; f < 10; ++f) EXPECT_EQ(out[2 * f], 64 * 256) << f;  // 8-bit mono to both sides
    for (int f = 10; f < 20; ++f) EXPECT_EQ(out[2 * f + 1], 0) << f;
}

// Resampling 44100 -> 48000: the cursor reports exactly the source frames consumed, in the
// source's bytes, and a tone keeps its pitch.
TEST(Mixer, ResampledCursorIsExactOffline) {
    auto device = OpenOffline();
    const uint32_t frames = 44100;
    auto voice = device->CreateVoice({2, 44100, 16}, frames * 4, 0);
    ASSERT_TRUE(voice);
    Fill(*voice, ToBytes(Sine(frames, 2, 44100, 1000, 16000)));
    ASSERT_TRUE(voice->Play(true));
    std::vector<int16_t> all;
    uint64_t rendered = 0;
    for (uint32_t n : {1u, 7u, 480u, 333u, 4096u, 12000u}) {
        std::vector<int16_t> out(size_t(n) * 2);
        device->Render(out.data(), n);
        all.insert(all.end(), out.begin(), out.end());
        rendered += n;
        const uint64_t step = (uint64_t(44100) << 32) / 48000;
        const uint64_t expectFrame = ((rendered * step) >> 32) % frames;
        EXPECT_EQ(voice->GetCurrentPosition(), expectFrame * 4) << rendered;
    }
    const auto left = Channel(all, 0);
    EXPECT_NEAR(ToneLevel(left, 48000, 1000), 16000 / 32768.0, 0.01);
    EXPECT_LT(ToneLevel(left, 48000, 1088), 0.01);  // the pitch 44100/48000 would give unresampled
}

TEST(Mixer, RejectsWhatItCannotPlay) {
    auto device = OpenOffline();
    struct Case {
        OsAudioFormat format;
        uint32_t bytes, flags;
    };
    const Case cases[] = {
        {{6, 48000, 16}, 1200, 0}, {{2, 48000, 24}, 1200, 0}, {{2, 0, 16}, 1200, 0},
        {{2, 48000, 16}, 3, 0},    {{2, 48000, 16}, 0x10000000, 0}, {{2, 48000, 16}, 1200, kOsVoice3D},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(device->CreateVoice(c.format, c.bytes, c.flags)) << c.format.channels << "/" << c.format.bits;
    EXPECT_TRUE(device->CreateVoice({1, 48000, 16}, 1200, kOsVoice3D));
}

// A mono source to the right of the listener is louder on the right; ahead it is centred; the
// pan control attenuates the other side.
TEST(Mixer, PlacementAndPan) {
    auto device = OpenOffline();
    auto voice = device->CreateVoice({1, 48000, 16}, 200, kOsVoice3D);
    ASSERT_TRUE(voice);
    Fill(*voice, ToBytes(std::vector<int16_t>(100, 10000)));
    struct Case {
        float x, z;
        bool leftLouder, rightLouder;
    };
    for (const Case& c : {Case{0, 1, false, false}, Case{1, 0, false, true}, Case{-1, 0, true, false}}) {
        ASSERT_TRUE(voice->Set3DPosition(c.x, 0, c.z));
        voice->SetCurrentPosition(0);
        voice->Play(false);
        std::vector<int16_t> out(20);
        device->Render(out.data(), 10);
        EXPECT_EQ(out[0] > out[1], c.leftLouder) << c.x;
        EXPECT_EQ(out[1] > out[0], c.rightLouder) << c.x;
        voice->Stop();
    }
    auto flat = device->CreateVoice({1, 48000, 16}, 200, 0);
    Fill(*flat, ToBytes(std::vector<int16_t>(100, 10000)));
    flat->SetPan(-1000);  // right side 10 dB down
    flat->Play(false);
    std::vector<int16_t> out(20);
    voice->Stop();
    device->Render(out.data(), 10);
    EXPECT_EQ(out[0], 10000);
    EXPECT_NEAR(out[1], 3162, 2);
}
