#include <gtest/gtest.h>

#include "SoundFixtures.h"
#include "engine/sound/LuOggStream.h"

namespace {
const Bytes& StereoOgg() {
    static const Bytes ogg = EncodeOgg(Sine(66150, 2, 44100, 440, 12000), 2, 44100);  // 1.5 s
    return ogg;
}
}  // namespace

TEST(OggStream, ReadsAreCutToTheTotal) {
    VectorStream src(StereoOgg());
    LuOggStream ogg(&src);
    ASSERT_TRUE(ogg.IsOpen());
    EXPECT_EQ(ogg.Channels(), 2);
    EXPECT_EQ(ogg.SampleRate(), 44100u);
    EXPECT_EQ(ogg.BitsPerSample(), 16);
    EXPECT_EQ(ogg.GetPcmSize(), 264600u);
    Bytes buf(176400);
    EXPECT_EQ(ogg.Read(buf.data(), 176400), 176400);
    EXPECT_FALSE(ogg.IsEnd());
    EXPECT_EQ(ogg.Read(buf.data(), 176400), 88200);
    EXPECT_TRUE(ogg.IsEnd());
    EXPECT_EQ(ogg.Read(buf.data(), 176400), 0);
}

// Seeking lands on the same samples a read from the start gives; rewinding restarts.
TEST(OggStream, SeekAndRewindMatchAPlainRead) {
    VectorStream src(StereoOgg());
    LuOggStream ogg(&src);
    ASSERT_TRUE(ogg.IsOpen());
    ASSERT_TRUE(ogg.IsSeekable());
    const Bytes all = ReadAll(ogg, 10000);
    ASSERT_EQ(all.size(), 264600u);
    for (uint32_t frame : {0u, 1u, 4410u, 33333u, 66149u}) {
        ASSERT_TRUE(ogg.SeekFrame(frame)) << frame;
        EXPECT_EQ(ogg.GetPcmPosition(), frame * 4);
        Bytes part(400);
        const int32_t n = ogg.Read(part.data(), 400);
        part.resize(size_t(n));
        EXPECT_TRUE(std::equal(part.begin(), part.end(), all.begin() + frame * 4)) << frame;
    }
    EXPECT_TRUE(ogg.SeekFrame(66150));
    EXPECT_TRUE(ogg.IsEnd());
    EXPECT_FALSE(ogg.SeekFrame(66151));
    EXPECT_EQ(ogg.Seek(8, LuStream::kBegin), 8);
    ASSERT_TRUE(ogg.Rewind());
    EXPECT_EQ(ReadAll(ogg, 3000), all);
}

// Damaged files open or not, but every read ends (no endless holes) and reports the end.
TEST(OggStream, DamagedFilesEnd) {
    const Bytes& good = StereoOgg();
    struct Case {
        const char* name;
        Bytes file;
        bool mayOpen;
    };
    Bytes truncated(good.begin(), good.begin() + good.size() * 2 / 3);
    Bytes garbled = good;
    for (size_t i = good.size() / 3; i < good.size() * 2 / 3; ++i) garbled[i] ^= 0x5A;
    Bytes zeroed = good;
    std::fill(zeroed.begin() + zeroed.size() / 2, zeroed.begin() + zeroed.size() / 2 + 3000, 0);
    const Case cases[] = {
        {"truncated", truncated, true},
        {"garbled middle", garbled, true},
        {"zeroed middle", zeroed, true},
        {"not ogg", Bytes(5000, 0x41), false},
        {"header only", Bytes(good.begin(), good.begin() + 200), false},
        {"empty", Bytes{}, false},
    };
    for (const Case& c : cases) {
        VectorStream src(c.file);
        LuOggStream ogg(&src);
        if (!c.mayOpen) {
            EXPECT_FALSE(ogg.IsOpen()) << c.name;
            continue;
        }
        if (!ogg.IsOpen()) continue;
        const Bytes out = ReadAll(ogg, 50000);
        EXPECT_LE(out.size(), ogg.GetPcmSize()) << c.name;
        EXPECT_TRUE(ogg.IsEnd()) << c.name;
    }
}

// The device plays one or two channels: other layouts stay closed.
TEST(OggStream, ChannelLimits) {
    struct Case {
        uint16_t channels;
        bool opens;
    };
    // (The encoder itself leaks a setup block for 6 channels, so the wide case uses 8.)
    for (const Case& c : {Case{1, true}, Case{2, true}, Case{3, false}, Case{8, false}}) {
        VectorStream src(EncodeOgg(Sine(4800, c.channels, 48000, 300, 5000), c.channels, 48000));
        LuOggStream ogg(&src);
        EXPECT_EQ(ogg.IsOpen(), c.opens) << c.channels;
        if (c.opens) {
            EXPECT_EQ(ogg.GetPcmSize(), 4800u * 2 * c.channels);
        }
    }
}

// Without seeking the decoder cannot learn the length: such a source is refused up front
// rather than opened with a negative total.
TEST(OggStream, UnseekableSourceStaysClosed) {
    VectorStream src(StereoOgg(), false);
    LuOggStream ogg(&src);
    EXPECT_FALSE(ogg.IsOpen());
    EXPECT_TRUE(ogg.IsEnd());
    uint8_t b[16];
    EXPECT_EQ(ogg.Read(b, 16), 0);
}
