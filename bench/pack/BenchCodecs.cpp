// Decode speed and compression ratio of the range coder, Mariel and Cocotte next to zlib, xz,
// zstd and bzip2 on the same corpora in one run; prints a summary with the ratios to the
// references at the end.
#include <benchmark/benchmark.h>
#include <bzlib.h>
#include <lzma.h>
#include <zlib.h>
#include <zstd.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/pack/BenchCorpus.h"
#include "engine/pack/LuCocotteDecode.h"
#include "engine/pack/LuCocotteEncode.h"
#include "engine/pack/LuMarielDecode.h"
#include "engine/pack/LuMarielEncode.h"
#include "engine/pack/LuRangeDecode.h"
#include "engine/pack/LuRangeEncode.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Registers one decode benchmark for each corpus and codec, after encoding every corpus with every
// codec once and checking that each result decodes back to the original bytes. Codecs() and
// Corpora() are lazily built statics. The first call from main builds the corpora and stores each
// codec's output under its name in Corpus::coded, and the benchmark bodies and PrintSummary later
// read that map by the same name. Each benchmark reports decoded bytes per second;
// CollectingReporter keeps those figures by benchmark name, and PrintSummary joins them with the
// stored sizes to print ratios against the reference codecs.
struct Codec {
    const char* name;
    std::function<Bytes(const Bytes&)> encode;
    // Decodes into out (already sized to the original); false on failure.
    std::function<bool(const Bytes&, Bytes&)> decode;
};

Bytes RangeEncode(const Bytes& in)
{
    LuRangeEncode encoder;
    encoder.PrepareCoder();
    // The output buffer is half again the input plus 64 bytes, e.g. 1,048,576 + 524,288 + 64 =
    // 1,572,928 for a 1 MiB corpus; if the coder does not fit, the empty result makes Corpora()
    // reject the codec.
    Bytes out(in.size() + in.size() / 2 + 64);
    if (!encoder.EncodeBuffer(in.data(), out.data(), static_cast<int32_t>(in.size()), static_cast<int32_t>(out.size())))
        return {};
    // ResultLength() gives the bytes actually written, so the buffer is trimmed from its
    // worst-case size to the stored length.
    out.resize(static_cast<size_t>(encoder.ResultLength()));
    return out;
}

bool RangeDecode(const Bytes& in, Bytes& out)
{
    LuRangeDecode decoder;
    decoder.PrepareCoder();
    // Success needs both a true return and exactly out.size() bytes produced, so a short decode
    // that still reports success counts as a failure.
    return decoder.DecodeBuffer(in.data(), out.data(), static_cast<int32_t>(in.size()),
                                static_cast<int32_t>(out.size())) &&
           decoder.ResultLength() == static_cast<int32_t>(out.size());
}

Bytes ZlibEncode(const Bytes& in)
{
    // compressBound gives zlib's worst-case output for this input; compress2 then rewrites size
    // with the length it actually wrote.
    uLongf size = compressBound(in.size());
    Bytes out(size);
    if (compress2(out.data(), &size, in.data(), in.size(), 9) != Z_OK)
        return {};
    out.resize(size);
    return out;
}

bool ZlibDecode(const Bytes& in, Bytes& out)
{
    uLongf size = out.size();
    // size goes in as the buffer capacity and comes back as the bytes inflated; requiring it to
    // equal out.size() rejects streams that end early.
    return uncompress(out.data(), &size, in.data(), in.size()) == Z_OK && size == out.size();
}

Bytes XzEncode(const Bytes& in)
{
    // lzma_stream_buffer_bound sizes the buffer for the worst case, and pos is advanced by the
    // encoder to the end of what it wrote.
    Bytes out(lzma_stream_buffer_bound(in.size()));
    size_t pos = 0;
    if (lzma_easy_buffer_encode(6, LZMA_CHECK_CRC32, nullptr, in.data(), in.size(), out.data(), &pos, out.size()) !=
        LZMA_OK)
        return {};
    out.resize(pos);
    return out;
}

bool XzDecode(const Bytes& in, Bytes& out)
{
    // UINT64_MAX puts no memory limit on the decoder, so a large dictionary cannot make the
    // reference fail where the engine codecs succeed.
    uint64_t memlimit = UINT64_MAX;
    size_t inPos = 0;
    size_t outPos = 0;
    return lzma_stream_buffer_decode(&memlimit, 0, nullptr, in.data(), &inPos, in.size(), out.data(), &outPos,
                                     out.size()) == LZMA_OK &&
           outPos == out.size();
}

Bytes ZstdEncode(const Bytes& in)
{
    Bytes out(ZSTD_compressBound(in.size()));
    // Level 19 is used for the reference size; the return value is either the compressed length or
    // an error code that ZSTD_isError recognises.
    const size_t n = ZSTD_compress(out.data(), out.size(), in.data(), in.size(), 19);
    if (ZSTD_isError(n))
        return {};
    out.resize(n);
    return out;
}

