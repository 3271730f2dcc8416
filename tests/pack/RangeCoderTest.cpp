// The checksum, the frequency model and the range coder against values worked out by hand from
// the format's rules, so a fault shared by encoder and decoder cannot hide behind a round trip.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

#include "engine/pack/LuCrc16.h"
#include "engine/pack/LuQSModel.h"
#include "engine/pack/LuRangeDecode.h"
#include "engine/pack/LuRangeEncode.h"
#include "tests/pack/PackTestUtil.h"
#include "tests/pack/RangeDecodeReference.h"

using packtest::Bytes;

TEST(Crc16, CheckValueAndBlockwiseUpdate)
{
    EXPECT_EQ(LuCrc16::Of("123456789", 9), 0x6F91);
    EXPECT_EQ(LuCrc16::Of("", 0), 0xFFFF);
    // Feeding a buffer in uneven pieces gives the same result as one call.
    const Bytes data = packtest::RandomBytes(1001, 3);
    uint16_t crc = LuCrc16::kInit;
    for (size_t at = 0, step = 1; at < data.size(); at += step, step = step % 7 + 1)
        crc = LuCrc16::Update(crc, data.data() + at, std::min(step, data.size() - at));
    EXPECT_EQ(crc, LuCrc16::Of(data.data(), data.size()));
}

TEST(QSModel, InitialStateMatchesTheStartingCounts)
{
    LuQSModel model;
    ASSERT_TRUE(model.InitModel(true));
    EXPECT_EQ(model.Low(0), 0u);
    EXPECT_EQ(model.Low(1), 1400u);
    EXPECT_EQ(model.Low(2), 2040u);
    EXPECT_EQ(model.Low(12), 3168u);
    EXPECT_EQ(model.Low(256), 4094u);
    EXPECT_EQ(model.High(256), 4096u);
    // Halving the starting counts (each half made odd) keeps 2101, so 1995 = 55 * 36 + 15 are
    // handed out over the interval of 36 updates: 21 updates of 55, then 15 of 56.
    EXPECT_EQ(model.RescaleInterval(), 36);
    EXPECT_EQ(model.Increment(), 55);
    EXPECT_EQ(model.Left(), 21);
    EXPECT_EQ(model.NextLeft(), 15);
    for (uint32_t t : {0u, 1399u, 1400u, 4093u, 4094u, 4095u}) {
        const int s = model.FindSymbol(t);
        EXPECT_LE(model.Low(s), t);
        EXPECT_LT(t, model.High(s));
    }
}

TEST(QSModel, RescalesAfter36Then72DoublingUpTo2000)
{
    LuQSModel model;
    ASSERT_TRUE(model.InitModel(false));
    std::vector<int> changes;
    uint32_t before = model.Low(1);
    for (int call = 1; call <= 6400; ++call) {
        model.UpdateModel(0);
        if (model.Low(1) != before) {
            changes.push_back(call);
            before = model.Low(1);
        }
    }
    // The rescale runs at the start of the update after the interval is used up.
    const std::vector<int> expected = {37, 109, 253, 541, 1117, 2269, 4269, 6269};
    EXPECT_EQ(changes, expected);
    EXPECT_EQ(model.RescaleInterval(), 2000);
}

TEST(RangeCoder, EncodesOneByteAsWorkedOutByHand)
{
    // Symbol 0 takes range 2^19 * 1400; the end symbol leaves low = 733644800; the finish
    // emits the carry byte 0x57, then t = 118 and byteCount 6 in three bytes.
    LuRangeEncode encoder;
    ASSERT_TRUE(encoder.PrepareCoder());
    const uint8_t input[] = {0x00};
    uint8_t out[16] = {};
    ASSERT_TRUE(encoder.EncodeBuffer(input, out, 1, sizeof out));
    ASSERT_EQ(encoder.ResultLength(), 6);
    const uint8_t expected[] = {0x00, 0x57, 0x76, 0x00, 0x00, 0x06};
    EXPECT_EQ(0, std::memcmp(out, expected, sizeof expected));

    LuRangeDecode decoder;
    ASSERT_TRUE(decoder.PrepareCoder());
    uint8_t back[1] = {0xEE};
    ASSERT_TRUE(decoder.DecodeBuffer(expected, back, sizeof expected, 1));
    EXPECT_EQ(decoder.ResultLength(), 1);
    EXPECT_EQ(back[0], 0x00);
}

