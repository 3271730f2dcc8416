// The pieces the Cocotte stream decoder overlaps: the move-to-front list against a plain list,
// the inverse transform done in slices against the plain walk, and the stream decoder's
// handling of the block it holds back while decoding the next one.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <numeric>
#include <random>

#include "engine/pack/LuCocotteDecode.h"
#include "engine/pack/LuCocotteEncode.h"
#include "engine/pack/LuCocotteInverse.h"
#include "engine/pack/LuMoveToFront.h"
#include "tests/pack/PackTestUtil.h"

using packtest::Bytes;
using packtest::PlainInverse;

namespace {

Bytes WithPrimary(uint32_t p, const Bytes& last)
{
    Bytes symbols(last.size() + 2);
    symbols[0] = static_cast<uint8_t>(p);
    symbols[1] = static_cast<uint8_t>(p >> 8);
    std::copy(last.begin(), last.end(), symbols.begin() + 2);
    return symbols;
}

} // namespace

TEST(MoveToFront, MatchesAPlainListAtEveryDepth)
{
    struct Case {
        const char* what;
        uint32_t limit; // positions drawn below this
    };
    const Case cases[] = {{"front only", 16}, {"around the front's edge", 40}, {"anywhere", 256}};
    for (const Case& c : cases) {
        std::mt19937 rng(c.limit);
        std::array<uint8_t, 256> plain;
        std::iota(plain.begin(), plain.end(), 0);
        LuMoveToFrontList list;
        // Chunks of varying length through an open cursor, and single steps through the list.
        for (int chunk = 0; chunk < 200; ++chunk) {
            Bytes positions(rng() % 300);
            for (uint8_t& a : positions)
                a = static_cast<uint8_t>(rng() % 4 == 0 ? rng() % c.limit : rng() % 3);
            Bytes expected;
            for (uint8_t a : positions) {
                expected.push_back(plain[a]);
                std::rotate(plain.begin(), plain.begin() + a, plain.begin() + a + 1);
            }
            Bytes got = positions;
            if (chunk % 3 == 0) {
                for (uint8_t& a : got)
                    a = list.Step(a);
            } else {
                list.Decode(got.data(), static_cast<int32_t>(got.size()));
            }
            ASSERT_EQ(got, expected) << c.what << " chunk " << chunk;
            for (uint32_t k = 0; k < 256; ++k)
                ASSERT_EQ(list.At(k), plain[k]) << c.what << " chunk " << chunk << " entry " << k;
        }
    }
}

TEST(CocotteInverse, SlicesGiveThePlainWalkWhereverTheyStop)
{
    std::mt19937 rng(31);
    auto inverse = std::make_unique<LuCocotteInverse>();
    const int32_t sizes[] = {1, 2, 3, 4, 5, 17, 1000, 1001, 32768};
    for (int32_t n : sizes) {
        for (int variant = 0; variant < 3; ++variant) {
            Bytes last;
            uint32_t p = 0;
            if (variant == 0) {
                // A real transform of text-like data.
                const Bytes block = packtest::TextLike(static_cast<size_t>(n), rng());
                last.resize(block.size());
                p = static_cast<uint32_t>(LuCocotteEncode::ForwardTransform(block.data(), n, last.data()));
                ASSERT_EQ(PlainInverse(p, last.data(), last.size()), block);
            } else {
                // Columns that are no transform at all: small or full alphabets.
                last = packtest::RandomBytes(static_cast<size_t>(n), rng());
                for (uint8_t& b : last)
                    b = variant == 1 ? b & 1 : b;
                p = static_cast<uint32_t>(rng() % static_cast<uint32_t>(n));
            }
            const Bytes symbols = WithPrimary(p, last);
            const Bytes expected = PlainInverse(p, last.data(), last.size());
            // Stop after no slice, a few, about half the work, and more slices than there is work.
            for (int32_t steps : {0, 1, 7, n / 2, n, 3 * n + 5}) {
                ASSERT_TRUE(inverse->Start(symbols.data(), n));
                for (int32_t s = 0; s < steps; ++s)
                    inverse->Step();
                inverse->Finish();
                inverse->Finish();
                ASSERT_EQ(inverse->Length(), n);
                ASSERT_EQ(Bytes(inverse->Output(), inverse->Output() + n), expected)
                    << "n " << n << " variant " << variant << " steps " << steps;
            }
            // The same with the slices' state taken out and handed back, as the stream decoder does.
            ASSERT_TRUE(inverse->Start(symbols.data(), n));
            LuCocotteInverse::Slices slices = inverse->Open();
            for (int32_t s = 0; s < n / 3; ++s)
                slices.Step();
            inverse->Close(slices);
            inverse->Finish();
            ASSERT_EQ(Bytes(inverse->Output(), inverse->Output() + n), expected) << "n " << n;
        }
    }
}

TEST(CocotteInverse, RefusesBadBlocksAndStaysIdle)
{
    auto inverse = std::make_unique<LuCocotteInverse>();
    const Bytes ok = WithPrimary(1, {'a', 'b', 'c'});
    const Bytes primaryAtN = WithPrimary(3, {'a', 'b', 'c'});
    Bytes big(LuCocotteInverse::kMaxBlockData + 3, 0);
    EXPECT_FALSE(inverse->Start(ok.data(), 0));
    EXPECT_FALSE(inverse->Start(primaryAtN.data(), 3));
    EXPECT_FALSE(inverse->Start(big.data(), LuCocotteInverse::kMaxBlockData + 1));
    // A refused block leaves nothing to do: steps and Finish touch nothing.
    inverse->Step();
    inverse->Finish();
    EXPECT_EQ(inverse->Length(), 0);
    EXPECT_TRUE(inverse->Start(ok.data(), 3));
    inverse->Finish();
    EXPECT_EQ(inverse->Length(), 3);
}

