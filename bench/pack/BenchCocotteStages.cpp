// Where Cocotte decoding spends its time: the range decoder alone, the range decoder with the
// move-to-front step folded in, the inverse transform alone, and the whole stream, on the text
// corpus, next to xz decoding the same data in the same run.
#include <benchmark/benchmark.h>
#include <lzma.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/pack/BenchCorpus.h"
#include "engine/pack/LuCocotteDecode.h"
#include "engine/pack/LuCocotteInverse.h"
#include "engine/pack/LuCocotteEncode.h"
#include "engine/pack/LuMoveToFront.h"
#include "engine/pack/LuRangeDecode.h"

namespace {

using Bytes = std::vector<uint8_t>;

// One coded block of a stream: its payload, its data length, and its decoded symbols.
struct Block {
    Bytes payload;
    // Data length from the block header. The block decodes to n + 2 symbols.
    int32_t n = 0;
    // True when the block's total length is n + 6, that is, a 4-byte header plus n + 2 symbols
    // kept as they are.
    bool stored = false;
    // The symbols after the list step, which InverseOnly feeds to the inverse transform.
    Bytes symbols;
};

// Shared input for every benchmark: the corpus text, its Cocotte stream, the same text packed by
// xz, and the stream split into blocks.
struct Stage {
    Bytes data;
    Bytes stream;
    Bytes xz;
    std::vector<Block> blocks;
};

// Little-endian, so the bytes 0x34, 0x12 give 0x1234.
uint32_t Le16(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8);
}

// Splits the stream into blocks and decodes each block's symbols once with the plain decoder.
std::vector<Block> SplitBlocks(const Bytes& stream)
{
    std::vector<Block> blocks;
    LuRangeDecode coder;
    coder.PrepareCoder();
    // One coder and one list serve all blocks in order, so their state carries from each block to
    // the next.
    LuMoveToFrontList list;
    // Each block starts with a 4-byte header: a 16-bit total length that includes the header, then
    // the 16-bit data length n. The loop stops when fewer than 4 bytes remain.
    for (size_t pos = 0; pos + 4 <= stream.size();) {
        const uint32_t length = Le16(&stream[pos]);
        Block b;
        b.n = static_cast<int32_t>(Le16(&stream[pos + 2]));
        b.payload.assign(stream.begin() + static_cast<std::ptrdiff_t>(pos + 4),
                         stream.begin() + static_cast<std::ptrdiff_t>(pos + length));
        b.stored = static_cast<int32_t>(length) == b.n + 6;
        b.symbols.resize(static_cast<size_t>(b.n) + 2);
        // A stored block's payload is taken as the symbols but still run through the list. The
        // coder's model is also reset, so the model and the list both stay in step for the coded
        // blocks that follow.
        if (b.stored) {
            b.symbols = b.payload;
            LuCocotteDecode::MoveToFrontDecode(b.symbols.data(), b.n + 2, list);
            coder.ResetModel();
        } else {
            coder.DecodeBuffer(b.payload.data(), b.symbols.data(), static_cast<int32_t>(b.payload.size()), b.n + 2,
                               [&list](uint32_t s) { return list.Step(s); });
        }
        blocks.push_back(std::move(b));
        pos += length;
    }
    return blocks;
}

const Stage& TextStage()
{
    // Built once, on first use, and shared by every benchmark, so this setup is never timed.
    static const Stage stage = [] {
        Stage s;
        s.data = benchcorpus::Text(1 << 20);
        s.stream = LuCocotteEncode::Encode(s.data.data(), s.data.size());
        s.blocks = SplitBlocks(s.stream);
        s.xz.resize(lzma_stream_buffer_bound(s.data.size()));
        size_t pos = 0;
        // xz preset 6 with a CRC32 check. The buffer is sized to the bound, then trimmed to what
        // was written. A failed encode aborts, since every benchmark depends on this data.
        if (lzma_easy_buffer_encode(6, LZMA_CHECK_CRC32, nullptr, s.data.data(), s.data.size(), s.xz.data(), &pos,
                                    s.xz.size()) != LZMA_OK)
            std::abort();
        s.xz.resize(pos);
        return s;
    }();
    return stage;
}

// Range decoding of every coded block in order, storing the raw symbols (no list step).
void RangeOnly(benchmark::State& state)
{
    const Stage& s = TextStage();
    // Big enough for the largest block's n + 2 symbols, and reused for every block.
    Bytes out(LuCocotteDecode::kMaxBlockData + 2);
    for (auto _ : state) {
        // A fresh coder each iteration, so every pass decodes from the same starting model.
        LuRangeDecode coder;
        coder.PrepareCoder();
        for (const Block& b : s.blocks) {
            if (b.stored) {
                // Stored blocks carry no range-coded data, but the model is still reset as in
                // SplitBlocks, so the next coded block decodes against the same model.
                coder.ResetModel();
                continue;
            }
            coder.DecodeBuffer(b.payload.data(), out.data(), static_cast<int32_t>(b.payload.size()), b.n + 2);
        }
        benchmark::DoNotOptimize(out.data());
    }
    // Every stage counts the 1 MiB of original text per pass rather than the bytes it handled. The
    // byte rates therefore compare stage against stage and against xz.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(s.data.size()));
}

