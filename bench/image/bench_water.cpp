// One full-frame step of the water, halo and zoom transitions next to the plain cross-fade and the
// masked fade of the same pictures, in one run. Prints a ratio table at the end.
#include "RatioReporter.h"

#include "engine/base/LuFileSystem.h"
#include "engine/image/LuAlpha.h"
#include "engine/image/LuHalo.h"
#include "engine/image/LuImage.h"
#include "engine/image/LuWater.h"
#include "engine/image/LuZoom.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>
#include <vector>

namespace {

constexpr int32_t kW = 1280;
constexpr int32_t kH = 720;

// A smooth picture with a little noise, like a background.
void Paint(LuImage& image, uint32_t seed)
{
    image.SetFormat(6);
    image.SetSize(kW, kH);
    image.Create();
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> noise(-3, 3);
    for (int32_t y = 0; y < kH; ++y) {
        uint8_t* row = image.Row(y);
        for (int32_t x = 0; x < kW; ++x) {
            row[x * 4] = static_cast<uint8_t>(std::clamp(x / 5 + noise(rng), 0, 255));
            row[x * 4 + 1] = static_cast<uint8_t>(std::clamp(y / 3 + noise(rng), 0, 255));
            row[x * 4 + 2] = static_cast<uint8_t>(std::clamp((x + y) / 8 + noise(rng), 0, 255));
            row[x * 4 + 3] = 0;
        }
    }
}

// Ripple tables like the game's: distance from the centre, a sine wave, displacements up to 8
// pixels growing with the amplitude.
void MakeTables(LuWaterTables& tables)
{
    std::vector<uint8_t> distances;
    for (int r = 0; r < LuWaterTables::kDistanceRows; ++r) {
        for (int c = 0; c < LuWaterTables::kDistanceColumns; ++c) {
            const auto d = static_cast<uint16_t>(std::lround(std::sqrt(double(r * r + c * c)) / 4));
            distances.push_back(static_cast<uint8_t>(d));
            distances.push_back(static_cast<uint8_t>(d >> 8));
        }
    }
    std::vector<uint8_t> wave;
    for (int p = 0; p < 256; ++p) {
        const double s = 127 + 127 * std::sin(2 * std::numbers::pi * p / 256);
        wave.push_back(static_cast<uint8_t>(std::clamp<long>(std::lround(s), 0, 254)));
    }
    std::vector<uint8_t> amplitudes;
    for (int a = 0; a < LuWaterTables::kAmplitudeRows; ++a) {
        for (int s = 0; s < LuWaterTables::kAmplitudeColumns; ++s) {
            const long d = std::lround((s - 127) / 127.0 * a * 8 / 31);
            amplitudes.push_back(static_cast<uint8_t>(std::clamp<long>(127 + d, 0, 255)));
        }
    }
    tables.Assign(distances, wave, amplitudes);
}

struct Frames {
    LuImage oldPicture, newPicture, dest;
    LuAlpha mask;
    LuWaterTables tables;
    Frames()
    {
        Paint(oldPicture, 1);
        Paint(newPicture, 2);
        Paint(dest, 3);
        mask.SetSize(kW, kH);
        mask.Create();
        std::mt19937 rng(4);
        std::uniform_int_distribution<int> value(1, 254);
        for (int32_t y = 0; y < kH; ++y) {
            for (int32_t x = 0; x < kW; ++x) {
                mask.Row(y)[x] = static_cast<uint8_t>(value(rng));
            }
        }
        MakeTables(tables);
    }
};

Frames& F()
{
    static Frames frames;
    return frames;
}

// ---- references -------------------------------------------------------------------------------

void BM_CrossFade(benchmark::State& state)
{
    Frames& f = F();
    for (auto _ : state) {
        f.dest.CrossFade(0, 0, f.oldPicture, 0, 0, f.newPicture, 0, 0, kW, kH, 37);
    }
}
BENCHMARK(BM_CrossFade)->Unit(benchmark::kMillisecond);

void BM_BlitAlphaFade(benchmark::State& state)
{
    Frames& f = F();
    for (auto _ : state) {
        f.dest.BlitAlphaFade(0, 0, f.newPicture, 0, 0, kW, kH, f.mask, 37);
    }
}
BENCHMARK(BM_BlitAlphaFade)->Unit(benchmark::kMillisecond);

// ---- the effects ------------------------------------------------------------------------------

// A ripple step of the old picture (steps 1-31).
void BM_WaterStepRipple(benchmark::State& state)
{
    Frames& f = F();
    for (auto _ : state) {
        WaterStep(f.dest, 0, nullptr, f.oldPicture, &f.newPicture, 20, f.tables);
    }
}
BENCHMARK(BM_WaterStepRipple)->Unit(benchmark::kMillisecond);

// A mixing step (32-38): the old picture mixed toward the new one in place, then rippled.
void BM_WaterStepMix(benchmark::State& state)
{
    Frames& f = F();
    LuImage scratch;
    Paint(scratch, 1);
    for (auto _ : state) {
        WaterStep(f.dest, 0, nullptr, scratch, &f.newPicture, 35, f.tables);
    }
}
BENCHMARK(BM_WaterStepMix)->Unit(benchmark::kMillisecond);

// The same ripple computed pixel by pixel from the formula.
void BM_RippleByFormula(benchmark::State& state)
{
    Frames& f = F();
    for (auto _ : state) {
        RippleRowsByFormula(f.tables, f.oldPicture.Row(0), f.oldPicture.Stride(), f.dest.Row(0), f.dest.Stride(),
                            160, 20, 0, kH, kW);
    }
}
BENCHMARK(BM_RippleByFormula)->Unit(benchmark::kMillisecond);

// A 24-bit bottom-up BMP of one grey level.
std::vector<uint8_t> GreyBmp(int32_t w, int32_t h, uint8_t level)
{
    const int32_t rowBytes = (w * 3 + 3) & ~3;
    const uint32_t size = 54 + static_cast<uint32_t>(rowBytes * h);
    std::vector<uint8_t> bmp(size, level);
    const auto put = [&bmp](size_t at, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            bmp[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
        }
    };
    std::fill_n(bmp.begin(), 54, 0);
    bmp[0] = 'B';
    bmp[1] = 'M';
    put(2, size, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, static_cast<uint32_t>(w), 4);
    put(22, static_cast<uint32_t>(h), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    return bmp;
}

// The halo pictures at the game's sizes, loaded from a scratch folder.
class HaloFolder {
public:
    HaloFolder()
    {
        dir_ = (std::filesystem::temp_directory_path() / "lucent-bench-halo").string();
        std::filesystem::create_directories(dir_);
        Write(LuHaloPictures::kBackName, GreyBmp(kW, kH, 20));
        const int32_t sides[LuHaloPictures::kMovingCount] = {256, 128, 96, 192, 160};
        for (int32_t n = 0; n < LuHaloPictures::kMovingCount; ++n) {
            Write(LuHaloPictures::kMovingNames[static_cast<size_t>(n)], GreyBmp(sides[n], sides[n], 60));
        }
        files_.MountFolder(LuStrW::FromUtf8(dir_));
        LoadHalo(halo_, files_);
    }
    ~HaloFolder() { std::filesystem::remove_all(dir_); }
    const LuHaloPictures& Halo() const { return halo_; }

private:
    void Write(const char* name, const std::vector<uint8_t>& bytes)
    {
        std::ofstream out(dir_ + "/" + name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    std::string dir_;
    LuFileSystem files_;
    LuHaloPictures halo_;
};

// A moving-halo step (5-36): a cross-fade plus five saturating adds.
void BM_HaloStep(benchmark::State& state)
{
    Frames& f = F();
    const HaloFolder folder;
    for (auto _ : state) {
        HaloStep(f.dest, 0, nullptr, f.oldPicture, &f.newPicture, 20, folder.Halo());
    }
}
BENCHMARK(BM_HaloStep)->Unit(benchmark::kMillisecond);

// A shrinking zoom step: a cross-fade, the whole old picture blended into the centre, a copy back.
void BM_ZoomStep(benchmark::State& state)
{
    Frames& f = F();
    LuImage scratch;
    Paint(scratch, 1);
    for (auto _ : state) {
        ZoomStep(f.dest, 0, nullptr, scratch, &f.newPicture, 15, kLuZoomShrinkTrail);
    }
}
BENCHMARK(BM_ZoomStep)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter({
        {"BM_WaterStepRipple", "BM_CrossFade"},
        {"BM_WaterStepMix", "BM_CrossFade"},
        {"BM_RippleByFormula", "BM_CrossFade"},
        {"BM_RippleByFormula", "BM_WaterStepRipple"},
        {"BM_HaloStep", "BM_CrossFade"},
        {"BM_ZoomStep", "BM_CrossFade"},
        {"BM_WaterStepRipple", "BM_BlitAlphaFade"},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
