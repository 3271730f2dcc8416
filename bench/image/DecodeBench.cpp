// Decoding a 1280 x 720 PNG and JPEG into a 4-byte picture, next to the same library decoding
// the same file straight to B, G, R, A memory, in one run.
#include "RatioReporter.h"

#include "engine/base/LuMemoryStream.h"
#include "engine/image/LuImageLoad.h"
#include "engine/image/LuPngWrite.h"

#include <png.h>

#include <cstdio>

#include <jpeglib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>

namespace {

constexpr int32_t kW = 1280;
constexpr int32_t kH = 720;

// A smooth picture with a little noise, like a background, as B, G, R, A.
std::vector<uint8_t> Picture()
{
    std::vector<uint8_t> bgra(static_cast<size_t>(kW) * kH * 4);
    std::mt19937 rng(1);
    std::uniform_int_distribution<int> noise(-3, 3);
    for (int32_t y = 0; y < kH; ++y) {
        for (int32_t x = 0; x < kW; ++x) {
            uint8_t* p = &bgra[(static_cast<size_t>(y) * kW + x) * 4];
            p[0] = static_cast<uint8_t>(std::clamp(x / 5 + noise(rng), 0, 255));
            p[1] = static_cast<uint8_t>(std::clamp(y / 3 + noise(rng), 0, 255));
            p[2] = static_cast<uint8_t>(std::clamp((x + y) / 8 + noise(rng), 0, 255));
            p[3] = 255;
        }
    }
    return bgra;
}

const std::vector<uint8_t>& PngFile()
{
    static const std::vector<uint8_t> file = [] {
        std::vector<uint8_t> out;
        const std::vector<uint8_t> bgra = Picture();
        LuEncodePngBgra(bgra.data(), kW, kH, kW * 4, out);
        return out;
    }();
    return file;
}

const std::vector<uint8_t>& JpegFile()
{
    static const std::vector<uint8_t> file = [] {
        const std::vector<uint8_t> bgra = Picture();
        std::vector<uint8_t> rgb;
        for (size_t i = 0; i < bgra.size(); i += 4) {
            rgb.insert(rgb.end(), {bgra[i + 2], bgra[i + 1], bgra[i]});
        }
        jpeg_compress_struct info{};
        jpeg_error_mgr errors{};
        info.err = jpeg_std_error(&errors);
        jpeg_create_compress(&info);
        unsigned char* buffer = nullptr;
        unsigned long size = 0;
        jpeg_mem_dest(&info, &buffer, &size);
        info.image_width = kW;
        info.image_height = kH;
        info.input_components = 3;
        info.in_color_space = JCS_RGB;
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, 90, TRUE);
        jpeg_start_compress(&info, TRUE);
        while (info.next_scanline < info.image_height) {
            JSAMPROW row = rgb.data() + static_cast<size_t>(info.next_scanline) * kW * 3;
            jpeg_write_scanlines(&info, &row, 1);
        }
        jpeg_finish_compress(&info);
        jpeg_destroy_compress(&info);
        std::vector<uint8_t> out(buffer, buffer + size);
        std::free(buffer);
        return out;
    }();
    return file;
}

// Decodes into a picture made once before the loop, as the references decode into a buffer made
// once: the figure is the decoding, not the first touch of fresh memory.
void LoadInto(benchmark::State& state, const std::vector<uint8_t>& file, int32_t kind)
{
    LuMemoryStream stream;
    stream.Write(file.data(), static_cast<int32_t>(file.size()));
    LuImage image;
    image.SetFormat(6);
    image.SetSize(kW, kH);
    image.Create();
    for (auto _ : state) {
        stream.Rewind();
        if (!LoadImageFromStream(image, kind, stream, 0, 0, nullptr)) {
            state.SkipWithError("not loaded");
            break;
        }
        benchmark::DoNotOptimize(image.Row(0));
    }
    state.counters["file_kB"] = static_cast<double>(file.size()) / 1000.0;
}

// The PNG into a made picture and its alpha into a made mask, both straight into their rows.
void BM_LoadPngWithMask(benchmark::State& state)
{
    const std::vector<uint8_t>& file = PngFile();
    LuMemoryStream stream;
    stream.Write(file.data(), static_cast<int32_t>(file.size()));
    LuImage image;
    image.SetFormat(6);
    image.SetSize(kW, kH);
    image.Create();
    LuAlpha mask;
    mask.SetSize(kW, kH);
    mask.Create();
    for (auto _ : state) {
        stream.Rewind();
        if (!LoadImageFromStream(image, kLuImagePng, stream, 0, 0, &mask)) {
            state.SkipWithError("not loaded");
            break;
        }
        benchmark::DoNotOptimize(mask.Row(0));
    }
}
BENCHMARK(BM_LoadPngWithMask)->Unit(benchmark::kMillisecond);

