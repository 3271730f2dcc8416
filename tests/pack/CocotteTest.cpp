// Cocotte blocks assembled by hand, the transform against a plain rotation sort, the encoder's
// output, and damaged streams.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numeric>

#include "engine/pack/LuCocotteDecode.h"
#include "engine/pack/LuCocotteEncode.h"
#include "engine/pack/LuRangeEncode.h"
#include "tests/pack/PackTestUtil.h"

using packtest::Bytes;
using packtest::PlainInverse;

namespace {

bool Decode(const Bytes& stream, size_t outLen, Bytes& out)
{
    out.assign(outLen, 0xCC);
    return LuCocotteDecodeBuffer(stream.data(), static_cast<int32_t>(stream.size()), out.data(),
                                 static_cast<int32_t>(outLen));
}

// The transform by sorting every rotation: slow, obvious, and independent of the encoder.
std::pair<uint32_t, Bytes> NaiveTransform(const Bytes& block)
{
    const size_t n = block.size();
    std::vector<size_t> rows(n);
    std::iota(rows.begin(), rows.end(), 0);
    std::stable_sort(rows.begin(), rows.end(), [&](size_t a, size_t b) {
        for (size_t k = 0; k < n; ++k) {
            if (block[(a + k) % n] != block[(b + k) % n])
                return block[(a + k) % n] < block[(b + k) % n];
        }
        return false;
    });
    Bytes last(n);
    uint32_t primary = 0;
    for (size_t r = 0; r < n; ++r) {
        last[r] = block[(rows[r] + n - 1) % n];
        if (rows[r] == 0)
            primary = static_cast<uint32_t>(r);
    }
    return {primary, last};
}

Bytes MoveToFront(const Bytes& in, std::array<uint8_t, 256>& list)
{
    Bytes out;
    for (uint8_t v : in) {
        const auto at = static_cast<size_t>(std::find(list.begin(), list.end(), v) - list.begin());
        std::rotate(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(at),
                    list.begin() + static_cast<std::ptrdiff_t>(at) + 1);
        out.push_back(static_cast<uint8_t>(at));
    }
    return out;
}

std::array<uint8_t, 256> IdentityList()
{
    std::array<uint8_t, 256> list;
    std::iota(list.begin(), list.end(), 0);
    return list;
}

// The move-to-front symbols of one block: primary index, then the last column.
Bytes BlockSymbols(const Bytes& block, std::array<uint8_t, 256>& list)
{
    auto [p, last] = NaiveTransform(block);
    Bytes symbols = {static_cast<uint8_t>(p), static_cast<uint8_t>(p >> 8)};
    symbols.insert(symbols.end(), last.begin(), last.end());
    return MoveToFront(symbols, list);
}

void AppendBlock(Bytes& stream, size_t n, const Bytes& payload)
{
    const size_t length = payload.size() + 4;
    stream.insert(stream.end(), {static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8),
                                 static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8)});
    stream.insert(stream.end(), payload.begin(), payload.end());
}

Bytes RangeCoded(LuRangeEncode& encoder, const Bytes& symbols)
{
    Bytes coded(symbols.size() * 2 + 16);
    EXPECT_TRUE(encoder.EncodeBuffer(symbols.data(), coded.data(), static_cast<int32_t>(symbols.size()),
                                     static_cast<int32_t>(coded.size())));
    coded.resize(static_cast<size_t>(encoder.ResultLength()));
    return coded;
}

Bytes Text(const char* s)
{
    return Bytes(s, s + std::char_traits<char>::length(s));
}

} // namespace