// The stream decoder writes a block only after decoding the next; what reaches the output, the
// progress reports and where reading stops must be as if it went block by block.
TEST(CocotteDecode, HeldBackBlocksReachTheOutputOnEveryWayOut)
{
    const Bytes data = packtest::Mixed(5 * 4000 + 123, 41);
    const int32_t blockSize = 4000;
    const Bytes stream = LuCocotteEncode::Encode(data.data(), data.size(), blockSize);
    // Where each block of the stream ends.
    std::vector<size_t> blockEnds;
    for (size_t pos = 0; pos < stream.size();) {
        pos += static_cast<size_t>(stream[pos]) | (static_cast<size_t>(stream[pos + 1]) << 8);
        blockEnds.push_back(pos);
    }
    ASSERT_EQ(blockEnds.size(), 6u);
    // The held-back path needs coded blocks one after another.
    for (size_t b = 0; b + 1 < blockEnds.size(); ++b) {
        const size_t start = b == 0 ? 0 : blockEnds[b - 1];
        ASSERT_NE(blockEnds[b] - start, static_cast<size_t>(blockSize) + 6) << "block " << b << " is stored";
    }

    struct Run {
        bool ok = false;
        Bytes out;
        size_t read = 0;
        std::vector<int32_t> progress;
    };
    auto decode = [](const Bytes& input, int32_t outputLength) {
        Run run;
        LuReadCallback read = [&](uint8_t* buffer, int32_t count) {
            const auto n = static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(count), input.size() - run.read));
            std::copy_n(input.begin() + static_cast<std::ptrdiff_t>(run.read), n, buffer);
            run.read += static_cast<size_t>(n);
            return n;
        };
        LuWriteCallback write = [&](const uint8_t* buffer, int32_t count) {
            run.out.insert(run.out.end(), buffer, buffer + count);
            return count;
        };
        LuProgressCallback progress = [&](int32_t percent) {
            run.progress.push_back(percent);
            return true;
        };
        LuCocotteDecode decoder;
        run.ok = decoder.Decode(static_cast<int32_t>(input.size()), outputLength, read, write, progress);
        return run;
    };
    auto percent = [&](size_t end) { return static_cast<int32_t>(end * 100 / stream.size()); };

    // Intact: every block, and one progress report per block.
    Run whole = decode(stream, static_cast<int32_t>(data.size()));
    EXPECT_TRUE(whole.ok);
    EXPECT_EQ(whole.out, data);
    ASSERT_EQ(whole.progress.size(), blockEnds.size());
    for (size_t b = 0; b < blockEnds.size(); ++b)
        EXPECT_EQ(whole.progress[b], percent(blockEnds[b])) << "block " << b;

    // An output that ends inside the third block: done there, nothing after that block is read.
    Run partial = decode(stream, 2 * blockSize + 10);
    EXPECT_TRUE(partial.ok);
    EXPECT_EQ(partial.out, Bytes(data.begin(), data.begin() + 2 * blockSize + 10));
    EXPECT_EQ(partial.read, blockEnds[2]);

    // A damaged fourth block (its length past the stream, or the stream cut inside it):
    // the three blocks before it are still written, then the decoder fails.
    struct Damage {
        const char* what;
        Bytes input;
    };
    Bytes tooLong = stream;
    tooLong[blockEnds[2]] = 0xFF; // the fourth block's length now runs past the stream
    tooLong[blockEnds[2] + 1] = 0xFF;
    auto cut = [&](size_t at) { return Bytes(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(at)); };
    const Damage damages[] = {
        {"block length past the stream", tooLong},
        {"cut inside the fourth block", cut(blockEnds[2] + 9)},
        {"cut inside the fourth block's header", cut(blockEnds[2] + 1)},
    };
    for (const Damage& d : damages) {
        Run run = decode(d.input, static_cast<int32_t>(data.size()));
        EXPECT_FALSE(run.ok) << d.what;
        EXPECT_EQ(run.out, Bytes(data.begin(), data.begin() + 3 * blockSize)) << d.what;
        EXPECT_EQ(run.progress.size(), 3u) << d.what;
    }

    // Damaged symbols inside a coded block: whatever comes out, nothing is read or written
    // past the stream and the output, and the blocks before the damage are intact.
    std::mt19937 rng(43);
    for (int round = 0; round < 40; ++round) {
        Bytes damaged = stream;
        const size_t at = blockEnds[2] + 4 + rng() % (blockEnds[3] - blockEnds[2] - 4);
        damaged[at] ^= static_cast<uint8_t>(1 + rng() % 255);
        Run run = decode(damaged, static_cast<int32_t>(data.size()));
        ASSERT_LE(run.out.size(), data.size());
        ASSERT_GE(run.out.size(), 3u * blockSize) << "round " << round;
        EXPECT_TRUE(std::equal(data.begin(), data.begin() + 3 * blockSize, run.out.begin())) << "round " << round;
    }
}
