#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "SoundFixtures.h"
#include "engine/sound/LuOggStream.h"
#include "engine/sound/LuWaveStream.h"
#include "engine/sound/TDSoundThread.h"

namespace {
constexpr uint32_t kRate = 48000;  // the device rate: no resampling, so samples compare exactly

struct EndCounter {
    std::atomic<int> ends{0};
    void OnEnd(TCustomDSoundBuffer*) { ++ends; }
};

// What a stream of `pcm` must sound like: the whole stream once, then from loopStart to loopEnd
// (or the end) over and over.
std::vector<int16_t> Expected(const std::vector<int16_t>& pcm, uint32_t frames, uint32_t loopStartFrame,
                              uint32_t loopEndFrame) {
    std::vector<int16_t> out;
    const uint32_t total = uint32_t(pcm.size() / 2);
    const uint32_t end = loopEndFrame ? loopEndFrame : total;
    uint32_t f = 0;
    while (out.size() < size_t(frames) * 2) {
        out.push_back(pcm[2 * f]);
        out.push_back(pcm[2 * f + 1]);
        if (++f >= end) f = loopStartFrame;
    }
    return out;
}

size_t FirstMismatch(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return i / 2;
    return a.size() == b.size() ? SIZE_MAX : n / 2;
}
}  // namespace

// Under two seconds: both first quarters are filled, the voice stops when the cursor leaves the
// quarter in which the sound ended, and the end callback runs exactly once.
TEST(SoundStream, ShortStreamEndsOnce) {
    OfflineSound off;
    const auto pcm = RampFrames(kRate * 3 / 2, 2);
    VectorStream src(PcmWave(2, kRate, 16, ToBytes(pcm)));
    auto stream = off.sound().NewWaveStream(&src);
    ASSERT_TRUE(stream && stream->IsCreated());
    EndCounter counter;
    const LuCBFunc1<EndCounter, void, TCustomDSoundBuffer*> callback(&counter, &EndCounter::OnEnd);
    stream->SetEndCallback(&callback);
    ASSERT_TRUE(stream->PlayBuffer(false));

    const auto heard = off.Pump(kRate * 2 - 480, {stream.get()});
    EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), heard.begin()));
    EXPECT_TRUE(std::all_of(heard.begin() + pcm.size(), heard.end(), [](int16_t s) { return s == 0; }));
    EXPECT_TRUE(stream->IsPlaying());
    EXPECT_EQ(counter.ends.load(), 0);

    off.Pump(kRate * 3, {stream.get()});
    EXPECT_FALSE(stream->IsPlaying());
    EXPECT_EQ(counter.ends.load(), 1);
}

// Looping joins the end (or the loop end) to the loop start without a gap, sample for sample,
// and the reported position stays inside the stream, equal to the exact mixed position.
TEST(SoundStream, LoopsWithoutAGap) {
    struct Case {
        const char* name;
        uint32_t frames, loopStartFrame, loopEndFrame;
    };
    const Case cases[] = {
        {"whole stream", kRate * 13 / 10, 0, 0},
        {"loop end", kRate * 3 / 2, kRate / 4, kRate},
        {"loop start only", kRate * 7 / 10, kRate / 10, 0},
        {"shorter than a quarter", kRate / 3, 0, 0},
    };
    for (const Case& c : cases) {
        OfflineSound off;
        const auto pcm = RampFrames(c.frames, 2);
        VectorStream src(PcmWave(2, kRate, 16, ToBytes(pcm)));
        auto stream = off.sound().NewWaveStream(&src);
        ASSERT_TRUE(stream) << c.name;
        stream->loopStart = c.loopStartFrame * 4;
        stream->loopEnd = c.loopEndFrame * 4;
        ASSERT_TRUE(stream->PlayBuffer(true)) << c.name;
        const uint32_t total = kRate * 6;
        const auto want = Expected(pcm, total + 1, c.loopStartFrame, c.loopEndFrame);
        std::vector<int16_t> heard;
        for (uint32_t done = 0; done < total; done += 4800) {
            const auto part = off.Pump(4800, {stream.get()});
            heard.insert(heard.end(), part.begin(), part.end());
            // The frame about to be heard next is the one the position names.
            const size_t next = heard.size();
            const uint32_t pos = stream->GetPlayPosition();
            ASSERT_LT(pos, c.frames * 4) << c.name;
            EXPECT_EQ(pcm[pos / 2], want[next]) << c.name << " after " << done + 4800;
        }
        EXPECT_EQ(FirstMismatch(heard, std::vector<int16_t>(want.begin(), want.end() - 2)), SIZE_MAX) << c.name;
        EXPECT_TRUE(stream->IsPlaying()) << c.name;
    }
}