TEST(CocotteDecode, StoredBlocksWorkedOutByHand)
{
    Bytes out;
    // n = 1: primary index 0, last column "x"; move-to-front keeps 0, 0 and 0x78.
    ASSERT_TRUE(Decode({0x07, 0x00, 0x01, 0x00, 0x00, 0x00, 0x78}, 1, out));
    EXPECT_EQ(out, Text("x"));
    // "banana": rotations sorted give the last column "nnbaaa" with the text in row 3.
    // Move-to-front of 03 00 'n' 'n' 'b' 'a' 'a' 'a' from the identity list is
    // 03 01 6E 00 63 63 00 00.
    const Bytes banana = {0x0C, 0x00, 0x06, 0x00, 0x03, 0x01, 0x6E, 0x00, 0x63, 0x63, 0x00, 0x00};
    ASSERT_TRUE(Decode(banana, 6, out));
    EXPECT_EQ(out, Text("banana"));
    auto list = IdentityList();
    EXPECT_EQ(BlockSymbols(Text("banana"), list), Bytes(banana.begin() + 4, banana.end()));
}

TEST(CocotteDecode, StoredBlockResetsTheModelButNotTheList)
{
    const Bytes one = packtest::TextLike(3000, 1);
    const Bytes two = Text("stored in the middle");
    const Bytes three = packtest::TextLike(2000, 2);
    auto list = IdentityList();
    Bytes stream;
    LuRangeEncode first;
    ASSERT_TRUE(first.PrepareCoder());
    AppendBlock(stream, one.size(), RangeCoded(first, BlockSymbols(one, list)));
    AppendBlock(stream, two.size(), BlockSymbols(two, list));
    // The third block is coded from the starting model, and from the list the others left.
    LuRangeEncode fresh;
    ASSERT_TRUE(fresh.PrepareCoder());
    AppendBlock(stream, three.size(), RangeCoded(fresh, BlockSymbols(three, list)));

    Bytes expected = one;
    expected.insert(expected.end(), two.begin(), two.end());
    expected.insert(expected.end(), three.begin(), three.end());
    Bytes out;
    ASSERT_TRUE(Decode(stream, expected.size(), out));
    EXPECT_EQ(out, expected);
}

TEST(CocotteDecode, InverseMatchesThePlainWalkOnAnyInput)
{
    // Real transforms and arbitrary last columns (which need not be transforms at all).
    std::mt19937 rng(11);
    for (int round = 0; round < 300; ++round) {
        const size_t n = 1 + rng() % (round < 200 ? 40 : 3000);
        Bytes last;
        uint32_t p;
        if (round % 2 == 0) {
            Bytes block = packtest::RandomBytes(n, rng());
            for (auto& b : block)
                b &= round % 4 == 0 ? 1 : 0xFF; // small alphabets make repeated rotations
            std::tie(p, last) = NaiveTransform(block);
            EXPECT_EQ(PlainInverse(p, last), block);
        } else {
            last = packtest::RandomBytes(n, rng());
            p = static_cast<uint32_t>(rng() % n);
        }
        Bytes symbols = {static_cast<uint8_t>(p), static_cast<uint8_t>(p >> 8)};
        symbols.insert(symbols.end(), last.begin(), last.end());
        Bytes out(n);
        ASSERT_TRUE(LuCocotteDecode::InverseTransform(symbols.data(), static_cast<int32_t>(n), out.data()));
        EXPECT_EQ(out, PlainInverse(p, last)) << "n " << n << " round " << round;
    }
}

TEST(CocotteEncode, TransformMatchesTheRotationSort)
{
    for (const Bytes& block : {Text("banana"), Text("abababab"), Text("aaaa"), packtest::TextLike(500, 3),
                               packtest::RandomBytes(300, 5)}) {
        Bytes last(block.size());
        const int32_t p = LuCocotteEncode::ForwardTransform(block.data(), static_cast<int32_t>(block.size()), last.data());
        // Equal rotations may be ordered differently; the inverse must still give the block.
        EXPECT_EQ(PlainInverse(static_cast<uint32_t>(p), last), block);
        EXPECT_EQ(last, NaiveTransform(block).second);
    }
}

