// Resource lookups of the foundation against plain references measured in the same run:
// LuFileSystem::Load from a folder against a bare open/read, and LuHashTableA::Find against
// std::unordered_map.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/LuFileSystem.h"
#include "engine/base/LuHashTableA.h"

namespace {

// Both file benchmarks cycle through all 2000 files with i % kFileCount, so one pass reads 2000 ×
// 16 KiB, about 32 MB, before a name repeats.
constexpr int kFileCount = 2000;
constexpr int kFileBytes = 16 * 1024;

// A folder of kFileCount files named like game resources, made once for the whole run.
class ResourceFolder {
public:
    ResourceFolder()
    {
        // mkdtemp rewrites the trailing XXXXXX of the buffer in place, so the pattern must end in
        // those six characters; on failure path_ stays empty and no files are written.
        std::string pattern = (std::filesystem::temp_directory_path() / "lucent-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            return;
        path_ = pattern;
        std::string bytes(kFileBytes, 'r');
        // Every file holds exactly kFileBytes bytes, which both SetBytesProcessed calls take as
        // the size of each read.
        for (int i = 0; i < kFileCount; ++i) {
            std::ofstream out(path_ + "/" + Name(i), std::ios::binary);
            out << bytes;
        }
    }
    ~ResourceFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // The offset keeps every number four digits: Name(0) is "Ev1000_Bg.png" and Name(1999) is
    // "Ev2999_Bg.png", so all names have the same length.
    static std::string Name(int i) { return "Ev" + std::to_string(1000 + i) + "_Bg.png"; }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// The function-local static builds the folder on the first call only, shares it across every
// benchmark and removes it at program exit.
ResourceFolder& Folder()
{
    static ResourceFolder folder;
    return folder;
}

void BM_ReferenceOpenRead(benchmark::State& state)
{
    const std::string& folder = Folder().Path();
    std::vector<char> buffer;
    int i = 0;
    for (auto _ : state) {
        // The path string is built inside the timed loop, so the reference also pays for string
        // building on each read.
        std::string path = folder + "/" + ResourceFolder::Name(i++ % kFileCount);
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat info;
        ::fstat(fd, &info);
        // The buffer is resized to the file size each time; since every file has the same size,
        // only the first iteration allocates.
        buffer.resize(static_cast<size_t>(info.st_size));
        benchmark::DoNotOptimize(::read(fd, buffer.data(), buffer.size()));
        ::close(fd);
    }
    state.SetBytesProcessed(state.iterations() * kFileBytes);
}
BENCHMARK(BM_ReferenceOpenRead);

// upperCase: names asked for in another case than on disk, so the folder is searched.
void BM_FileSystemLoad(benchmark::State& state)
{
    // range(0) is 0 or 1, from the Arg(0) and Arg(1) registrations below.
    bool upperCase = state.range(0) != 0;
    LuFileSystem files;
    files.MountFolder(LuStrW::FromUtf8(Folder().Path()));
    std::vector<LuStrA> names;
    for (int i = 0; i < kFileCount; ++i) {
        LuStrA name(ResourceFolder::Name(i));
        if (upperCase)
            name.ToUpper();
        names.push_back(name);
    }
    int i = 0;
    for (auto _ : state) {
        // Each loaded stream is handed back through CloseLoaded in the same iteration, so only one
        // stream is open at a time.
        std::unique_ptr<LuMemoryStream> stream = files.Load(names[static_cast<size_t>(i++ % kFileCount)]);
        benchmark::DoNotOptimize(stream.get());
        files.CloseLoaded(stream);
    }
    state.SetBytesProcessed(state.iterations() * kFileBytes);
}
BENCHMARK(BM_FileSystemLoad)->Arg(0)->Arg(1);

std::vector<std::string> Keys(int count)
{
    std::vector<std::string> keys;
    for (int i = 0; i < count; ++i)
        keys.push_back("scene_" + std::to_string(i * 7919 % 100000) + "_name");
    return keys;
}

void BM_ReferenceUnorderedMapFind(benchmark::State& state)
{
    std::vector<std::string> keys = Keys(static_cast<int>(state.range(0)));
    std::unordered_map<std::string, int32_t> map;
    for (size_t i = 0; i < keys.size(); ++i)
        map.emplace(keys[i], static_cast<int32_t>(i));
    size_t i = 0;
    for (auto _ : state) {
        auto found = map.find(keys[i++ % keys.size()]);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_ReferenceUnorderedMapFind)->Arg(512)->Arg(4000);

void BM_HashTableFind(benchmark::State& state)
{
    std::vector<std::string> keys = Keys(static_cast<int>(state.range(0)));
    LuHashTableA table;
    // The table is sized to the key count before the first Add.
    table.SetCount(static_cast<int32_t>(keys.size()));
    for (const std::string& key : keys)
        table.Add(key, 1);
    size_t i = 0;
    for (auto _ : state) {
        int32_t id = table.Find(keys[i++ % keys.size()]);
        benchmark::DoNotOptimize(id);
    }
}
BENCHMARK(BM_HashTableFind)->Arg(512)->Arg(4000);

} // namespace

BENCHMARK_MAIN();
