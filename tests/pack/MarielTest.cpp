// Mariel streams assembled token by token, the encoder's output, and damaged streams.
#include <gtest/gtest.h>

#include "engine/pack/LuMarielDecode.h"
#include "engine/pack/LuMarielEncode.h"
#include "tests/pack/PackTestUtil.h"

using packtest::Bytes;
using packtest::MarielStream;

namespace {

// Decodes into exactly outLen bytes.
bool Decode(const Bytes& stream, size_t outLen, Bytes& out)
{
    // The buffer is filled with 0xCC so that any byte the decoder leaves unwritten shows up as a
    // mismatch; the zeroes in the history case must therefore come from the decoder itself.
    out.assign(outLen, 0xCC);
    return LuMarielDecodeBuffer(stream.data(), static_cast<int32_t>(stream.size()), out.data(),
                                static_cast<int32_t>(outLen));
}

Bytes Repeat(uint8_t b, size_t n)
{
    return Bytes(n, b);
}

} // namespace

// One decode case: the stream, the exact output length asked for, and the bytes that output must
// hold.
struct MarielVector {
    const char* what;
    Bytes stream;
    size_t outLen;
    Bytes expected;
};

TEST(MarielDecode, HandAssembledStreams)
{
    Bytes ascending;
    for (int i = 0; i < 270; ++i)
        ascending.push_back(static_cast<uint8_t>(i));
    MarielStream farStream;
    for (uint8_t b : ascending)
        farStream.Literal(b);
    // l = 11 and a byte of 5: distance 256 + 5 = 261; h = 2: length 3.
    farStream.Match({0x2B, 0x05});
    // The match begins at output position 270, so a distance of 261 lands on index 9 and copies
    // the bytes 9, 10 and 11.
    Bytes farExpected = ascending;
    farExpected.insert(farExpected.end(), {9, 10, 11});

    // The same literal and 0x90 match that give eleven 'A's in the first case; asking for five
    // bytes must keep only the first five.
    Bytes cut = {'A'};
    cut.resize(5, 'A');

    const MarielVector cases[] = {
        {"overlapping match repeats the byte", MarielStream().Literal(0x41).Match({0x90}).Take(), 11,
         Repeat(0x41, 11)},
        {"h = 15 with 00 01 copies 256", MarielStream().Literal('A').Match({0xF0, 0x00, 0x01}).Take(), 257,
         Repeat('A', 257)},
        {"h = 14 with length 0 copies nothing", MarielStream().Literal('A').Match({0xE0, 0x00}).Literal('B').Take(),
         2, {'A', 'B'}},
        {"h = 14 with length 20", MarielStream().Literal('x').Match({0xE0, 20}).Take(), 21, Repeat('x', 21)},
        {"distance past the start reads the zeroed history",
         MarielStream().Literal('A').Match({0x14}).Take(), 3, {'A', 0, 0}},
        {"far distance with an extension byte", farStream.Take(), 273, farExpected},
        {"last match is cut to the output length", MarielStream().Literal('A').Match({0x90}).Take(), 5, cut},
        {"output reached mid-group, remaining flags never read", MarielStream().Literal('a').Literal('b').Take(),
         2, {'a', 'b'}},
    };
    // Each stream must decode into exactly outLen bytes, and the last two cases show decoding
    // stops once the output is full rather than reading on.
    for (const MarielVector& c : cases) {
        Bytes out;
        EXPECT_TRUE(Decode(c.stream, c.outLen, out)) << c.what;
        EXPECT_EQ(out, c.expected) << c.what;
    }
}

TEST(MarielDecode, LongestMatchCrossesThePendingArea)
{
    // 65535 bytes in one token: more than the pending area holds, so it must flush inside.
    const Bytes stream = MarielStream().Literal('Z').Match({0xF0, 0xFF, 0xFF}).Literal('!').Take();
    Bytes out;
    // One literal, the 65535-byte match and the closing literal give 1 + 65535 + 1 = 65537 bytes.
    ASSERT_TRUE(Decode(stream, 65537, out));
    Bytes expected = Repeat('Z', 65536);
    expected.push_back('!');
    EXPECT_EQ(out, expected);
}

