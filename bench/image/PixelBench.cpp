// Full-frame (1280 x 720, 4-byte pixels) pixel operations next to memcpy of the same bytes and
// the same work done by pixman, all in one run. Prints a ratio table at the end.
#include "RatioReporter.h"

#include "engine/image/LuAlpha.h"
#include "engine/image/LuImage.h"
#include "engine/image/LuPixelKernels.h"

#include <pixman.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>

namespace {

// Every buffer is a full 1280 × 720 frame. At 4 bytes a pixel that is 3,686,400 bytes, which is
// the size BM_Memcpy copies.
constexpr int32_t kW = 1280;
constexpr int32_t kH = 720;

// A smooth picture with a little noise, like a background.
void Paint(LuImage& image, uint32_t seed)
{
    // Format 6 is passed through as it is. The loop below then writes 4 bytes per pixel, so Row
    // and Stride are taken to describe 4-byte pixels.
    image.SetFormat(6);
    image.SetSize(kW, kH);
    image.Create();
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> noise(-3, 3);
    for (int32_t y = 0; y < kH; ++y) {
        uint8_t* row = image.Row(y);
        for (int32_t x = 0; x < kW; ++x) {
            // The first three bytes follow gradients. Before noise, x = 1279 gives 1279 / 5 = 255,
            // y = 719 gives 719 / 3 = 239, and the corner gives (1279 + 719) / 8 = 249. The clamp
            // keeps the ±3 noise from wrapping past 0 or 255.
            row[x * 4] = static_cast<uint8_t>(std::clamp(x / 5 + noise(rng), 0, 255));
            row[x * 4 + 1] = static_cast<uint8_t>(std::clamp(y / 3 + noise(rng), 0, 255));
            row[x * 4 + 2] = static_cast<uint8_t>(std::clamp((x + y) / 8 + noise(rng), 0, 255));
            // The fourth byte is zeroed. The pixman wrappers read these frames as x8r8g8b8, whose
            // top byte is ignored.
            row[x * 4 + 3] = 0;
        }
    }
}

// Mask values spread over 0-255 so that neither side can skip clear or opaque runs.
void PaintMask(LuAlpha& mask, uint32_t seed)
{
    mask.SetSize(kW, kH);
    mask.Create();
    std::mt19937 rng(seed);
    // Drawing from 1 to 254 rather than 0 to 255 keeps every mask byte strictly between clear and
    // opaque.
    std::uniform_int_distribution<int> value(1, 254);
    for (int32_t y = 0; y < kH; ++y) {
        for (int32_t x = 0; x < kW; ++x) {
            mask.Row(y)[x] = static_cast<uint8_t>(value(rng));
        }
    }
}

// Owns one pixman image reference and drops it on destruction. Copying is deleted so the reference
// is released exactly once. Wrap and Solid can still return it by value because C++17 elides the
// copy of a returned temporary.
struct PixmanImage {
    pixman_image_t* image = nullptr;
    // The image is built over the caller's pixel buffer, which pixman does not copy, so the
    // LuImage or LuAlpha must outlive it. Width and height are always the full frame.
    PixmanImage(pixman_format_code_t format, void* bits, int stride)
        : image(pixman_image_create_bits(format, kW, kH, static_cast<uint32_t*>(bits), stride))
    {
    }
    explicit PixmanImage(pixman_image_t* made) : image(made) {}
    ~PixmanImage() { pixman_image_unref(image); }
    PixmanImage(const PixmanImage&) = delete;
    PixmanImage& operator=(const PixmanImage&) = delete;
};

// The pictures every benchmark works on, made once.
struct Frames {
    LuImage a, b, dst;
    LuAlpha mask, wipe, pattern;
    // The seeds are fixed, so every run paints the same pictures. wipe is only sized and created,
    // not painted: it is the target that the pattern benchmarks write into.
    Frames()
    {
        Paint(a, 1);
        Paint(b, 2);
        Paint(dst, 3);
        PaintMask(mask, 4);
        PaintMask(pattern, 5);
        wipe.SetSize(kW, kH);
        wipe.Create();
    }
};

// A function-local static, so the frames are built on first use and shared by every benchmark.
// Whatever one benchmark leaves in dst or wipe is what the next one starts from.
Frames& F()
{
    static Frames frames;
    return frames;
}

// Points pixman at Row(0) with the image's stride. This assumes the rows lie at Row(0) + y ×
// Stride() in one buffer. Pixman also requires the stride in bytes to be a multiple of 4.
PixmanImage Wrap(LuImage& image)
{
    return PixmanImage(PIXMAN_x8r8g8b8, image.Row(0), image.Stride());
}

PixmanImage Wrap(LuAlpha& mask)
{
    return PixmanImage(PIXMAN_a8, mask.Row(0), mask.Stride());
}

// pixman_color_t holds 16-bit red, green, blue and alpha. The default grey of 0x8000 is half of
// full scale, and an alpha of 0xFFFF is opaque.
PixmanImage Solid(uint16_t alpha, uint16_t grey = 0x8000)
{
    const pixman_color_t colour{grey, grey, grey, alpha};
    return PixmanImage(pixman_image_create_solid_fill(&colour));
}

// Every call covers the whole frame from offset 0 in source, mask and destination. A null mask
// composites without one.
void Composite(pixman_op_t op, PixmanImage& src, PixmanImage* mask, PixmanImage& dst)
{
    pixman_image_composite32(op, src.image, mask ? mask->image : nullptr, dst.image, 0, 0, 0, 0, 0, 0, kW, kH);
}

// ---- references -----------------------------------------------------------------------------

void BM_Memcpy(benchmark::State& state)
{
    Frames& f = F();
    for (auto _ : state) {
        // One flat copy of the whole frame, which matches the rows only when the stride is exactly
        // kW × 4. ClobberMemory keeps the compiler from dropping a store that nothing reads.
        std::memcpy(f.dst.Row(0), f.a.Row(0), static_cast<size_t>(kW) * kH * 4);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);

void BM_PixmanSrc(benchmark::State& state)
{
    Frames& f = F();
    PixmanImage src = Wrap(f.a), dst = Wrap(f.dst);
    for (auto _ : state) {
        Composite(PIXMAN_OP_SRC, src, nullptr, dst);
    }
}
BENCHMARK(BM_PixmanSrc)->Unit(benchmark::kMillisecond);

void BM_PixmanOverA8Mask(benchmark::State& state)
{
    Frames& f = F();
    PixmanImage src = Wrap(f.a), mask = Wrap(f.mask), dst = Wrap(f.dst);
    for (auto _ : state) {
        Composite(PIXMAN_OP_OVER, src, &mask, dst);
    }
}
BENCHMARK(BM_PixmanOverA8Mask)->Unit(benchmark::kMillisecond);

void BM_PixmanOverSolidMask(benchmark::State& state)
{
    Frames& f = F();
    PixmanImage src = Wrap(f.b), mask = Solid(0x4A00), dst = Wrap(f.dst);
    for (auto _ : state) {
        Composite(PIXMAN_OP_OVER, src, &mask, dst);
    }
}
BENCHMARK(BM_PixmanOverSolidMask)->Unit(benchmark::kMillisecond);

void BM_PixmanSolidOverA8Mask(benchmark::State& state)
{
    Frames& f = F();
    PixmanImage colour = Solid(0xFFFF, 0x6600), mask = Wrap(f.mask), dst = Wrap(f.dst);
    for (auto _ : state) {
        Composite(PIXMAN_OP_OVER, colour, &mask, dst);
    }
}
BENCHMARK(BM_PixmanSolidOverA8Mask)->Unit(benchmark::kMillisecond);

void BM_PixmanAdd(benchmark::State& state)
{
    Frames& f = F();
    PixmanImage src = Wrap(f.a), dst = Wrap(f.dst);
    for (auto _ : state) {
        Composite(PIXMAN_OP_ADD, src, nullptr, dst);
    }
}
BENCHMARK(BM_PixmanAdd)->Unit(benchmark::kMillisecond);

void BM_PixmanFill(benchmark::State& state)
{
    Frames& f = F();
    for (auto _ : state) {
        // pixman_fill takes the stride in 32-bit words, hence Stride() / 4, with 32 bits per
        // pixel. The colour is the same one BM_FillRect uses.
        pixman_fill(reinterpret_cast<uint32_t*>(f.dst.Row(0)), f.dst.Stride() / 4, 32, 0, 0, kW, kH, 0x00336699);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PixmanFill)->Unit(benchmark::kMillisecond);

// The pixman counterpart of one wipe step: raise the 8-bit pattern by a level (saturating add of
// a solid a8 into a copy), then blend the new picture through it.
void BM_PixmanWipeStep(benchmark::State& state)
{
    Frames& f = F();
    // The alpha 0x2000 becomes 0x20, that is 32, as an a8 value. This matches the level that
    // BM_AddFrom, BM_LevelFrom and BM_WipeStep pass.
    PixmanImage pattern = Wrap(f.pattern), wipe = Wrap(f.wipe), level = Solid(0x2000);
    PixmanImage src = Wrap(f.b), dst = Wrap(f.dst);
    for (auto _ : state) {
        // The copy must come first because ADD works in place. Without it each iteration would
        // lift wipe by another 32. Starting from at least 1, it would reach 255 everywhere within
        // 8 iterations, turning the blend into an opaque copy.
        Composite(PIXMAN_OP_SRC, pattern, nullptr, wipe);
        Composite(PIXMAN_OP_ADD, level, nullptr, wipe);
        Composite(PIXMAN_OP_OVER, src, &wipe, dst);
    }
}
BENCHMARK(BM_PixmanWipeStep)->Unit(benchmark::kMillisecond);

// min(255, pattern + level) written into another mask takes pixman a copy and an add.
void BM_PixmanMaskAdd(benchmark::State& state)
{
    Frames& f = F();
    PixmanImage pattern = Wrap(f.pattern), wipe = Wrap(f.wipe), level = Solid(0x2000);
    for (auto _ : state) {
        Composite(PIXMAN_OP_SRC, pattern, nullptr, wipe);
        Composite(PIXMAN_OP_ADD, level, nullptr, wipe);
    }
}
BENCHMARK(BM_PixmanMaskAdd)->Unit(benchmark::kMillisecond);

void BM_AddFrom(benchmark::State& state)
{
    Frames& f = F();
    for (auto _ : state) {
        // main compares this with BM_PixmanMaskAdd at the same level of 32.
        f.wipe.AddFrom(f.pattern, kW, kH, 32);
    }
}
BENCHMARK(BM_AddFrom)->Unit(benchmark::kMillisecond);

// ---- the engine's operations ------------------------------------------------------------------

void BM_Blit(benchmark::State& state)
{
    Frames& f = F();
    for (auto _ : state) {
        // A full-frame copy from a into dst. main sets it against both pixman's SRC composite and
        // a raw memcpy.
        f.dst.Blit(0, 0, f.a, 0, 0, kW, kH);
    }
}
BENCHMARK(BM_Blit)->Unit(benchmark::kMillisecond);

void BM_BlitKey(benchmark::State& state)
{
    Frames& f = F();
    for (auto _ : state) {
        f.dst.BlitKey(0, 0, f.a, 0, 0, kW, kH, 0x00FF00);
    }
}
BENCHMARK(BM_BlitKey)->Unit(benchmark::kMillisecond);

void BM_BlitAlpha(benchmark::State& state)
{
    Frames& f = F();
    // Arg(1) and Arg(0) run this once with SetUseMmx on and once with it off. The flag lives on
    // the shared dst, so it is set back to true afterwards for the benchmarks that follow.
    f.dst.SetUseMmx(state.range(0) != 0);
    for (auto _ : state) {
        f.dst.BlitAlpha(0, 0, f.a, 0, 0, kW, kH, f.mask);
    }
    f.dst.SetUseMmx(true);
}
// ArgName produces the run names BM_BlitAlpha/paired:1 and BM_BlitAlpha/paired:0. These are the
// exact strings main pairs with BM_PixmanOverA8Mask.
BENCHMARK(BM_BlitAlpha)->Arg(1)->Arg(0)->ArgName("paired")->Unit(benchmark::kMillisecond);

void BM_BlitAlphaFade(benchmark::State& state)
{
    Frames& f = F();
    for (auto _ : state) {
        f.dst.BlitAlphaFade(0, 0, f.a, 0, 0, kW, kH, f.mask, 37);
    }
}
BENCHMARK(BM_BlitAlphaFade)->Unit(benchmark::kMillisecond);

void BM_CrossFade(benchmark::State& state)
{
    Frames& f = F();
    // The mix comes from Arg, either 37 or 64, and appears in the run name as mix:37 or mix:64,
    // which main looks up.
    const int32_t mix = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        f.dst.CrossFade(0, 0, f.a, 0, 0, f.b, 0, 0, kW, kH, mix);
    }
}
BENCHMARK(BM_CrossFade)->Arg(37)->Arg(64)->ArgName("mix")->Unit(benchmark::kMillisecond);

void BM_BlendInto(benchmark::State& state)
{
    Frames& f = F();
    for (auto _ : state) {
        f.dst.BlendInto(0, 0, f.b, 0, 0, kW, kH, 37);
    }
}
BENCHMARK(BM_BlendInto)->Unit(benchmark::kMillisecond);

void BM_AddBlit(benchmark::State& state)
{
    Frames& f = F();
    for (auto _ : state) {
        f.dst.AddBlit(0, 0, f.a, 0, 0, kW, kH);
    }
}
BENCHMARK(BM_AddBlit)->Unit(benchmark::kMillisecond);

void BM_FillRect(benchmark::State& state)
{
    Frames& f = F();
    for (auto _ : state) {
        // FillRect here and Tint below are given kW - 1 and kH - 1, where the other calls pass kW
        // and kH.
        f.dst.FillRect(0, 0, kW - 1, kH - 1, 0x00336699);
    }
}
BENCHMARK(BM_FillRect)->Unit(benchmark::kMillisecond);

void BM_FillMasked(benchmark::State& state)
{
    Frames& f = F();
    for (auto _ : state) {
        // Fills through the random mask. main compares it with pixman compositing an opaque solid
        // through the same a8 mask.
        f.dst.FillMasked(0, 0, 0x336699, 0, 0, kW, kH, f.mask);
    }
}
BENCHMARK(BM_FillMasked)->Unit(benchmark::kMillisecond);

void BM_LevelFrom(benchmark::State& state)
{
    Frames& f = F();
    for (auto _ : state) {
        f.wipe.LevelFrom(f.pattern, kW, kH, 32);
    }
}
BENCHMARK(BM_LevelFrom)->Unit(benchmark::kMillisecond);

void BM_WipeStep(benchmark::State& state)
{
    Frames& f = F();
    for (auto _ : state) {
        // The engine's side of BM_PixmanWipeStep. One LevelFrom call at level 32 stands where
        // pixman needs a copy and an add, then BlitAlpha blends b through wipe.
        f.wipe.LevelFrom(f.pattern, kW, kH, 32);
        f.dst.BlitAlpha(0, 0, f.b, 0, 0, kW, kH, f.wipe);
    }
}
BENCHMARK(BM_WipeStep)->Unit(benchmark::kMillisecond);

void BM_Tint(benchmark::State& state)
{
    Frames& f = F();
    for (auto _ : state) {
        f.dst.Tint(0, 0, kW - 1, kH - 1, 0x8080FF);
    }
}
BENCHMARK(BM_Tint)->Unit(benchmark::kMillisecond);

// The plain row routines on the same work, to show what the vector routines save.
void BM_BlitAlphaPlainRows(benchmark::State& state)
{
    Frames& f = F();
    // The path is global state, so it is saved here and restored after the loop. Leaving it on
    // kScalar would change every benchmark that runs after this one.
    const lu_pixel::Path before = lu_pixel::ActivePath();
    lu_pixel::SetPath(lu_pixel::Path::kScalar);
    for (auto _ : state) {
        f.dst.BlitAlpha(0, 0, f.a, 0, 0, kW, kH, f.mask);
    }
    lu_pixel::SetPath(before);
}
BENCHMARK(BM_BlitAlphaPlainRows)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // Initialize removes the benchmark flags from argc and argv before the run.
    benchmark::Initialize(&argc, argv);
    // Each pair is (benchmark, reference) by run name. The reporter skips a pair when either name
    // did not run, for example when --benchmark_filter excludes one side.
    RatioReporter reporter({
        {"BM_Blit", "BM_PixmanSrc"},
        {"BM_Blit", "BM_Memcpy"},
        {"BM_BlitKey", "BM_Memcpy"},
        {"BM_BlitAlpha/paired:1", "BM_PixmanOverA8Mask"},
        {"BM_BlitAlpha/paired:0", "BM_PixmanOverA8Mask"},
        {"BM_BlitAlphaFade", "BM_PixmanOverA8Mask"},
        {"BM_BlitAlphaPlainRows", "BM_PixmanOverA8Mask"},
        {"BM_CrossFade/mix:37", "BM_PixmanOverSolidMask"},
        {"BM_CrossFade/mix:64", "BM_PixmanOverSolidMask"},
        {"BM_BlendInto", "BM_PixmanOverSolidMask"},
        {"BM_AddBlit", "BM_PixmanAdd"},
        {"BM_FillRect", "BM_PixmanFill"},
        {"BM_FillMasked", "BM_PixmanSolidOverA8Mask"},
        {"BM_LevelFrom", "BM_PixmanMaskAdd"},
        {"BM_AddFrom", "BM_PixmanMaskAdd"},
        {"BM_WipeStep", "BM_PixmanWipeStep"},
        {"BM_Tint", "BM_Memcpy"},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