// The same into a new picture each time (its memory made and cleared first).
void LoadFresh(benchmark::State& state, const std::vector<uint8_t>& file, int32_t kind)
{
    LuMemoryStream stream;
    stream.Write(file.data(), static_cast<int32_t>(file.size()));
    for (auto _ : state) {
        LuImage image;
        image.SetFormat(6);
        stream.Rewind();
        if (!LoadImageFromStream(image, kind, stream, 0, 0, nullptr)) {
            state.SkipWithError("not loaded");
            break;
        }
        benchmark::DoNotOptimize(image.Row(0));
    }
}

void BM_LoadPng(benchmark::State& state)
{
    LoadInto(state, PngFile(), kLuImagePng);
}
BENCHMARK(BM_LoadPng)->Unit(benchmark::kMillisecond);

void BM_LoadJpeg(benchmark::State& state)
{
    LoadInto(state, JpegFile(), kLuImageJpeg);
}
BENCHMARK(BM_LoadJpeg)->Unit(benchmark::kMillisecond);

void BM_LoadPngNewImage(benchmark::State& state)
{
    LoadFresh(state, PngFile(), kLuImagePng);
}
BENCHMARK(BM_LoadPngNewImage)->Unit(benchmark::kMillisecond);

void BM_LoadJpegNewImage(benchmark::State& state)
{
    LoadFresh(state, JpegFile(), kLuImageJpeg);
}
BENCHMARK(BM_LoadJpegNewImage)->Unit(benchmark::kMillisecond);

// libpng's own simplified reader from memory straight to B, G, R, A.
void BM_LibpngToBgra(benchmark::State& state)
{
    const std::vector<uint8_t>& file = PngFile();
    std::vector<uint8_t> out(static_cast<size_t>(kW) * kH * 4);
    for (auto _ : state) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        png_image_begin_read_from_memory(&image, file.data(), file.size());
        image.format = PNG_FORMAT_BGRA;
        png_image_finish_read(&image, nullptr, out.data(), 0, nullptr);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_LibpngToBgra)->Unit(benchmark::kMillisecond);

// libjpeg from memory straight to B, G, R, X.
void BM_LibjpegToBgra(benchmark::State& state)
{
    const std::vector<uint8_t>& file = JpegFile();
    std::vector<uint8_t> out(static_cast<size_t>(kW) * kH * 4);
    for (auto _ : state) {
        jpeg_decompress_struct info{};
        jpeg_error_mgr errors{};
        info.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
        jpeg_read_header(&info, TRUE);
        info.out_color_space = JCS_EXT_BGRX;
        jpeg_start_decompress(&info);
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = out.data() + static_cast<size_t>(info.output_scanline) * kW * 4;
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_LibjpegToBgra)->Unit(benchmark::kMillisecond);

// Without options of its own the run repeats every benchmark, interleaved in random order, and
// compares medians: on a shared machine a burst of load then falls on both sides of a ratio.
std::vector<char*> WithDefaultRepetitions(int argc, char** argv)
{
    static char repetitions[] = "--benchmark_repetitions=10";
    static char interleaving[] = "--benchmark_enable_random_interleaving=true";
    static char aggregates[] = "--benchmark_report_aggregates_only=true";
    static char minTime[] = "--benchmark_min_time=0.2";
    std::vector<char*> args(argv, argv + argc);
    const bool ownOptions = std::any_of(args.begin() + 1, args.end(), [](const char* a) {
        return std::strncmp(a, "--benchmark_repetitions", 23) == 0 || std::strncmp(a, "--benchmark_min_time", 20) == 0;
    });
    if (!ownOptions)
        args.insert(args.begin() + 1, {repetitions, interleaving, aggregates, minTime});
    args.push_back(nullptr);
    return args;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<char*> args = WithDefaultRepetitions(argc, argv);
    int count = static_cast<int>(args.size()) - 1;
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter({{"BM_LoadPng", "BM_LibpngToBgra"},
                            {"BM_LoadJpeg", "BM_LibjpegToBgra"},
                            {"BM_LoadPngWithMask", "BM_LibpngToBgra"},
                            {"BM_LoadPngNewImage", "BM_LibpngToBgra"},
                            {"BM_LoadJpegNewImage", "BM_LibjpegToBgra"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