TEST(MarielDecode, GroupsOfMoreThan32Tokens)
{
    MarielStream s;
    Bytes expected;
    // Every third token is a two-byte match of the last byte, so 33 matches and 67 literals make
    // 133 bytes, enough tokens to run through several flag groups.
    for (int i = 0; i < 100; ++i) {
        if (i % 3 == 2) {
            s.Match({0x10}); // length 2, distance 1
            expected.push_back(expected.back());
            expected.push_back(expected.back());
        } else {
            s.Literal(static_cast<uint8_t>(i));
            expected.push_back(static_cast<uint8_t>(i));
        }
    }
    Bytes out;
    ASSERT_TRUE(Decode(s.Take(), expected.size(), out));
    EXPECT_EQ(out, expected);
}

TEST(MarielDecode, ZeroInputAndMissingCallbacks)
{
    LuMarielDecode decoder;
    // With no input to read, success needs no callbacks at all; any input with null callbacks must
    // fail.
    EXPECT_TRUE(decoder.Decode(0, 100, nullptr, nullptr, nullptr));
    EXPECT_FALSE(decoder.Decode(4, 100, nullptr, nullptr, nullptr));
}

TEST(MarielDecode, DamagedStreamsAreRefused)
{
    const Bytes good = MarielStream().Literal('A').Match({0xF0, 0x00, 0x01}).Match({0xAB, 0x07}).Take();
    Bytes out;
    // One literal, the 256-byte match, and an 11-byte match from 0xAB give 268 bytes.
    ASSERT_TRUE(Decode(good, 1 + 256 + 11, out));
    // Every shorter stream ends before the output is complete; an exact-size copy lets the
    // address sanitizer see any read past it.
    for (size_t cut = 1; cut < good.size(); ++cut) {
        const Bytes truncated(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_FALSE(Decode(truncated, 1 + 256 + 11, out)) << "cut at " << cut;
    }
    // Asking for more output than the stream holds.
    EXPECT_FALSE(Decode(good, 1 + 256 + 12, out));
}

TEST(MarielDecode, ShortReadsAndWritesFail)
{
    const Bytes stream = LuMarielEncode::Encode(packtest::TextLike(50000, 1).data(), 50000);
    LuMarielDecode decoder;
    // Hands back at most 100 bytes per call, so any request for more comes up short, and the
    // decoder must fail on that.
    auto shortRead = [&](uint8_t* b, int32_t n) {
        std::copy_n(stream.begin(), std::min<int32_t>(n, 100), b);
        return std::min<int32_t>(n, 100);
    };
    auto acceptAll = [](const uint8_t*, int32_t n) { return n; };
    EXPECT_FALSE(decoder.Decode(static_cast<int32_t>(stream.size()), 50000, shortRead, acceptAll, nullptr));
    size_t at = 0;
    auto fullRead = [&](uint8_t* b, int32_t n) {
        std::copy_n(stream.begin() + static_cast<std::ptrdiff_t>(at), n, b);
        at += static_cast<size_t>(n);
        return n;
    };
    // Accepts only half of each write; a partial write must end decoding with failure.
    auto refuse = [](const uint8_t*, int32_t n) { return n / 2; };
    EXPECT_FALSE(decoder.Decode(static_cast<int32_t>(stream.size()), 50000, fullRead, refuse, nullptr));
}

TEST(MarielEncode, RoundTripsAndStaysWithinTheFormat)
{
    struct Case {
        const char* what;
        Bytes data;
    };
    const Case cases[] = {
        {"one byte", {0x7F}},
        {"two bytes", {1, 2}},
        {"run", Repeat(0, 100000)},
        {"random", packtest::RandomBytes(70000, 8)},
        {"text", packtest::TextLike(200000, 3)},
        {"mixed", packtest::Mixed(400000, 4)},
    };
    for (const Case& c : cases) {
        // Every case goes through both the optimal and the greedy parse, and each stream must
        // decode back to its input.
        for (bool optimal : {true, false}) {
            LuMarielOptions options;
            options.optimal = optimal;
            const Bytes stream = LuMarielEncode::Encode(c.data.data(), c.data.size(), options);
            Bytes out;
            EXPECT_TRUE(Decode(stream, c.data.size(), out)) << c.what;
            EXPECT_EQ(out, c.data) << c.what << (optimal ? " optimal" : " greedy");
        }
    }
    // Empty input gives an empty stream, which the zero-length decode above accepts.
    EXPECT_TRUE(LuMarielEncode::Encode(nullptr, 0).empty());
    // Repetitive data shrinks by orders of magnitude; text at least by a third.
    EXPECT_LT(LuMarielEncode::Encode(cases[2].data.data(), 100000).size(), 1000u);
    EXPECT_LT(LuMarielEncode::Encode(cases[4].data.data(), 200000).size(), 200000u * 2 / 3);
}
