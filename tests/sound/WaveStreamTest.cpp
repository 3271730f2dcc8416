/*
 * Feeds LuWaveStream hand-built RIFF files and recorded compressed fixtures through VectorStream
 * sources. It checks which files open, the PCM size they report, the bytes they read back, and how
 * seeking and rewinding behave. Refused files must also report IsEnd.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "SoundFixtures.h"
#include "engine/sound/LuWaveStream.h"

namespace {
// Reads a fixture from the LUCENT_TEST_DATA folder; a file that cannot be opened gives empty
// bytes, which callers assert against.
Bytes LoadData(const std::string& name) {
    std::ifstream in(std::string(LUCENT_TEST_DATA) + "/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// 100 stereo frames; the cases that open expect 400 bytes from it, so 2 bytes per sample.
const Bytes kPcm = ToBytes(RampFrames(100, 2));
// Format tag 1 with 2 channels, 22050 Hz and 16 bits: the arguments that the "channels 0", "rate
// 0" and "bits 0" cases vary one at a time.
const Bytes kFmt = FmtBody(1, 2, 22050, 16);
}  // namespace

// Files the reader must refuse (the stream stays closed) or accept with the right data.
TEST(WaveStream, ChunkWalkAndFormatChecks) {
    // The 3-byte body is followed by a pad byte, so the walk must step 4 bytes past it to find the
    // data chunk.
    Bytes odd = Chunk("LIST", Bytes(3, 'x'));  // odd size, padded
    Bytes hugeChunk = {'j', 'u', 'n', 'k'};
    PutU32(hugeChunk, 0xFFFFFFF8u);  // would wrap a 32-bit walk back to the start
    Bytes fmt13 = Bytes(kFmt.begin(), kFmt.begin() + 13);
    Bytes fmt257 = kFmt;
    fmt257.resize(257, 0);
    struct Case {
        const char* name;
        Bytes file;
        bool opens;
        uint32_t pcmSize;
    };
    const Case cases[] = {
        {"plain", Riff({Chunk("fmt ", kFmt), Chunk("data", kPcm)}), true, 400},
        {"odd chunk before data", Riff({Chunk("fmt ", kFmt), odd, Chunk("data", kPcm)}), true, 400},
        {"RIFF size past the file", Riff({Chunk("fmt ", kFmt), Chunk("data", kPcm)}, 0xFFFFFFFF), true, 400},
        {"data larger than the file", [] {
             // The data chunk comes last, so its size field sits 4 bytes before the 400 PCM bytes
             // that end the file; 511 claims 111 bytes that are not there, and the reader must
             // still deliver the 400 that are.
             Bytes f = Riff({Chunk("fmt ", kFmt), Chunk("data", kPcm)});
             f[f.size() - kPcm.size() - 4] = 0xFF;  // data size low byte: 400 -> 511
             return f;
         }(), true, 400},
        {"data before fmt", Riff({Chunk("data", kPcm), Chunk("fmt ", kFmt)}), false, 0},
        {"no data", Riff({Chunk("fmt ", kFmt)}), false, 0},
        {"empty data", Riff({Chunk("fmt ", kFmt), Chunk("data", {})}), false, 0},
        {"fmt of 13 bytes", Riff({Chunk("fmt ", fmt13), Chunk("data", kPcm)}), false, 0},
        {"fmt of 257 bytes", Riff({Chunk("fmt ", fmt257), Chunk("data", kPcm)}), false, 0},
        {"chunk size that wraps", Riff({Chunk("fmt ", kFmt), hugeChunk, Chunk("data", kPcm)}), false, 0},
        {"not RIFF", Bytes{'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 0, 0}, false, 0},
        {"not WAVE", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' ', 0, 0}, false, 0},
        {"11 bytes", Bytes{'R', 'I', 'F', 'F', 3, 0, 0, 0, 'W', 'A', 'V'}, false, 0},
        {"channels 0", Riff({Chunk("fmt ", FmtBody(1, 0, 22050, 16)), Chunk("data", kPcm)}), false, 0},
        {"rate 0", Riff({Chunk("fmt ", FmtBody(1, 2, 0, 16)), Chunk("data", kPcm)}), false, 0},
        {"bits 0", Riff({Chunk("fmt ", FmtBody(1, 2, 22050, 0)), Chunk("data", kPcm)}), false, 0},
        {"4-bit mono PCM", Riff({Chunk("fmt ", FmtBody(1, 1, 22050, 4)), Chunk("data", kPcm)}), false, 0},
        {"IEEE float", Riff({Chunk("fmt ", FmtBody(3, 2, 22050, 32)), Chunk("data", kPcm)}), false, 0},
        {"MPEG layer 3", Riff({Chunk("fmt ", FmtBody(0x55, 2, 22050, 0, 1)), Chunk("data", kPcm)}), false, 0},
        {"ADPCM block align 0", Riff({Chunk("fmt ", FmtBody(2, 1, 22050, 4, 0, 1)), Chunk("data", kPcm)}), false, 0},
        {"ADPCM without coefficients", [] {
             // Block align 256 and 500 samples per block, but a coefficient count of 0, which must
             // be refused.
             Bytes fmt = FmtBody(2, 1, 8000, 4, 256, 4096);
             PutU16(fmt, 4);    // extra size
             PutU16(fmt, 500);  // samples per block
             PutU16(fmt, 0);    // no coefficients
             return Riff({Chunk("fmt ", fmt), Chunk("data", Bytes(512, 0))});
         }(), false, 0},
        {"ADPCM block too small for its samples", [] {
             // A 16-byte block cannot hold 500 four-bit mono samples, 250 bytes of nibbles alone,
             // so the file is refused even though one coefficient entry follows.
             Bytes fmt = FmtBody(2, 1, 8000, 4, 16, 4096);
             PutU16(fmt, 8);
             PutU16(fmt, 500);
             PutU16(fmt, 1);
             PutU32(fmt, 256);
             return Riff({Chunk("fmt ", fmt), Chunk("data", Bytes(512, 0))});
         }(), false, 0},
    };
    for (const Case& c : cases) {
        // Each file is read through a seekable and an unseekable source, and the outcome must be
        // the same for both.
        for (bool seekable : {true, false}) {
            VectorStream src(c.file, seekable);
            LuWaveStream wave(&src, false);
            EXPECT_EQ(wave.IsOpen(), c.opens) << c.name << (seekable ? "" : " (unseekable)");
            if (!c.opens) {
                // A refused file also reports end, so a loop reading until IsEnd stops at once.
                EXPECT_TRUE(wave.IsEnd()) << c.name;
                continue;
            }
            EXPECT_EQ(wave.GetPcmSize(), c.pcmSize) << c.name;
            // Reading on must give back exactly the 400 PCM bytes, nothing of any chunk after
            // them, and then report end.
            EXPECT_EQ(ReadAll(wave, 64), kPcm) << c.name;
            EXPECT_TRUE(wave.IsEnd()) << c.name;
        }
    }
}

// A 6-channel or 24-bit WAVE is a valid file: it opens here and is refused by the device.
TEST(WaveStream, UnusualPcmOpens) {
    for (auto [ch, bits] : {std::pair{6, 16}, std::pair{2, 24}}) {
        // Data for 10 frames: 6 channels * 2 bytes * 10 = 120 bytes, or 2 channels * 3 bytes * 10
        // = 60 bytes.
        VectorStream src(PcmWave(uint16_t(ch), 44100, uint16_t(bits), Bytes(size_t(ch * bits / 8 * 10), 1)));
        LuWaveStream wave(&src, false);
        EXPECT_TRUE(wave.IsOpen());
        EXPECT_EQ(wave.TotalFrames(), 10u);
    }
}

TEST(WaveStream, EightBitMonoSeeksByByte) {
    Bytes data(200);
    // Each byte holds its own offset, so a byte read back names the position it came from.
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i);
    VectorStream src(PcmWave(1, 8000, 8, data));
    LuWaveStream wave(&src, false);
    ASSERT_TRUE(wave.IsOpen());
    EXPECT_EQ(wave.FrameSize(), 1u);
    ASSERT_TRUE(wave.SeekFrame(123));
    uint8_t b = 0;
    ASSERT_EQ(wave.Read(&b, 1), 1);
    EXPECT_EQ(b, 123);
    // Reading the byte at 123 left the position at 124, so a relative seek of -24 lands on 100.
    EXPECT_EQ(wave.Seek(-24, LuStream::kCurrent), 100);
    ASSERT_EQ(wave.Read(&b, 1), 1);
    EXPECT_EQ(b, 100);
    EXPECT_EQ(wave.Seek(-1, LuStream::kEnd), 199);
    EXPECT_EQ(wave.Seek(0, LuStream::kEnd), 200);
    EXPECT_TRUE(wave.IsEnd());
    EXPECT_EQ(wave.Read(&b, 1), 0);
    // Seeks past the end or before the start fail with -1 and leave nothing readable changed; so
    // does an offset of 2^33.
    EXPECT_EQ(wave.Seek(1, LuStream::kEnd), -1);
    EXPECT_EQ(wave.Seek(-1, LuStream::kBegin), -1);
    EXPECT_EQ(wave.Seek(int64_t(1) << 33, LuStream::kBegin), -1);
    // Rewind returns to the first frame, so all 200 bytes read back unchanged.
    ASSERT_TRUE(wave.Rewind());
    EXPECT_EQ(ReadAll(wave), data);
}

// The compressed fixtures were made by another encoder/decoder pair; ours must decode them to
// the same samples (whole blocks), refuse to seek, and restart on rewind.
TEST(WaveStream, CompressedFormatsDecodeLikeTheReference) {
    for (const char* name : {"mono_ms-adpcm", "stereo_ms-adpcm", "mono_ima-adpcm", "stereo_ima-adpcm",
                             "mono_a-law", "stereo_a-law", "mono_u-law", "stereo_u-law"}) {
        const Bytes file = LoadData(std::string(name) + ".wav");
        const Bytes reference = LoadData(std::string(name) + ".raw");
        ASSERT_FALSE(file.empty()) << name;
        VectorStream src(file);
        // Compressed data decodes to 16-bit PCM and cannot be seeked, so Seek to the start fails
        // with -1.
        LuWaveStream wave(&src, true);
        ASSERT_TRUE(wave.IsOpen()) << name;
        EXPECT_TRUE(wave.IsCompressed()) << name;
        EXPECT_EQ(wave.BitsPerSample(), 16) << name;
        EXPECT_EQ(wave.Channels(), std::string(name).starts_with("stereo") ? 2 : 1) << name;
        EXPECT_FALSE(wave.IsSeekable()) << name;
        EXPECT_EQ(wave.Seek(0, LuStream::kBegin), -1) << name;
        const Bytes first = ReadAll(wave, 1000);
        EXPECT_EQ(first.size(), wave.GetPcmSize()) << name;
        // The decoded output may be shorter than the reference but never longer, and must match
        // its start byte for byte.
        ASSERT_LE(first.size(), reference.size()) << name;
        EXPECT_TRUE(std::equal(first.begin(), first.end(), reference.begin())) << name;
        EXPECT_TRUE(wave.IsEnd()) << name;
        // Rewind must restart decoding from the first block even though Seek is refused. Reading
        // in 777-byte pieces instead of 1000 also checks that the output does not depend on read
        // size.
        ASSERT_TRUE(wave.Rewind()) << name;
        EXPECT_EQ(ReadAll(wave, 777), first) << name;
    }
}

// Damaged ADPCM data decodes to something (bounded) and ends; the stream never hangs.
TEST(WaveStream, CorruptAdpcmBlocksEnd) {
    Bytes file = LoadData("stereo_ms-adpcm.wav");
    ASSERT_GT(file.size(), 200u);
    // Every third byte from offset 100 on is scrambled, multiplied by 31 plus 7 and wrapped to 8
    // bits; the first 100 bytes stay intact so the stream still opens.
    for (size_t i = 100; i < file.size(); i += 3) file[i] = uint8_t(file[i] * 31 + 7);
    VectorStream src(file);
    LuWaveStream wave(&src, false);
    ASSERT_TRUE(wave.IsOpen());
    const Bytes out = ReadAll(wave, 500);
    // Damaged blocks still yield exactly the reported PCM size before end.
    EXPECT_EQ(out.size(), wave.GetPcmSize());
    EXPECT_TRUE(wave.IsEnd());
}