// Stopping is not an end: no callback, silence afterwards, and a new play starts over.
TEST(SoundStream, StopIsNotAnEnd) {
    OfflineSound off;
    const auto pcm = RampFrames(kRate * 3, 2);
    VectorStream src(PcmWave(2, kRate, 16, ToBytes(pcm)));
    auto stream = off.sound().NewWaveStream(&src);
    ASSERT_TRUE(stream);
    EndCounter counter;
    const LuCBFunc1<EndCounter, void, TCustomDSoundBuffer*> callback(&counter, &EndCounter::OnEnd);
    stream->SetEndCallback(&callback);
    ASSERT_TRUE(stream->PlayBuffer(false));
    off.Pump(kRate, {stream.get()});
    ASSERT_TRUE(stream->StopBuffer());
    const auto after = off.Pump(kRate * 5, {stream.get()});
    EXPECT_EQ(counter.ends.load(), 0);
    EXPECT_FALSE(stream->IsPlaying());
    EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](int16_t s) { return s == 0; }));

    ASSERT_TRUE(stream->PlayBuffer(false));
    const auto again = off.Pump(480, {stream.get()});
    EXPECT_TRUE(std::equal(again.begin(), again.end(), pcm.begin()));
    stream->DetachPcm();
    EXPECT_FALSE(stream->IsAttached());
    EXPECT_FALSE(stream->PlayBuffer(false));
    EXPECT_EQ(counter.ends.load(), 0);
}

// An Ogg stream at 44.1 kHz plays through the resampler; the position is in the stream's own
// bytes (4 per frame), so one second of output moves it by about 176400.
TEST(SoundStream, OggPositionInSourceBytes) {
    OfflineSound off;
    auto source = std::make_unique<VectorStream>(EncodeOgg(Sine(44100 * 3, 2, 44100, 440, 9000), 2, 44100));
    auto stream = off.sound().NewOggStream(std::move(source));
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->SampleRate(), 44100u);
    ASSERT_TRUE(stream->PlayBuffer(false));
    const auto out = off.Pump(kRate, {stream.get()});
    const uint32_t pos = stream->GetPlayPosition();
    EXPECT_NEAR(double(pos), 176400.0, 4.0);
    EXPECT_NEAR(ToneLevel(Channel(out, 0), kRate, 440), 9000 / 32768.0, 0.02);
}

// Attaching checks the stream: closed streams, a second stream, or a different format fail.
TEST(SoundStream, AttachRules) {
    OfflineSound off;
    auto stream = std::make_unique<TDSoundStream>(&off.sound());
    VectorStream bad(Bytes(100, 7));
    EXPECT_FALSE(stream->AttachWave(&bad));
    VectorStream a(PcmWave(2, 22050, 16, Bytes(22050 * 4, 0)));
    ASSERT_TRUE(stream->AttachWave(&a));
    EXPECT_EQ(stream->SampleRate(), 22050u);
    VectorStream b(PcmWave(2, 22050, 16, Bytes(400, 0)));
    EXPECT_FALSE(stream->AttachWave(&b));
    ASSERT_TRUE(stream->CreateBuffer());
    EXPECT_TRUE(stream->IsCreated());
    EXPECT_EQ(stream->BufferSize(), 22050u * 4 * 4);
    EXPECT_FALSE(stream->CreateBuffer());
    stream->DetachPcm();
    VectorStream c(PcmWave(1, 22050, 16, Bytes(400, 0)));
    EXPECT_FALSE(stream->AttachWave(&c));  // mono into a stereo buffer
    VectorStream d(PcmWave(2, 22050, 16, Bytes(400, 0)));
    EXPECT_TRUE(stream->AttachWave(&d));
}

