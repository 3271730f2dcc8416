#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "SoundFixtures.h"
#include "engine/sound/LuWaveStream.h"
#include "engine/sound/TDSoundThread.h"

namespace {
struct EndCounter {
    std::atomic<int> ends{0};
    void OnEnd(TCustomDSoundBuffer*) { ++ends; }
    LuCBFunc1<EndCounter, void, TCustomDSoundBuffer*> Callback() { return {this, &EndCounter::OnEnd}; }
};

std::unique_ptr<TDSoundBuffer> ToneBuffer(TDSound& sound, uint32_t frames) {
    const Bytes data = ToBytes(Sine(frames, 2, 48000, 1000, 8000));
    VectorStream src(PcmWave(2, 48000, 16, data));
    return sound.NewWaveBuffer(&src);
}
}  // namespace

TEST(SoundDevice, CreatorsNeedAnInitializedDevice) {
    TDSound sound;
    EXPECT_FALSE(sound.InitDevice());  // no window
    VectorStream src(PcmWave(2, 48000, 16, Bytes(400, 0)));
    EXPECT_FALSE(sound.NewWaveBuffer(&src));
    EXPECT_FALSE(sound.NewBuffer(2, 48000, 16, 400));
    EXPECT_FALSE(sound.NewOggStream(&src));
    EXPECT_FALSE(sound.NewSilentBuffer());
}

// Decoding a whole WAVE into a buffer and playing it gives back the samples exactly.
TEST(SoundBuffer, PlaysTheDecodedSamples) {
    OfflineSound off;
    const auto pcm = RampFrames(960, 2);
    VectorStream src(PcmWave(2, 48000, 16, ToBytes(pcm)));
    auto buffer = off.sound().NewWaveBuffer(&src);
    ASSERT_TRUE(buffer);
    EXPECT_TRUE(buffer->IsCreated());
    EXPECT_EQ(buffer->BufferSize(), 960u * 4);
    ASSERT_TRUE(buffer->PlayBuffer(false));
    EXPECT_TRUE(buffer->IsPlaying());
    const auto out = off.Pump(1200, {buffer.get()});
    EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), out.begin()));
    EXPECT_EQ(std::count(out.begin() + 1920, out.end(), 0), 480);
    EXPECT_FALSE(buffer->IsPlaying());
}

// The end callback runs once when a sound ends by itself, and never after a stop or a restart.
TEST(SoundBuffer, EndCallbackOnlyForARealEnd) {
    OfflineSound off;
    EndCounter counter;
    auto buffer = ToneBuffer(off.sound(), 4800);
    ASSERT_TRUE(buffer);
    const auto callback = counter.Callback();
    buffer->SetEndCallback(&callback);
    ASSERT_NE(buffer->Thread(), nullptr);

    ASSERT_TRUE(buffer->PlayBuffer(false));
    off.Pump(9600, {buffer.get()});
    EXPECT_EQ(counter.ends.load(), 1);
    off.Pump(9600, {buffer.get()});
    EXPECT_EQ(counter.ends.load(), 1);

    ASSERT_TRUE(buffer->PlayBuffer(false));
    off.Pump(2400, {buffer.get()});
    ASSERT_TRUE(buffer->StopBuffer());
    off.Pump(9600, {buffer.get()});
    EXPECT_EQ(counter.ends.load(), 1);

    ASSERT_TRUE(buffer->PlayBuffer(false));
    off.Pump(2400, {buffer.get()});
    ASSERT_TRUE(buffer->PlayBuffer(false));  // restarted while playing
    off.Pump(2400, {buffer.get()});
    EXPECT_EQ(counter.ends.load(), 1);
    off.Pump(4800, {buffer.get()});
    EXPECT_EQ(counter.ends.load(), 2);
}