bool ZstdDecode(const Bytes& in, Bytes& out)
{
    // ZSTD_decompress returns either the decoded length or an error code, and an error code does
    // not equal the expected length, so one comparison covers both failure and short output.
    return ZSTD_decompress(out.data(), out.size(), in.data(), in.size()) == out.size();
}

Bytes Bzip2Encode(const Bytes& in)
{
    // The bound is input plus one percent plus 600 bytes, e.g. 1,048,576 + 10,485 + 600 =
    // 1,059,661; size is then overwritten with the written length.
    auto size = static_cast<unsigned>(in.size() + in.size() / 100 + 600);
    Bytes out(size);
    if (BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(out.data()), &size,
                                 const_cast<char*>(reinterpret_cast<const char*>(in.data())),
                                 static_cast<unsigned>(in.size()), 9, 0, 0) != BZ_OK)
        return {};
    out.resize(size);
    return out;
}

bool Bzip2Decode(const Bytes& in, Bytes& out)
{
    auto size = static_cast<unsigned>(out.size());
    // The casts are needed because libbz2 takes char pointers, including a non-const one for input
    // it only reads; size is checked against out.size() as for the other references.
    return BZ2_bzBuffToBuffDecompress(reinterpret_cast<char*>(out.data()), &size,
                                      const_cast<char*>(reinterpret_cast<const char*>(in.data())),
                                      static_cast<unsigned>(in.size()), 0, 0) == BZ_OK &&
           size == out.size();
}

const std::vector<Codec>& Codecs()
{
    // Built once; the order here fixes both the benchmark registration order and the row order in
    // the summary, and each name is both the key in Corpus::coded and the last part of a benchmark
    // name, so PrintSummary's literal names must match these.
    static const std::vector<Codec> codecs = {
        {"range", RangeEncode, RangeDecode},
        {"mariel",
         [](const Bytes& in) { return LuMarielEncode::Encode(in.data(), in.size()); },
         [](const Bytes& in, Bytes& out) {
             return LuMarielDecodeBuffer(in.data(), static_cast<int32_t>(in.size()), out.data(),
                                         static_cast<int32_t>(out.size()));
         }},
        {"cocotte",
         [](const Bytes& in) { return LuCocotteEncode::Encode(in.data(), in.size()); },
         [](const Bytes& in, Bytes& out) {
             return LuCocotteDecodeBuffer(in.data(), static_cast<int32_t>(in.size()), out.data(),
                                          static_cast<int32_t>(out.size()));
         }},
        {"zlib-9", ZlibEncode, ZlibDecode},
        {"xz-6", XzEncode, XzDecode},
        {"zstd-19", ZstdEncode, ZstdDecode},
        {"bzip2-9", Bzip2Encode, Bzip2Decode},
    };
    return codecs;
}

// One input plus the encoded form each codec produced from it, keyed by codec name; the benchmarks
// decode the stored form, so encoding cost never enters the timings.
struct Corpus {
    std::string name;
    Bytes data;
    std::map<std::string, Bytes> coded;
};

std::vector<Corpus>& Corpora()
{
    static std::vector<Corpus> corpora = [] {
        std::vector<Corpus> c;
        // Text and binary are each 1 MiB (1 << 20 bytes).
        c.push_back({"text", benchcorpus::Text(1 << 20), {}});
        c.push_back({"binary", benchcorpus::Binary(1 << 20), {}});
        // Two BMPs of 54 + 1280 × 720 × 3 = 2,764,854 bytes each are joined into one
        // 5,529,708-byte corpus, so repeats between the two pictures are visible to the codecs.
        Bytes pictures = benchcorpus::Picture(1);
        const Bytes second = benchcorpus::Picture(2);
        pictures.insert(pictures.end(), second.begin(), second.end());
        c.push_back({"bmp1280x720x2", std::move(pictures), {}});
        for (Corpus& corpus : c) {
            for (const Codec& codec : Codecs()) {
                Bytes coded = codec.encode(corpus.data);
                Bytes check(corpus.data.size());
                // An empty result means the encoder failed, and a decode into a buffer sized to
                // the original must succeed and match byte for byte; since main calls Corpora()
                // before any benchmark runs, a broken codec stops the program before timing
                // starts.
                if (coded.empty() || !codec.decode(coded, check) || check != corpus.data) {
                    std::fprintf(stderr, "%s does not round-trip %s\n", codec.name, corpus.name.c_str());
                    // Exits with status 1 instead of letting a benchmark time a codec whose output
                    // is wrong.
                    std::exit(1);
                }
                // Stored under the codec's name; the benchmarks and PrintSummary later fetch it
                // with at(), which throws if a name is missing.
                corpus.coded[codec.name] = std::move(coded);
            }
        }
        return c;
    }();
    return corpora;
}

