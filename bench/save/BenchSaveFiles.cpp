// Save and load costs: the slot and system save codecs next to zlib on the same images, the slot
// peeks the save/load menu makes for one page, and a whole slot written safely to disk next to a
// plain unsynchronised write of the same bytes; the slot pictures: a screen shrunk to a thumbnail
// next to one copy of the screen, its PNG next to libpng alone, and the ten pictures of a menu page
// next to the ten slot peeks the page makes anyway. Prints the ratios to the references at the end.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/image/LuImage.h"
#include "engine/image/LuPixelFormat.h"
#include "engine/image/LuPngWrite.h"
#include "save/TSaveCodec.h"
#include "save/TSaveFiles.h"
#include "save/TSlotThumbnail.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A game well into a play-through: 600 log lines, a full page, string variables and a busy stack.
std::unique_ptr<TGameState> BusyState(int seed)
{
    // Pairs each engine save, load, thumbnail and menu-page operation with a reference doing
    // comparable work on the same data: zlib, libpng, a plain read or write, a memcpy or the slot
    // peeks. Each is registered as "Save/<case>/<impl>", and RatioReporter splits names at the
    // last slash, groups runs by case and prints engine time over reference time for every other
    // impl in the same case. BusyState supplies the game states; Images, built lazily by
    // TheImages(), holds the raw slot and system bytes the zlib references compress. Disk cases
    // write to a fresh BenchFolder created during setup, so only the work inside each loop is
    // timed.
    auto s = std::make_unique<TGameState>();
    ResetGameState(*s);
    const char* words[] = {"the ", "harbour ", "lantern ", "was ", "quiet ", "tonight, ", "and ", "Mira "};
    for (int line = 0; line < 600; ++line) {
        std::string text;
        for (int w = 0; text.size() < 70; ++w)
            text += words[(line * 7 + w * 3 + seed) % 8];
        std::snprintf(s->log[line], sizeof s->log[line], "%s", text.c_str());
    }
    for (int i = 0; i < TGameState::kPageLines; ++i)
        std::memcpy(s->page[i], s->log[i], sizeof s->page[i]);
    for (int i = 0; i < TGameState::kStrVars; ++i)
        std::snprintf(s->strVars[i], sizeof s->strVars[i], "name %d", i);
    for (int i = 0; i < 40; ++i)
        s->stack[i] = i * 37 + seed;
    // The pointer and write position match what was filled: 40 stack values and 600 log lines.
    s->stackPointer = 40;
    s->logWrite = 600;
    s->month = 7;
    s->day = 9;
    return s;
}

// Raw save bytes for the zlib references: the slot image is the live state followed by the start
// state, and the system image is the system data followed by the used part of the read history.
struct Images {
    Bytes slot;
    Bytes system;
    Images()
    {
        auto live = BusyState(0);
        auto start = BusyState(1);
        // Zero-filled first, so any bytes of kSlotImageBytes past the two states are zero; this
        // needs the image to hold at least two TGameState structures.
        slot.resize(save_format::kSlotImageBytes, 0);
        std::memcpy(slot.data(), live.get(), sizeof(TGameState));
        std::memcpy(slot.data() + sizeof(TGameState), start.get(), sizeof(TGameState));
        auto data = std::make_unique<TSystemData>();
        ResetSystemData(*data);
        TReadHistory history = FullHistory();
        system.resize(sizeof(TSystemData));
        std::memcpy(system.data(), data.get(), sizeof(TSystemData));
        system.insert(system.end(), history.Data(), history.Data() + history.Used());
    }
    // 200 scripts with every third line from 0 to 399 marked read, 134 lines per script or 26,800
    // marks in all.
    static TReadHistory FullHistory()
    {
        TReadHistory history;
        for (int script = 0; script < 200; ++script) {
            history.ScriptLoaded(script, 1);
            for (int n = 0; n < 400; n += 3)
                history.MarkRead(script, n);
        }
        return history;
    }
};

const Images& TheImages()
{
    static const Images images;
    return images;
}

Bytes ZlibEncode(const Bytes& in)
{
    uLongf size = compressBound(in.size());
    Bytes out(size);
    // The buffer is sized by compressBound, and size comes back as the written length, which the
    // resize below keeps.
    compress2(out.data(), &size, in.data(), in.size(), Z_DEFAULT_COMPRESSION);
    out.resize(size);
    return out;
}

void SlotEncodeEngine(benchmark::State& state)
{
    auto live = BusyState(0);
    auto start = BusyState(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(EncodeSlotSave(*live, *start));
    // Throughput counts the uncompressed slot image for both engine and zlib, so their MB/s
    // compare the same amount of data.
    state.SetBytesProcessed(state.iterations() * save_format::kSlotImageBytes);
}

void SlotEncodeZlib(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ZlibEncode(TheImages().slot));
    state.SetBytesProcessed(state.iterations() * save_format::kSlotImageBytes);
}