// Releasing a buffer that still plays stops it, and that stop is no end: whichever of the sound
// thread and the release gets to the stop notification first, the end callback never runs.
TEST(SoundBuffer, ReleasingAPlayingBufferIsNoEnd) {
    OfflineSound off;
    EndCounter counter;
    const auto callback = counter.Callback();
    for (int round = 0; round < 50; ++round) {
        auto buffer = ToneBuffer(off.sound(), 4800);
        ASSERT_TRUE(buffer);
        buffer->SetEndCallback(&callback);
        ASSERT_TRUE(buffer->PlayBuffer(false));
        off.Pump(480, {buffer.get()});
        ASSERT_TRUE(buffer->IsPlaying());
        buffer->ReleaseBuffer();
    }
    EXPECT_EQ(counter.ends.load(), 0);
}

// The end callback may act on its own buffer from the sound thread: restart it, or release it.
TEST(SoundBuffer, EndCallbackMayRestartOrReleaseItsBuffer) {
    OfflineSound off;
    struct Replayer {
        int ends = 0;
        bool release = false;
        void OnEnd(TCustomDSoundBuffer* b) {
            if (++ends == 1 && !release) b->PlayBuffer(false);
            if (release) b->ReleaseBuffer();
        }
    };
    for (bool release : {false, true}) {
        Replayer r;
        r.release = release;
        auto buffer = ToneBuffer(off.sound(), 960);
        ASSERT_TRUE(buffer);
        const LuCBFunc1<Replayer, void, TCustomDSoundBuffer*> callback(&r, &Replayer::OnEnd);
        buffer->SetEndCallback(&callback);
        ASSERT_TRUE(buffer->PlayBuffer(false));
        const auto out = off.Pump(4800, {buffer.get()}, 240);
        EXPECT_EQ(r.ends, release ? 1 : 2) << release;
        EXPECT_EQ(buffer->IsCreated(), !release);
        const auto loud = std::count_if(out.begin(), out.end(), [](int16_t s) { return s != 0; });
        EXPECT_GT(loud, release ? 1000 : 2800) << release;  // played twice when restarted
    }
}

// Formats the mixer cannot play give an object that exists but plays and reports nothing.
TEST(SoundBuffer, UnplayableFormatsAreSilentObjects) {
    OfflineSound off;
    struct Case {
        uint16_t channels, bits;
    };
    for (const Case& c : {Case{6, 16}, Case{2, 24}, Case{1, 32}}) {
        const Bytes data(size_t(c.channels) * c.bits / 8 * 4800, 0x11);
        VectorStream src(PcmWave(c.channels, 48000, c.bits, data));
        auto buffer = off.sound().NewWaveBuffer(&src);
        ASSERT_TRUE(buffer) << c.channels << "/" << c.bits;
        EXPECT_FALSE(buffer->IsCreated());
        EXPECT_FALSE(buffer->PlayBuffer(false));
        EXPECT_FALSE(buffer->IsPlaying());
        EXPECT_EQ(buffer->GetPlayPosition(), 0u);
        EXPECT_FALSE(buffer->SetVolume(0));

        VectorStream streamSrc(PcmWave(c.channels, 48000, c.bits, data));
        auto stream = off.sound().NewWaveStream(&streamSrc);
        ASSERT_TRUE(stream) << c.channels << "/" << c.bits;
        EXPECT_FALSE(stream->IsCreated());
        EXPECT_FALSE(stream->PlayBuffer(true));
        EXPECT_EQ(stream->GetPlayPosition(), 0u);
        const auto out = off.Pump(480, {});
        EXPECT_EQ(std::count(out.begin(), out.end(), 0), 960);
    }
}

// A header that claims more PCM than a buffer may hold is refused before anything is read.
TEST(SoundBuffer, OversizedHeaderIsRefusedFirst) {
    OfflineSound off;
    struct HugeStream : LuPcmStream {
        HugeStream() : LuPcmStream(nullptr) {
            open_ = true;
            channels_ = 2;
            rate_ = 48000;
            bits_ = 16;
            end_ = false;
        }
        uint32_t GetPcmSize() override { return 0xF0000000u; }
        uint32_t GetPcmPosition() override { return 0; }
        int32_t ReadPcm(void*, int32_t) override {
            ++reads;
            return 0;
        }
        bool RewindPcm() override { return true; }
        bool SeekFrame(uint32_t) override { return false; }
        int reads = 0;
    } huge;
    EXPECT_FALSE(off.sound().NewPcmBuffer(&huge));
    EXPECT_EQ(huge.reads, 0);
}