TEST(RangeCoder, StreamFraming)
{
    const Bytes input = packtest::TextLike(5000, 9);
    LuRangeEncode encoder;
    ASSERT_TRUE(encoder.PrepareCoder());
    Bytes coded(8000);
    ASSERT_TRUE(encoder.EncodeBuffer(input.data(), coded.data(), static_cast<int32_t>(input.size()),
                                     static_cast<int32_t>(coded.size())));
    coded.resize(static_cast<size_t>(encoder.ResultLength()));
    ASSERT_GT(coded.size(), 5u);
    EXPECT_EQ(coded.front(), 0x00);
    // The last three bytes count the normalisation steps plus five: each step settles one byte,
    // and the final carry byte and the four closing bytes make the five.
    const uint32_t byteCount = (coded[coded.size() - 3] << 16) | (coded[coded.size() - 2] << 8) | coded.back();
    EXPECT_EQ(byteCount, coded.size());

    // The decoder stops at the end symbol however much room is left.
    LuRangeDecode decoder;
    ASSERT_TRUE(decoder.PrepareCoder());
    Bytes back(input.size() + 100);
    ASSERT_TRUE(decoder.DecodeBuffer(coded.data(), back.data(), static_cast<int32_t>(coded.size()),
                                     static_cast<int32_t>(back.size())));
    ASSERT_EQ(decoder.ResultLength(), static_cast<int32_t>(input.size()));
    back.resize(input.size());
    EXPECT_EQ(back, input);
}

TEST(RangeCoder, EmptyInputAndTooSmallCapacity)
{
    LuRangeEncode encoder;
    ASSERT_TRUE(encoder.PrepareCoder());
    uint8_t out[4];
    EXPECT_TRUE(encoder.EncodeBuffer(nullptr, out, 0, 4));
    EXPECT_EQ(encoder.ResultLength(), 0);

    const Bytes input = packtest::RandomBytes(100, 4);
    Bytes small(50);
    EXPECT_FALSE(encoder.EncodeBuffer(input.data(), small.data(), 100, 50));
    EXPECT_EQ(encoder.ResultLength(), 0);

    LuRangeDecode decoder;
    ASSERT_TRUE(decoder.PrepareCoder());
    EXPECT_TRUE(decoder.DecodeBuffer(nullptr, out, 0, 4));
    EXPECT_EQ(decoder.ResultLength(), 0);
    const uint8_t one[] = {0x00};
    EXPECT_FALSE(decoder.DecodeBuffer(one, out, 1, 4));
}

TEST(RangeCoder, NeedsPreparationBeforeUse)
{
    const uint8_t input[] = {1, 2, 3};
    uint8_t out[32];
    LuRangeEncode encoder;
    EXPECT_FALSE(encoder.EncodeBuffer(input, out, 3, 32));
    LuRangeDecode decoder;
    EXPECT_FALSE(decoder.DecodeBuffer(input, out, 3, 32));
}

TEST(RangeCoder, ModelCarriesAcrossBuffersInOrder)
{
    const Bytes a = packtest::TextLike(3000, 1);
    const Bytes b = packtest::TextLike(3000, 2);
    LuRangeEncode encoder;
    ASSERT_TRUE(encoder.PrepareCoder());
    Bytes codedA(4000), codedB(4000);
    ASSERT_TRUE(encoder.EncodeBuffer(a.data(), codedA.data(), 3000, 4000));
    codedA.resize(static_cast<size_t>(encoder.ResultLength()));
    ASSERT_TRUE(encoder.EncodeBuffer(b.data(), codedB.data(), 3000, 4000));
    codedB.resize(static_cast<size_t>(encoder.ResultLength()));

    Bytes out(3000);
    LuRangeDecode inOrder;
    ASSERT_TRUE(inOrder.PrepareCoder());
    ASSERT_TRUE(inOrder.DecodeBuffer(codedA.data(), out.data(), static_cast<int32_t>(codedA.size()), 3000));
    EXPECT_EQ(out, a);
    ASSERT_TRUE(inOrder.DecodeBuffer(codedB.data(), out.data(), static_cast<int32_t>(codedB.size()), 3000));
    EXPECT_EQ(out, b);

    // A fresh decoder has the starting model, not the one the second buffer was coded with.
    LuRangeDecode fresh;
    ASSERT_TRUE(fresh.PrepareCoder());
    const bool ok = fresh.DecodeBuffer(codedB.data(), out.data(), static_cast<int32_t>(codedB.size()), 3000);
    EXPECT_FALSE(ok && fresh.ResultLength() == 3000 && out == b);
}

