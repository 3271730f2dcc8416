// Entry lookup in an archive of 20,000 entries: the name index against the plain scan that
// upper-cases every entry name, hits and misses, in one run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/pack/LuPack.h"
#include "engine/pack/LuPackWriter.h"

namespace {

// Compares the name index lookup with the linear lookup over one shared archive of 20,000 one-byte
// stored entries, built on first use by Shared() and deleted when the program exits. Probes gives
// 64 names in lower case, and the miss variant changes one digit so no entry matches; Lookup
// cycles through them on each iteration, and Open times opening the whole archive.
constexpr int kEntries = 20000;

std::string EntryName(int i)
{
    char name[32];
    // E.g. i = 123 gives "Ev12\bg00123_0.png"; since i < 20,000 the name is always 18 characters.
    std::snprintf(name, sizeof name, "Ev%02d\\bg%05d_%d.png", i % 37, i, i % 3);
    return name;
}

struct Archive {
    std::string path;
    LuPack pack;
    Archive()
    {
        LuPackWriter writer;
        std::string error;
        for (int i = 0; i < kEntries; ++i) {
            const uint8_t byte = static_cast<uint8_t>(i);
            writer.Add(EntryName(i), &byte, 1, LuPackKindChoice::kStored, 0, error);
        }
        path = (std::filesystem::temp_directory_path() / "bench_pack_lookup.pak").string();
        writer.WriteFile(path, error);
        pack.OpenArchive(path);
    }
    ~Archive() { std::filesystem::remove(path); }
};

Archive& Shared()
{
    static Archive archive;
    return archive;
}

// Names spread over the directory, looked up in lower case as scripts often write them.
std::vector<std::string> Probes(bool hits)
{
    std::vector<std::string> probes;
    for (int i = 0; i < 64; ++i) {
        // Spreads the 64 probes over the archive, e.g. i = 3 gives 23,757 % 20,000 = 3,757.
        std::string n = EntryName((i * 7919) % kEntries);
        for (char& c : n)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (!hits)
            n[n.size() - 5] = 'x';
        probes.push_back(n);
    }
    return probes;
}

template <bool kIndexed, bool kHits>
void Lookup(benchmark::State& state)
{
    LuPack& pack = Shared().pack;
    const std::vector<std::string> probes = Probes(kHits);
    size_t i = 0;
    for (auto _ : state) {
        const std::string& name = probes[i++ % probes.size()];
        benchmark::DoNotOptimize(kIndexed ? pack.FindEntry(name) : pack.FindEntryLinear(name));
    }
}

void Open(benchmark::State& state)
{
    const std::string& path = Shared().path;
    for (auto _ : state) {
        LuPack pack;
        benchmark::DoNotOptimize(pack.OpenArchive(path));
    }
}

} // namespace

BENCHMARK(Lookup<true, true>)->Name("FindEntry/20000/hit/index");
BENCHMARK(Lookup<false, true>)->Name("FindEntry/20000/hit/scan")->Unit(benchmark::kMicrosecond);
BENCHMARK(Lookup<true, false>)->Name("FindEntry/20000/miss/index");
BENCHMARK(Lookup<false, false>)->Name("FindEntry/20000/miss/scan")->Unit(benchmark::kMicrosecond);
BENCHMARK(Open)->Name("OpenArchive/20000")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