TEST(CocotteEncode, RoundTripsWithStoredAndCodedBlocks)
{
    struct Case {
        const char* what;
        Bytes data;
        int32_t blockSize;
    };
    Bytes randomThenText = packtest::RandomBytes(40000, 6);
    const Bytes text = packtest::TextLike(90000, 7);
    randomThenText.insert(randomThenText.end(), text.begin(), text.end());
    const Case cases[] = {
        {"one byte", {0x42}, 32768},
        {"run", Bytes(100000, 0xAB), 32768},
        {"random (stored blocks)", packtest::RandomBytes(70000, 8), 32768},
        {"random then text", randomThenText, 32768},
        {"text in small blocks", packtest::TextLike(5000, 9), 100},
        {"mixed", packtest::Mixed(300000, 10), 32768},
    };
    for (const Case& c : cases) {
        const Bytes stream = LuCocotteEncode::Encode(c.data.data(), c.data.size(), c.blockSize);
        Bytes out;
        EXPECT_TRUE(Decode(stream, c.data.size(), out)) << c.what;
        EXPECT_EQ(out, c.data) << c.what;
    }
    EXPECT_TRUE(LuCocotteEncode::Encode(nullptr, 0).empty());
    // Random data costs only the block headers; text shrinks by more than half.
    EXPECT_LE(LuCocotteEncode::Encode(cases[2].data.data(), 70000).size(), 70000u + 3 * 6);
    EXPECT_LT(LuCocotteEncode::Encode(text.data(), text.size()).size(), text.size() / 2);
}

TEST(CocotteDecode, MalformedBlocksAreRefused)
{
    const Bytes banana = {0x0C, 0x00, 0x06, 0x00, 0x03, 0x01, 0x6E, 0x00, 0x63, 0x63, 0x00, 0x00};
    auto withBlock = [](std::initializer_list<uint8_t> b) { return Bytes(b); };
    Bytes tooLong = banana;
    tooLong[0] = 0x0D; // block length past the end of the stream
    Bytes bigN(4 + 32771, 0);
    bigN[0] = 0xFF;
    bigN[1] = 0x7F; // L = 32767
    bigN[2] = 0x01;
    bigN[3] = 0x80; // n = 32769
    bigN.resize(0x7FFF);
    Bytes badPrimary = banana;
    badPrimary[4] = 0x00; // move-to-front index 0 keeps 0, so primary = 0x0100 > n
    Bytes codedShort;
    {
        // A coded block whose payload ends early: the symbols it yields are fewer than n + 2.
        LuRangeEncode encoder;
        ASSERT_TRUE(encoder.PrepareCoder());
        auto list = IdentityList();
        Bytes symbols = BlockSymbols(Text("banana"), list);
        symbols.resize(5);
        AppendBlock(codedShort, 6, RangeCoded(encoder, symbols));
    }
    struct Case {
        const char* what;
        Bytes stream;
    };
    const Case cases[] = {
        {"block length 0", withBlock({0x00, 0x00, 0x01, 0x00})},
        {"block length 5", withBlock({0x05, 0x00, 0x01, 0x00, 0x00})},
        {"block length past the stream", tooLong},
        {"data length above 32768", bigN},
        {"primary index not below n", badPrimary},
        {"stored block of n = 0", withBlock({0x06, 0x00, 0x00, 0x00, 0x00, 0x00})},
        {"coded block with too few symbols", codedShort},
        {"all 0xFF", Bytes(64, 0xFF)},
        {"all 0x00", Bytes(64, 0x00)},
    };
    for (const Case& c : cases) {
        Bytes out;
        EXPECT_FALSE(Decode(c.stream, 6, out)) << c.what;
    }
    // Every truncation of a real stream fails, reading only what is there.
    const Bytes data = packtest::Mixed(70000, 12);
    const Bytes stream = LuCocotteEncode::Encode(data.data(), data.size());
    for (size_t cut : {size_t{1}, size_t{3}, size_t{4}, size_t{100}, stream.size() / 2, stream.size() - 1}) {
        const Bytes truncated(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(cut));
        Bytes out;
        EXPECT_FALSE(Decode(truncated, data.size(), out)) << "cut at " << cut;
    }
    Bytes out;
    LuCocotteDecode decoder;
    EXPECT_TRUE(decoder.Decode(0, 50, nullptr, nullptr, nullptr));
    EXPECT_FALSE(decoder.Decode(12, 6, nullptr, nullptr, nullptr));
}