TEST(SoundBuffer, SilentBufferAndThreeD) {
    OfflineSound off;
    auto silent = off.sound().NewSilentBuffer();
    ASSERT_TRUE(silent);
    EXPECT_EQ(silent->BufferSize(), 48000u * 4);

    const Bytes mono = EncodeOgg(Sine(4800, 1, 48000, 500, 10000), 1, 48000);
    const Bytes stereo = EncodeOgg(Sine(4800, 2, 48000, 500, 10000), 2, 48000);
    VectorStream stereoSrc(stereo);
    EXPECT_FALSE(off.sound().NewOgg3DBuffer(&stereoSrc));  // a stereo source cannot be placed
    VectorStream monoSrc(mono);
    auto placed = off.sound().NewOgg3DBuffer(&monoSrc);
    ASSERT_TRUE(placed);
    ASSERT_TRUE(placed->SetPosition(5, 0, 0));
    ASSERT_TRUE(placed->PlayBuffer(false));
    const auto out = off.Pump(4800, {placed.get()});
    EXPECT_GT(ToneLevel(Channel(out, 1), 48000, 500), 3 * ToneLevel(Channel(out, 0), 48000, 500));
}

// Shutting the device down first leaves the buffers alive but silent; freeing them later is safe.
TEST(SoundDevice, ShutdownReleasesLiveBuffers) {
    auto off = std::make_unique<OfflineSound>();
    auto buffer = ToneBuffer(off->sound(), 4800);
    VectorStream src(PcmWave(2, 48000, 16, Bytes(48000 * 4 * 3, 0)));
    auto stream = off->sound().NewWaveStream(&src);
    ASSERT_TRUE(buffer && stream);
    EXPECT_EQ(off->sound().BufferCount(), 3);  // with the primary
    ASSERT_TRUE(stream->PlayBuffer(true));
    off->sound().ShutdownDevice();
    EXPECT_EQ(off->sound().BufferCount(), 0);
    EXPECT_FALSE(buffer->IsCreated());
    EXPECT_FALSE(stream->PlayBuffer(false));
    EXPECT_EQ(buffer->Owner(), nullptr);
    off.reset();
    buffer.reset();
    stream.reset();
}

// Changing the primary rate re-times every voice: a 44.1 kHz sound then plays sample for sample.
TEST(SoundDevice, PrimaryRateChangeRetimesVoices) {
    OfflineSound off;
    const auto pcm = RampFrames(2000, 2);
    VectorStream src(PcmWave(2, 44100, 16, ToBytes(pcm)));
    auto buffer = off.sound().NewWaveBuffer(&src);
    ASSERT_TRUE(buffer);
    off.sound().sampleRate = 44100;
    ASSERT_TRUE(off.sound().SetPrimaryFormat());
    EXPECT_EQ(off.sound().Device()->Mixer().OutputRate(), 44100u);
    ASSERT_TRUE(buffer->PlayBuffer(false));
    const auto out = off.Pump(2000, {});
    EXPECT_EQ(out, pcm);

    off.sound().bitsPerSample = 8;
    off.sound().channels = 1;
    auto silent = off.sound().NewSilentBuffer();
    ASSERT_TRUE(silent);
    EXPECT_EQ(silent->BufferSize(), 44100u);
    ASSERT_TRUE(silent->PlayBuffer(true));
    const auto quiet = off.Pump(1000, {});
    EXPECT_TRUE(std::all_of(quiet.begin(), quiet.end(), [](int16_t s) { return s == 0; }));
}