void SlotDecodeEngine(benchmark::State& state)
{
    // The file is encoded once outside the loop; each iteration decodes it again into the same two
    // states.
    const Bytes file = EncodeSlotSave(*BusyState(0), *BusyState(1));
    auto live = std::make_unique<TGameState>();
    auto start = std::make_unique<TGameState>();
    for (auto _ : state) {
        if (!DecodeSlotSave(file.data(), file.size(), *live, *start))
            state.SkipWithError("slot did not decode");
    }
    state.SetBytesProcessed(state.iterations() * save_format::kSlotImageBytes);
}

void SlotDecodeZlib(benchmark::State& state)
{
    const Bytes packed = ZlibEncode(TheImages().slot);
    Bytes out(TheImages().slot.size());
    for (auto _ : state) {
        uLongf size = out.size();
        // size must be reset on every pass because uncompress overwrites it with the inflated
        // length.
        uncompress(out.data(), &size, packed.data(), packed.size());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * save_format::kSlotImageBytes);
}

void SystemEncodeEngine(benchmark::State& state)
{
    auto data = std::make_unique<TSystemData>();
    ResetSystemData(*data);
    const TReadHistory history = Images::FullHistory();
    for (auto _ : state)
        benchmark::DoNotOptimize(EncodeSystemSave(*data, history));
    // Bytes are counted as the raw system image size, the same figure the zlib cases use.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(TheImages().system.size()));
}

void SystemEncodeZlib(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ZlibEncode(TheImages().system));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(TheImages().system.size()));
}

void SystemDecodeEngine(benchmark::State& state)
{
    auto data = std::make_unique<TSystemData>();
    ResetSystemData(*data);
    // The file is built once; each decode overwrites data and the history from it.
    const Bytes file = EncodeSystemSave(*data, Images::FullHistory());
    TReadHistory history;
    for (auto _ : state) {
        if (!DecodeSystemSave(file.data(), file.size(), *data, history))
            state.SkipWithError("system save did not decode");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(TheImages().system.size()));
}

void SystemDecodeZlib(benchmark::State& state)
{
    const Bytes packed = ZlibEncode(TheImages().system);
    Bytes out(TheImages().system.size());
    for (auto _ : state) {
        uLongf size = out.size();
        uncompress(out.data(), &size, packed.data(), packed.size());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(TheImages().system.size()));
}