// Keeps each benchmark's throughput for the summary.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            // The counter exists only for benchmarks that called SetBytesProcessed, which every
            // decode benchmark does after its loop.
            const auto it = run.counters.find("bytes_per_second");
            if (it == run.counters.end())
                continue;
            // With repetitions, the per-repetition runs and the median aggregate are kept while
            // mean, standard deviation and other aggregates are skipped; a later run under the
            // same name replaces an earlier one.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")
                continue;
            speeds[run.run_name.str()] = it->second.value;
        }
        // The base reporter still prints the normal console table.
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> speeds;
};

void PrintSummary(const CollectingReporter& reporter)
{
    std::printf("\n| corpus | codec | size ratio | decode MB/s | decode vs zlib | decode vs xz |\n");
    std::printf("|---|---|---|---|---|---|\n");
    for (const Corpus& corpus : Corpora()) {
        auto speed = [&](const char* codec) {
            const auto it = reporter.speeds.find("Decode/" + corpus.name + "/" + codec);
            // The bytes per second figure is divided by 1e6 to give decimal MB/s; a benchmark that
            // did not run, for instance filtered out on the command line, reads as 0, and the
            // ratios built from it print as inf or nan.
            return it == reporter.speeds.end() ? 0.0 : it->second / 1e6;
        };
        for (const Codec& codec : Codecs()) {
            // Encoded size over original size, e.g. 350,000 coded bytes of a 1,048,576-byte corpus
            // print as 0.334.
            const double ratio = static_cast<double>(corpus.coded.at(codec.name).size()) / corpus.data.size();
            std::printf("| %s | %s | %.3f | %.0f | %.2f | %.2f |\n", corpus.name.c_str(), codec.name, ratio,
                        speed(codec.name), speed(codec.name) / speed("zlib-9"), speed(codec.name) / speed("xz-6"));
        }
    }
    std::printf("\n| goal | text | binary | pictures |\n|---|---|---|---|\n");
    // Prints one value per corpus in Corpora() order, which matches the text, binary and pictures
    // columns of the header above.
    auto goalRow = [&](const char* label, const std::function<double(const Corpus&)>& value) {
        std::printf("| %s |", label);
        for (const Corpus& corpus : Corpora())
            std::printf(" %.2f |", value(corpus));
        std::printf("\n");
    };
    // Raw bytes per second here, since the goal rows only divide one speed by another and the unit
    // cancels.
    auto speedOf = [&](const Corpus& c, const char* codec) {
        const auto it = reporter.speeds.find("Decode/" + c.name + "/" + codec);
        return it == reporter.speeds.end() ? 0.0 : it->second;
    };
    // Uses at(), so a codec name missing from the table throws instead of printing a zero.
    auto sizeOf = [](const Corpus& c, const char* codec) { return static_cast<double>(c.coded.at(codec).size()); };
    goalRow("Mariel decode / zlib inflate (goal >= 1.5)",
            [&](const Corpus& c) { return speedOf(c, "mariel") / speedOf(c, "zlib-9"); });
    goalRow("Cocotte decode / xz decode (goal >= 1.0)",
            [&](const Corpus& c) { return speedOf(c, "cocotte") / speedOf(c, "xz-6"); });
    goalRow("Mariel size / zlib -9 size (goal <= 1.05)",
            [&](const Corpus& c) { return sizeOf(c, "mariel") / sizeOf(c, "zlib-9"); });
    goalRow("Cocotte size / bzip2 -9 size (goal <= 1.05)",
            [&](const Corpus& c) { return sizeOf(c, "cocotte") / sizeOf(c, "bzip2-9"); });
}

} // namespace

int main(int argc, char** argv)
{
    // Calling Corpora() here builds and round-trip checks every corpus before
    // benchmark::Initialize, so all encoding and checking happen before anything is timed.
    for (size_t ci = 0; ci < Corpora().size(); ++ci) {
        for (size_t k = 0; k < Codecs().size(); ++k) {
            const std::string name = "Decode/" + Corpora()[ci].name + "/" + Codecs()[k].name;
            // The lambda captures the indices, not references, and fetches the corpus and codec
            // from the statics when it runs.
            benchmark::RegisterBenchmark(name.c_str(), [ci, k](benchmark::State& state) {
                const Corpus& corpus = Corpora()[ci];
                const Codec& codec = Codecs()[k];
                const Bytes& coded = corpus.coded.at(codec.name);
                // The output buffer is allocated once outside the timed loop, so each iteration
                // times only the decode into it.
                Bytes out(corpus.data.size());
                for (auto _ : state) {
                    if (!codec.decode(coded, out))
                        state.SkipWithError("decode failed");
                    benchmark::DoNotOptimize(out.data());
                }
                // Throughput counts the original size, not the coded size, so codecs are compared
                // by how fast they deliver the same decoded data.
                state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                                        static_cast<int64_t>(corpus.data.size()));
            })->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::Initialize(&argc, argv);
    CollectingReporter reporter;
    // The collecting reporter sees every run, so PrintSummary can read the speeds only after this
    // returns.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintSummary(reporter);
    benchmark::Shutdown();
    return 0;
}