TEST(RangeCoder, DamagedStreamsNeverReadPastTheInput)
{
    const Bytes input = packtest::TextLike(2000, 5);
    LuRangeEncode encoder;
    ASSERT_TRUE(encoder.PrepareCoder());
    Bytes coded(3000);
    ASSERT_TRUE(encoder.EncodeBuffer(input.data(), coded.data(), 2000, 3000));
    coded.resize(static_cast<size_t>(encoder.ResultLength()));
    // The closing bytes are padding the decoder may never reach, so only a cut well before them
    // must fail; every cut must stay inside the input.
    for (size_t cut : {size_t{2}, size_t{3}, coded.size() / 2, coded.size() - 8, coded.size() - 1}) {
        // An exact-size heap copy lets the address sanitizer catch any read past the end.
        Bytes truncated(coded.begin(), coded.begin() + static_cast<std::ptrdiff_t>(cut));
        Bytes out(2000);
        LuRangeDecode decoder;
        ASSERT_TRUE(decoder.PrepareCoder());
        const bool ok = decoder.DecodeBuffer(truncated.data(), out.data(), static_cast<int32_t>(cut), 2000);
        if (cut + 8 > coded.size())
            continue;
        EXPECT_FALSE(ok && decoder.ResultLength() == 2000) << "cut at " << cut;
    }
}

// The decoder's fast paths (bytes read without per-byte checks while the input lasts, branch-free
// renormalisation, packed symbol table) against the plain reference on coded, damaged and random
// streams, with one object of each decoding all of them in order so the adapted models are
// compared as well.
TEST(RangeCoder, DecoderMatchesThePlainReference)
{
    std::mt19937 rng(23);
    std::unique_ptr<LuRangeDecode> decoder;
    std::unique_ptr<packtest::ReferenceRangeDecoder> reference;
    std::unique_ptr<LuRangeEncode> encoder;
    for (int round = 0; round < 400; ++round) {
        // Fresh objects now and then, so intact streams also decode all the way to their end.
        if (round % 3 == 0) {
            decoder = std::make_unique<LuRangeDecode>();
            ASSERT_TRUE(decoder->PrepareCoder());
            reference = std::make_unique<packtest::ReferenceRangeDecoder>();
            encoder = std::make_unique<LuRangeEncode>();
            ASSERT_TRUE(encoder->PrepareCoder());
        }
        const size_t size = round % 50 == 0 ? 20000 : rng() % 3000;
        Bytes plain;
        switch (round % 4) {
        case 0:
            plain = packtest::TextLike(size, rng());
            break;
        case 1:
            plain = packtest::RandomBytes(size, rng());
            break;
        case 2:
            plain.assign(size, static_cast<uint8_t>(rng() % 3));
            break;
        default:
            plain = packtest::RandomBytes(size, rng());
            for (uint8_t& b : plain)
                b = static_cast<uint8_t>(b % 7 == 0 ? b : b % 3);
            break;
        }
        Bytes coded(plain.size() * 2 + 64);
        ASSERT_TRUE(encoder->EncodeBuffer(plain.data(), coded.data(), static_cast<int32_t>(plain.size()),
                                          static_cast<int32_t>(coded.size())));
        coded.resize(static_cast<size_t>(encoder->ResultLength()));
        switch (rng() % 6) {
        case 0: // damaged bytes
            for (int k = 0; k < 3 && !coded.empty(); ++k)
                coded[rng() % coded.size()] ^= static_cast<uint8_t>(1 + rng() % 255);
            break;
        case 1: // cut short
            coded.resize(coded.size() * (rng() % 100) / 100);
            break;
        case 2: // not a coded stream at all
            coded = packtest::RandomBytes(rng() % 200, rng());
            break;
        default: // intact
            break;
        }
        const int32_t choices[] = {0, 1, 2, static_cast<int32_t>(plain.size()),
                                   static_cast<int32_t>(plain.size() / 2), static_cast<int32_t>(plain.size() + 7)};
        const int32_t capacity = choices[rng() % 6];
        // Exact-size copies so the address sanitizer sees any read or write past either end.
        const Bytes input(coded);
        Bytes out(static_cast<size_t>(capacity) + 1, 0xA5);
        Bytes expected(out);
        int32_t expectedLength = 0;
        const bool expectedOk = reference->DecodeBuffer(input.data(), expected.data(),
                                                        static_cast<int32_t>(input.size()), capacity, expectedLength);
        const bool ok = decoder->DecodeBuffer(input.data(), out.data(), static_cast<int32_t>(input.size()), capacity);
        ASSERT_EQ(ok, expectedOk) << "round " << round;
        ASSERT_EQ(decoder->ResultLength(), expectedLength) << "round " << round;
        ASSERT_EQ(out, expected) << "round " << round;
    }
}