class BenchFolder {
public:
    // mkdtemp replaces the trailing XXXXXX in place, which is why it takes the string's mutable
    // buffer; on failure path_ stays empty.
    BenchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "lucent-save-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr)
            path_ = pattern + "/";
    }
    ~BenchFolder()
    {
        std::error_code ignored;
        // The error_code overload reports failure instead of throwing from a destructor.
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// One page of the save/load menu: ten slots read, decoded and validated.
void MenuPagePeekEngine(benchmark::State& state)
{
    BenchFolder folder;
    const TSaveFiles files(folder.Path());
    auto live = BusyState(0);
    // The ten slots are written during setup; only the ten PeekSlot calls are inside the timed
    // loop.
    for (int n = 1; n <= 10; ++n)
        files.SaveSlot(n, *live, *live);
    for (auto _ : state) {
        for (int n = 1; n <= 10; ++n)
            benchmark::DoNotOptimize(files.PeekSlot(n));
    }
}

// The same ten files only read from disk.
void MenuPageReadOnly(benchmark::State& state)
{
    BenchFolder folder;
    const TSaveFiles files(folder.Path());
    auto live = BusyState(0);
    for (int n = 1; n <= 10; ++n)
        files.SaveSlot(n, *live, *live);
    // The buffer holds the largest slot file; the read stops at end of file, and gcount reports
    // how much came in.
    Bytes buffer(save_format::kSlotFileLimit);
    for (auto _ : state) {
        for (int n = 1; n <= 10; ++n) {
            std::ifstream in(files.SlotPath(n), std::ios::binary);
            in.read(reinterpret_cast<char*>(buffer.data()), static_cast<std::streamsize>(buffer.size()));
            benchmark::DoNotOptimize(in.gcount());
        }
    }
}

// A whole slot save: encode, temporary file, flush to the device, rename.
void SlotSaveToDiskEngine(benchmark::State& state)
{
    BenchFolder folder;
    const TSaveFiles files(folder.Path());
    auto live = BusyState(0);
    for (auto _ : state) {
        // Each iteration overwrites slot 1 with the same state.
        if (!files.SaveSlot(1, *live, *live))
            state.SkipWithError("save failed");
    }
}

// The same file bytes written in place, without the flush and rename that protect the old file.
void SlotSaveToDiskPlainWrite(benchmark::State& state)
{
    BenchFolder folder;
    auto live = BusyState(0);
    const Bytes file = EncodeSlotSave(*live, *live);
    const std::string path = folder.Path() + "plain.sav";
    for (auto _ : state) {
        // The stream is opened, truncated, written and closed on every iteration, so opening and
        // closing the file are part of the plain write's time.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    }
}

// A story screen stand-in: soft gradients with a fine texture, in the screen's 4-byte format.
std::unique_ptr<LuImage> ScreenPicture()
{
    // The pattern per 4-byte pixel: byte 0 is x / 5 plus a (x × y) & 7 ripple, byte 1 is y / 3
    // plus (x ^ y) & 3, byte 2 is (x + y) / 8, byte 3 is zero; e.g. x = 100, y = 30 gives 20, 12,
    // 16, 0.
    auto screen = std::make_unique<LuImage>();
    screen->SetFormat(kLuFormatX888);
    screen->SetSize(1280, 720);
    screen->Create();
    for (int32_t y = 0; y < 720; ++y) {
        uint8_t* row = screen->Row(y);
        for (int32_t x = 0; x < 1280; ++x) {
            row[x * 4 + 0] = static_cast<uint8_t>(x / 5 + ((x * y) & 7));
            row[x * 4 + 1] = static_cast<uint8_t>(y / 3 + ((x ^ y) & 3));
            row[x * 4 + 2] = static_cast<uint8_t>((x + y) / 8);
            row[x * 4 + 3] = 0;
        }
    }
    return screen;
}

void ThumbnailMakeEngine(benchmark::State& state)
{
    auto screen = ScreenPicture();
    LuImage thumbnail;
    for (auto _ : state) {
        if (!MakeSlotThumbnail(*screen, thumbnail))
            state.SkipWithError("no thumbnail");
    }
}

// The least any use of the screen costs: one copy of its pixels.
void ThumbnailMakeMemcpy(benchmark::State& state)
{
    auto screen = ScreenPicture();
    // Sized by Stride() rather than width × 4, so any row padding is copied too.
    Bytes copy(static_cast<size_t>(screen->Stride()) * 720);
    for (auto _ : state) {
        std::memcpy(copy.data(), screen->Pixels(), copy.size());
        benchmark::DoNotOptimize(copy.data());
    }
}

void ThumbnailEncodeEngine(benchmark::State& state)
{
    auto screen = ScreenPicture();
    LuImage thumbnail;
    // The thumbnail is made once during setup; only the encoding is timed.
    MakeSlotThumbnail(*screen, thumbnail);
    for (auto _ : state)
        benchmark::DoNotOptimize(EncodeSlotThumbnail(thumbnail, TSlotKey{1000, 0x12345678}));
}

void ThumbnailEncodeLibpng(benchmark::State& state)
{
    auto screen = ScreenPicture();
    LuImage thumbnail;
    MakeSlotThumbnail(*screen, thumbnail);
    for (auto _ : state) {
        Bytes png;
        // Encodes the same thumbnail straight to PNG, the reference the engine's encoding is
        // compared with.
        LuEncodePngBgra(thumbnail.Pixels(), thumbnail.Width(), thumbnail.Height(), thumbnail.Stride(), png);
        benchmark::DoNotOptimize(png.data());
    }
}

// One page of the menu with a picture beside every slot: ten pictures found, checked and decoded.
void MenuPagePicturesEngine(benchmark::State& state)
{
    BenchFolder folder;
    const TSaveFiles files(folder.Path());
    auto live = BusyState(0);
    auto screen = ScreenPicture();
    LuImage thumbnail;
    MakeSlotThumbnail(*screen, thumbnail);
    TSlotInfo infos[10];
    for (int n = 1; n <= 10; ++n) {
        // Slots are saved with the thumbnail and peeked during setup, so the timed loop only
        // finds, checks and decodes the ten pictures using the slot info already read.
        files.SaveSlot(n, *live, *live, &thumbnail);
        infos[n - 1] = files.PeekSlot(n);
    }
    for (auto _ : state) {
        for (int n = 1; n <= 10; ++n) {
            LuImage picture;
            // Each iteration starts from a fresh image with the screen's 4-byte format set.
            picture.SetFormat(kLuFormatX888);
            if (!files.PeekThumbnail(n, infos[n - 1], picture))
                state.SkipWithError("no picture");
        }
    }
}

// The part after the last slash is the impl; RatioReporter uses the impl "engine" as the numerator
// for every other impl in the same case.
BENCHMARK(SlotEncodeEngine)->Name("Save/slot_encode/engine")->Unit(benchmark::kMillisecond);
BENCHMARK(SlotEncodeZlib)->Name("Save/slot_encode/zlib")->Unit(benchmark::kMillisecond);
BENCHMARK(SlotDecodeEngine)->Name("Save/slot_decode/engine")->Unit(benchmark::kMillisecond);
BENCHMARK(SlotDecodeZlib)->Name("Save/slot_decode/zlib")->Unit(benchmark::kMillisecond);
BENCHMARK(SystemEncodeEngine)->Name("Save/system_full_history_encode/engine")->Unit(benchmark::kMillisecond);
BENCHMARK(SystemEncodeZlib)->Name("Save/system_full_history_encode/zlib")->Unit(benchmark::kMillisecond);
BENCHMARK(SystemDecodeEngine)->Name("Save/system_full_history_decode/engine")->Unit(benchmark::kMillisecond);
BENCHMARK(SystemDecodeZlib)->Name("Save/system_full_history_decode/zlib")->Unit(benchmark::kMillisecond);
BENCHMARK(MenuPagePeekEngine)->Name("Save/menu_page_peek/engine")->Unit(benchmark::kMillisecond);
BENCHMARK(MenuPageReadOnly)->Name("Save/menu_page_peek/read_only")->Unit(benchmark::kMillisecond);
BENCHMARK(SlotSaveToDiskEngine)->Name("Save/slot_to_disk/engine")->Unit(benchmark::kMillisecond);
BENCHMARK(SlotSaveToDiskPlainWrite)->Name("Save/slot_to_disk/plain_write")->Unit(benchmark::kMillisecond);
BENCHMARK(ThumbnailMakeEngine)->Name("Save/thumbnail_make/engine")->Unit(benchmark::kMillisecond);
BENCHMARK(ThumbnailMakeMemcpy)->Name("Save/thumbnail_make/memcpy")->Unit(benchmark::kMillisecond);
BENCHMARK(ThumbnailEncodeEngine)->Name("Save/thumbnail_encode/engine")->Unit(benchmark::kMillisecond);
BENCHMARK(ThumbnailEncodeLibpng)->Name("Save/thumbnail_encode/libpng")->Unit(benchmark::kMillisecond);
BENCHMARK(MenuPagePicturesEngine)->Name("Save/menu_page_pictures/engine")->Unit(benchmark::kMillisecond);
// The pictures compared with the slot peeks the same page makes anyway.
BENCHMARK(MenuPagePeekEngine)->Name("Save/menu_page_pictures/slot_peeks")->Unit(benchmark::kMillisecond);

// Prints engine time / reference time for every case measured in this run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // The base reporter prints the console rows first; the times are only recorded for the
        // table that Finalize prints.
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const std::string name = run.benchmark_name();
            const size_t slash = name.rfind('/');
            // Splits at the last slash, e.g. "Save/slot_encode/zlib" goes to case
            // "Save/slot_encode", impl "zlib"; the adjusted times are in each benchmark's unit,
            // milliseconds for every case here, and a later run under the same name replaces an
            // earlier one.
            if (slash != std::string::npos && run.iterations > 0)
                times_[name.substr(0, slash)][name.substr(slash + 1)] = {run.GetAdjustedRealTime(),
                                                                         run.GetAdjustedCPUTime()};
        }
    }
    // Runs after the last benchmark, so every case and reference is known when the table is
    // printed.
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        // On a shared machine the processor times are the steadier figures; the wall times include
        // waiting for the disk, which is what the to-disk cases are about.
        std::printf("\n%-36s %-12s %10s %10s %8s %10s %10s %8s\n", "case", "reference", "wall", "ref wall",
                    "ratio", "cpu", "ref cpu", "ratio");
        for (const auto& [family, impls] : times_) {
            auto engine = impls.find("engine");
            // A case without an engine run, for instance filtered out, has nothing to divide and
            // is left out.
            if (engine == impls.end())
                continue;
            for (const auto& [impl, time] : impls) {
                // Zero times are skipped so no ratio divides by zero; e.g. engine wall 2.0 ms
                // against zlib 8.0 ms prints 0.25x, where below 1 means the engine is faster.
                if (impl == "engine" || time.wall <= 0 || time.cpu <= 0)
                    continue;
                std::printf("%-36s %-12s %10.3f %10.3f %7.2fx %10.3f %10.3f %7.2fx\n", family.c_str(), impl.c_str(),
                            engine->second.wall, time.wall, engine->second.wall / time.wall, engine->second.cpu,
                            time.cpu, engine->second.cpu / time.cpu);
            }
        }
    }

private:
    struct Times {
        double wall = 0;
        double cpu = 0;
    };
    // Case name to impl name to times; std::map prints the cases in name order.
    std::map<std::string, std::map<std::string, Times>> times_;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    // The custom reporter replaces the default console output but keeps its rows, then adds the
    // ratio table at the end.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