// Range decoding with the list step folded into its loop, as the stream decoder does.
void RangeWithList(benchmark::State& state)
{
    const Stage& s = TextStage();
    Bytes out(LuCocotteDecode::kMaxBlockData + 2);
    for (auto _ : state) {
        LuRangeDecode coder;
        coder.PrepareCoder();
        LuMoveToFrontList list;
        for (const Block& b : s.blocks) {
            if (b.stored) {
                coder.ResetModel();
                continue;
            }
            // The list is opened as a cursor for the block and stepped once per decoded value. It
            // is closed before the next block so the list keeps the cursor's state.
            auto cursor = list.Open();
            coder.DecodeBuffer(b.payload.data(), out.data(), static_cast<int32_t>(b.payload.size()), b.n + 2,
                               [&cursor](uint32_t v) { return cursor.Step(v); });
            list.Close(cursor);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(s.data.size()));
}

// The list step alone over every block's raw symbols.
void ListOnly(benchmark::State& state)
{
    const Stage& s = TextStage();
    // Recover the raw symbols by running the list forwards once.
    std::vector<Bytes> raw;
    {
        LuMoveToFrontList list;
        for (const Block& b : s.blocks) {
            Bytes r(b.symbols.size());
            for (size_t i = 0; i < b.symbols.size(); ++i) {
                uint32_t a = 0;
                // Finds where the decoded symbol sits in the list now; that position a is the raw
                // symbol recorded for it. Stepping with a leaves the list as decoding would for
                // the next symbol. This search runs once, outside timing.
                while (list.At(a) != b.symbols[i])
                    ++a;
                r[i] = static_cast<uint8_t>(a);
                list.Step(a);
            }
            raw.push_back(std::move(r));
        }
    }
    Bytes out(LuCocotteDecode::kMaxBlockData + 2);
    for (auto _ : state) {
        // A fresh list each pass, so the raw symbols decode the same way every time.
        LuMoveToFrontList list;
        for (const Bytes& r : raw) {
            // Decoding works in place, so the raw symbols are copied into out first.
            out.assign(r.begin(), r.end());
            LuCocotteDecode::MoveToFrontDecode(out.data(), static_cast<int32_t>(r.size()), list);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(s.data.size()));
}

void InverseOnly(benchmark::State& state)
{
    const Stage& s = TextStage();
    auto inverse = std::make_unique<LuCocotteInverse>();
    for (auto _ : state) {
        for (const Block& b : s.blocks) {
            // Each block's decoded symbols are inverted on their own, with the block's data length
            // n.
            inverse->Start(b.symbols.data(), b.n);
            inverse->Finish();
            benchmark::DoNotOptimize(inverse->Output());
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(s.data.size()));
}

void WholeStream(benchmark::State& state)
{
    const Stage& s = TextStage();
    // Sized to the original text, the full decoded length.
    Bytes out(s.data.size());
    for (auto _ : state) {
        // A failed decode marks the run as errored instead of stopping the program.
        if (!LuCocotteDecodeBuffer(s.stream.data(), static_cast<int32_t>(s.stream.size()), out.data(),
                                   static_cast<int32_t>(out.size())))
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(s.data.size()));
}

void XzReference(benchmark::State& state)
{
    const Stage& s = TextStage();
    Bytes out(s.data.size());
    for (auto _ : state) {
        // No memory limit and no flags. Both positions start at 0 on each pass, so every pass
        // decodes the whole xz buffer.
        uint64_t memlimit = UINT64_MAX;
        size_t inPos = 0;
        size_t outPos = 0;
        if (lzma_stream_buffer_decode(&memlimit, 0, nullptr, s.xz.data(), &inPos, s.xz.size(), out.data(), &outPos,
                                      out.size()) != LZMA_OK)
            state.SkipWithError("xz failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(s.data.size()));
}

} // namespace

BENCHMARK(RangeOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(RangeWithList)->Unit(benchmark::kMillisecond);
BENCHMARK(ListOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(InverseOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(WholeStream)->Unit(benchmark::kMillisecond);
BENCHMARK(XzReference)->Unit(benchmark::kMillisecond);

// Uses the library's default main and reporter, so unlike the image benchmarks this program prints
// no ratio table.
BENCHMARK_MAIN();