// A compressed WAVE cannot seek, so a loop restarts it by rewinding; it still loops seamlessly.
TEST(SoundStream, CompressedWaveLoopsByRewinding) {
    OfflineSound off;
    // IMA ADPCM, mono, 48 kHz: blocks of 36 bytes carry 65 samples.
    Bytes fmt = FmtBody(0x11, 1, kRate, 4, 36, kRate / 65 * 36);
    PutU16(fmt, 2);
    PutU16(fmt, 65);
    Bytes data;
    for (int block = 0; block < 800; ++block) {  // about 1.08 s
        PutU16(data, 0);
        data.push_back(20);
        data.push_back(0);
        for (int i = 0; i < 32; ++i) data.push_back(uint8_t(block * 7 + i));
    }
    const Bytes file = Riff({Chunk("fmt ", fmt), Chunk("data", data)});
    VectorStream decodeSrc(file);
    LuWaveStream reference(&decodeSrc, false);
    ASSERT_TRUE(reference.IsOpen());
    const auto mono = ToSamples(ReadAll(reference));
    std::vector<int16_t> pcm;
    for (int16_t s : mono) {
        pcm.push_back(s);
        pcm.push_back(s);
    }
    VectorStream src(file);
    auto stream = off.sound().NewWaveStream(&src);
    ASSERT_TRUE(stream);
    ASSERT_TRUE(stream->PlayBuffer(true));
    const auto heard = off.Pump(kRate * 4, {stream.get()});
    EXPECT_EQ(FirstMismatch(heard, Expected(pcm, kRate * 4, 0, 0)), SIZE_MAX);
}

// A refill the sound thread took just before a restart, and serves only after it, would put the
// stream's next second into the ring the restart has just filled (a second heard out of order).
// The thread is held right after it took the event until the restart is done.
TEST(SoundStream, ARefillTakenBeforeARestartIsNotServedAfterIt) {
    OfflineSound off;
    const auto pcm = RampFrames(kRate * 6, 2);
    VectorStream src(PcmWave(2, kRate, 16, ToBytes(pcm)));
    auto stream = off.sound().NewWaveStream(&src);
    ASSERT_TRUE(stream && stream->IsCreated());
    TDSoundThread* thread = stream->Thread();
    ASSERT_NE(thread, nullptr);
    std::promise<void> taken, restarted;
    std::shared_future<void> restartDone = restarted.get_future().share();
    std::atomic<bool> armed{false};
    thread->SetTakenHook([&](int32_t event) {
        if (event == 4 && armed.exchange(false)) {
            taken.set_value();
            restartDone.wait();
        }
    });
    ASSERT_TRUE(stream->PlayBuffer(false));
    // Into the last quarter of the ring: the thread takes the event of quarter 3 and is held.
    off.Pump(kRate * 2, {stream.get()});
    armed = true;
    std::vector<int16_t> scratch(size_t(kRate) * 11 / 10 * 2);
    off.sound().Device()->Render(scratch.data(), kRate * 11 / 10);
    taken.get_future().wait();
    ASSERT_TRUE(stream->PlayBuffer(false));  // the restart, while the refill waits
    restarted.set_value();
    const auto heard = off.Pump(kRate * 2, {stream.get()});
    thread->SetTakenHook(nullptr);
    const auto expected = Expected(pcm, kRate * 2, 0, 0);
    EXPECT_EQ(FirstMismatch(heard, expected), SIZE_MAX);
}
