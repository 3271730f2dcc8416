// The pixel operations against the formulas, worked out here pixel by pixel, on every row routine
// set the processor runs (plain, SSE2, AVX2), with odd widths so that vector rows end in tails.
#include "ImageTestSupport.h"

#include "engine/image/LuPixelKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

using namespace image_test;
using lu_pixel::Path;

namespace {

// Runs every pixel operation under each row-routine set the processor supports and compares the
// results with byte-by-byte formulas defined here. The PixelPaths fixture selects a set in SetUp,
// skipping when it is unsupported, and in TearDown sets AVX2, or SSE2 when AVX2 is refused, so one
// test's path does not carry into the next. Paired, Single, Faded and Mixed are the reference
// formulas, and ReferenceBlendRow applies them along a row with BlitAlpha's tail rule. kWidths
// mixes odd widths with widths just around 4, 8, 16, 32 and 64 so vector loops end in short tails.
const int32_t kWidths[] = {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 33, 37, 64, 67};

// Restores the fastest row routines after each test.
class PixelPaths : public testing::TestWithParam<Path> {
protected:
    void SetUp() override
    {
        // SetPath answers false when the processor lacks the instructions, and the test is then
        // skipped rather than run on another path.
        if (!lu_pixel::SetPath(GetParam())) {
            GTEST_SKIP() << "the processor cannot run this path";
        }
    }
    void TearDown() override
    {
        if (!lu_pixel::SetPath(Path::kAvx2)) {
            lu_pixel::SetPath(Path::kSse2);
        }
    }
    // A fixed seed makes each test draw the same data on every run, so a failure repeats; each
    // test gets a fresh fixture and so a fresh generator.
    std::mt19937 rng_{1234};
};

std::string PathName(const testing::TestParamInfo<Path>& info)
{
    switch (info.param) {
    case Path::kScalar:
        return "Plain";
    case Path::kSse2:
        return "Sse2";
    case Path::kAvx2:
        return "Avx2";
    }
    // Reached only for a value outside the three enumerators.
    return "Unknown";
}

INSTANTIATE_TEST_SUITE_P(RowRoutines, PixelPaths, testing::Values(Path::kScalar, Path::kSse2, Path::kAvx2),
                         PathName);

// The formulas, one byte at a time.
uint8_t Paired(int d, int s, int a)
{
    // A full mask counts as 256 so that 255 yields exactly the source. With d 100, s 200, a 128:
    // 100 x 128 / 256 = 50, giving 150. std::floor rounds negatives down, so d 1, s 0, a 128 gives
    // 1 + floor(-0.5) = 0.
    const int f = a == 255 ? 256 : a;
    return static_cast<uint8_t>(d + static_cast<int>(std::floor((s - d) * f / 256.0)));
}

uint8_t Single(int d, int s, int a)
{
    // The mask is halved to 0..128, rounding up, so 255 becomes 128 (exactly the source) and 128
    // becomes 64: d 0x30, s 0xA0 gives 0x30 + 0x38 = 0x68.
    const int f = (a + 1) / 2;
    return static_cast<uint8_t>(d + static_cast<int>(std::floor((s - d) * f / 128.0)));
}

uint8_t Faded(int d, int s, int a, int o)
{
    // Opacity o, at most 128, scales the mask by integer division before the blend: a 255, o 64
    // gives t 64; a 100, o 37 gives 3700 / 255 = 14.
    const int t = a * o / 255;
    return static_cast<uint8_t>(d + static_cast<int>(std::floor((s - d) * t / 128.0)));
}

uint8_t Mixed(int a, int b, int m)
{
    // m runs 0..128: 0 keeps a, 128 gives b, and 64 is the floor of the average, so a 3, b 0 gives
    // 1.
    return static_cast<uint8_t>(a + static_cast<int>(std::floor(m * (b - a) / 128.0)));
}

// Mask blend of one 4-byte pixel row as BlitAlpha defines it: with the paired formula, the last
// one (odd length) or two (even length) pixels use the single formula.
void ReferenceBlendRow(uint8_t* d, const uint8_t* s, const uint8_t* m, int32_t n, bool paired)
{
    // n 1 or 7 give a tail of 1, and n 2 or 8 give 2; with paired false every pixel uses the
    // single formula.
    const int32_t tail = std::min(n, (n % 2) ? 1 : 2);
    for (int32_t i = 0; i < n; ++i) {
        // Only bytes 0 to 2 are rewritten, so the fourth byte of each destination pixel keeps its
        // value.
        for (int c = 0; c < 3; ++c) {
            d[i * 4 + c] = paired && i < n - tail ? Paired(d[i * 4 + c], s[i * 4 + c], m[i])
                                                  : Single(d[i * 4 + c], s[i * 4 + c], m[i]);
        }
    }
}

TEST_P(PixelPaths, RowRoutinesGiveThePlainBytes)
{
    // Active() is the set SetUp chose and the scalar set is the reference, so each routine must
    // match it byte for byte at every length from 0 to 80.
    const lu_pixel::Kernels& fast = lu_pixel::Active();
    const lu_pixel::Kernels& plain = lu_pixel::ScalarKernels();
    LuAlpha maskSource;
    // One 80-wide mask row serves every length, so m always holds at least n values.
    MakeMask(maskSource, 80, 1, rng_);
    for (int32_t n = 0; n <= 80; ++n) {
        const std::vector<uint8_t> a = RandomBytes(static_cast<size_t>(n) * 4, rng_);
        const std::vector<uint8_t> b = RandomBytes(static_cast<size_t>(n) * 4, rng_);
        const uint8_t* m = maskSource.Row(0);
        // Both copies start from the same bytes, so any difference comes from the routine alone.
        auto check = [&](const char* what, auto run) {
            std::vector<uint8_t> want = a;
            std::vector<uint8_t> got = a;
            run(plain, want.data());
            run(fast, got.data());
            EXPECT_EQ(got, want) << what << " n=" << n;
        };
        check("paired", [&](const lu_pixel::Kernels& k, uint8_t* d) { k.blendPaired(d, b.data(), m, n); });
        check("single", [&](const lu_pixel::Kernels& k, uint8_t* d) { k.blendSingle(d, b.data(), m, n); });
        for (int32_t o : {1, 37, 64, 127, 128}) {
            check("fade", [&](const lu_pixel::Kernels& k, uint8_t* d) { k.blendFade(d, b.data(), m, n, o); });
        }
        for (int32_t mix : {1, 37, 63, 65, 127}) {
            // The destination is also the first source, so crossFade and average are checked
            // working in place.
            check("crossFade", [&](const lu_pixel::Kernels& k, uint8_t* d) { k.crossFade(d, d, b.data(), n * 4, mix); });
        }
        check("average", [&](const lu_pixel::Kernels& k, uint8_t* d) { k.average(d, d, b.data(), n * 4); });
        check("add", [&](const lu_pixel::Kernels& k, uint8_t* d) { k.addSaturate(d, b.data(), n * 4); });
        check("sub", [&](const lu_pixel::Kernels& k, uint8_t* d) { k.subSaturate(d, b.data(), n * 4); });
        check("tint", [&](const lu_pixel::Kernels& k, uint8_t* d) { k.tint(d, n, 0x80FF07); });
        check("negative", [&](const lu_pixel::Kernels& k, uint8_t* d) { k.negative(d, n); });
        check("fill", [&](const lu_pixel::Kernels& k, uint8_t* d) { k.fill32(d, 0x89ABCDEF, n); });
        // The key is the first source pixel's colour, so at least one pixel matches whenever n is
        // not zero; n 0 uses key 0 and reads nothing from b.
        const uint32_t key = n > 0 ? (b[0] | b[1] << 8 | b[2] << 16) : 0;
        check("key", [&](const lu_pixel::Kernels& k, uint8_t* d) { k.keyCopy(d, b.data(), n, key); });
        for (int32_t level : {0, 9, 200, 255}) {
            check("level", [&](const lu_pixel::Kernels& k, uint8_t* d) { k.maskLevel(d, b.data(), n * 4, level); });
            check("maskAdd", [&](const lu_pixel::Kernels& k, uint8_t* d) { k.maskAdd(d, b.data(), n * 4, level); });
            check("maskSub", [&](const lu_pixel::Kernels& k, uint8_t* d) { k.maskSub(d, b.data(), n * 4, level); });
        }
    }
}

TEST_P(PixelPaths, BlitAlphaFollowsTheChosenFormulaWithItsRowTail)
{
    for (bool paired : {true, false}) {
        for (int32_t w : kWidths) {
            LuImage dst, src;
            LuAlpha mask;
            // The format-7 destination is three columns wider than the copied width and the source
            // two, so neither the clip nor the source offset runs off an image.
            MakeImage(dst, 7, w + 3, 4, rng_);
            MakeImage(src, 6, w + 2, 5, rng_);
            MakeMask(mask, w + 2, 5, rng_);
            dst.SetUseMmx(paired);
            const std::vector<uint8_t> before = Bytes(dst);
            // Placed one pixel left of the destination: the first source column is clipped away.
            ASSERT_TRUE(dst.BlitAlpha(-1, 1, src, 1, 2, w + 1, 3, mask));
            // The destination is w + 3 wide, so n is w: the w + 1 requested columns less the one
            // clipped.
            const int32_t n = std::min(w, dst.Width());
            std::vector<uint8_t> want = before;
            const int32_t stride = dst.Width() * 4;
            for (int32_t j = 0; j < 3; ++j) {
                // The mask is read at the source's coordinates, column 2 of rows 2 to 4;
                // destination row 0 and the columns past n keep their bytes.
                ReferenceBlendRow(want.data() + (1 + j) * stride, src.Row(2 + j) + 2 * 4, mask.Row(2 + j) + 2, n,
                                  paired);
            }
            EXPECT_EQ(Bytes(dst), want) << "w=" << w << " paired=" << paired;
        }
    }
}

TEST_P(PixelPaths, OpacityScalesTheMaskAndFullOpacityIsBlitAlpha)
{
    for (int32_t o : {1, 16, 37, 64, 127}) {
        for (int32_t w : {1, 6, 17, 33}) {
            LuImage dst, src;
            LuAlpha mask;
            MakeImage(dst, 6, w, 3, rng_);
            MakeImage(src, 6, w, 3, rng_);
            MakeMask(mask, w, 3, rng_);
            std::vector<uint8_t> want = Bytes(dst);
            // Below opacity 128 every pixel uses the faded formula, with no paired head and no
            // single tail.
            ASSERT_TRUE(dst.BlitAlphaFade(0, 0, src, 0, 0, w, 3, mask, o));
            for (int32_t y = 0; y < 3; ++y) {
                for (int32_t x = 0; x < w; ++x) {
                    for (int c = 0; c < 3; ++c) {
                        uint8_t& d = want[static_cast<size_t>((y * w + x) * 4 + c)];
                        d = Faded(d, src.Row(y)[x * 4 + c], mask.Row(y)[x], o);
                    }
                }
            }
            EXPECT_EQ(Bytes(dst), want) << "o=" << o << " w=" << w;
        }
    }
    LuImage a, b, src;
    LuAlpha mask;
    MakeImage(src, 6, 9, 2, rng_);
    MakeMask(mask, 9, 2, rng_);
    MakeImage(a, 6, 9, 2, rng_);
    // b is a copy of a made before either blend, so both start from the same pixels.
    b.SetFormat(6), b.SetSize(9, 2), b.Create(), b.Blit(0, 0, a, 0, 0, 9, 2);
    // At 128 BlitAlphaFade must equal BlitAlpha, not Faded: mask 1 gives t = 1 x 128 / 255 = 0
    // under Faded but (1 + 1) / 2 = 1 under the single formula, which is why the loop above stops
    // at 127.
    ASSERT_TRUE(a.BlitAlphaFade(0, 0, src, 0, 0, 9, 2, mask, 128));
    ASSERT_TRUE(b.BlitAlpha(0, 0, src, 0, 0, 9, 2, mask));
    EXPECT_EQ(Bytes(a), Bytes(b));
    const std::vector<uint8_t> untouched = Bytes(a);
    // Opacity 0 succeeds and changes nothing, while 129 is refused; the comparison below covers
    // both calls.
    EXPECT_TRUE(a.BlitAlphaFade(0, 0, src, 0, 0, 9, 2, mask, 0));
    EXPECT_FALSE(a.BlitAlphaFade(0, 0, src, 0, 0, 9, 2, mask, 129));
    EXPECT_EQ(Bytes(a), untouched);
}

TEST_P(PixelPaths, FillMaskedBlendsOneColourAndKeepsTheFourthByte)
{
    for (int32_t w : kWidths) {
        for (int32_t o : {128, 77}) {
            LuImage dst;
            LuAlpha mask;
            MakeImage(dst, 7, w, 2, rng_);
            MakeMask(mask, w + 4, 3, rng_);
            std::vector<uint8_t> want = Bytes(dst);
            // 0x3366CC is written to bytes 0 to 2 as 0xCC, 0x66, 0x33, and the mask is read from
            // column 4, row 1 onward.
            ASSERT_TRUE(dst.FillMaskedFade(0, 0, 0x3366CC, 4, 1, w, 2, mask, o));
            const uint8_t colour[3] = {0xCC, 0x66, 0x33};
            for (int32_t y = 0; y < 2; ++y) {
                uint8_t* row = want.data() + y * w * 4;
                // At full opacity the fill follows BlitAlpha's rule, paired head and single tail
                // as the image's UseMmx setting says; at 77 every pixel takes the faded formula.
                if (o == 128) {
                    std::vector<uint8_t> solid(static_cast<size_t>(w) * 4);
                    for (int32_t x = 0; x < w; ++x) {
                        std::copy(colour, colour + 3, solid.begin() + x * 4);
                    }
                    ReferenceBlendRow(row, solid.data(), mask.Row(1 + y) + 4, w, dst.UseMmx());
                } else {
                    for (int32_t x = 0; x < w; ++x) {
                        for (int c = 0; c < 3; ++c) {
                            row[x * 4 + c] = Faded(row[x * 4 + c], colour[c], mask.Row(1 + y)[4 + x], o);
                        }
                    }
                }
            }
            EXPECT_EQ(Bytes(dst), want) << "w=" << w << " o=" << o;
        }
    }
}

TEST_P(PixelPaths, CrossFadeMixesEveryByteAndHalfwayIsTheFloorAverage)
{
    for (int32_t mix : {0, 1, 37, 64, 100, 127, 128}) {
        for (int32_t w : {1, 5, 9, 33}) {
            // Formats 6 and 5 differ in bytes per pixel and every byte is mixed, the fourth
            // included; b is format 7 beside a format 6 destination, a pairing CrossFade accepts.
            for (int32_t format : {6, 5}) {
                LuImage dst, a, b;
                MakeImage(dst, format, w, 2, rng_);
                MakeImage(a, format, w + 1, 2, rng_);
                MakeImage(b, format == 6 ? 7 : 5, w, 3, rng_);
                ASSERT_TRUE(dst.CrossFade(0, 0, a, 1, 0, b, 0, 1, w, 2, mix));
                const int32_t bpp = dst.BytesPerPixel();
                std::vector<uint8_t> want;
                for (int32_t y = 0; y < 2; ++y) {
                    for (int32_t i = 0; i < w * bpp; ++i) {
                        // a is read from column 1 and b from row 1, the source offsets passed to
                        // CrossFade.
                        want.push_back(Mixed(a.Row(y)[bpp + i], b.Row(1 + y)[i], mix));
                    }
                }
                EXPECT_EQ(Bytes(dst), want) << "mix=" << mix << " w=" << w << " format=" << format;
            }
        }
    }
}

TEST_P(PixelPaths, SaturatingAddAndSubtractPerByte)
{
    for (int32_t w : kWidths) {
        LuImage dst, src;
        MakeImage(dst, 6, w, 2, rng_);
        MakeImage(src, 6, w, 2, rng_);
        std::vector<uint8_t> sum = Bytes(dst);
        const std::vector<uint8_t> s = Bytes(src);
        ASSERT_TRUE(dst.AddBlit(0, 0, src, 0, 0, w, 2));
        for (size_t i = 0; i < sum.size(); ++i) {
            // Every byte saturates, the fourth included: 200 + 100 gives 255.
            sum[i] = static_cast<uint8_t>(std::min(255, sum[i] + s[i]));
        }
        EXPECT_EQ(Bytes(dst), sum) << "add w=" << w;
        ASSERT_TRUE(dst.SubBlit(0, 0, src, 0, 0, w, 2));
        for (size_t i = 0; i < sum.size(); ++i) {
            // The subtraction runs on the saturated sum, so a clipped byte does not return to its
            // old value: 200 + 100 gives 255, then 255 - 100 gives 155.
            sum[i] = static_cast<uint8_t>(std::max(0, sum[i] - s[i]));
        }
        EXPECT_EQ(Bytes(dst), sum) << "sub w=" << w;
    }
}

TEST_P(PixelPaths, ColourKeyedCopySkipsTheKeyColourWhateverItsFourthByte)
{
    for (int32_t w : kWidths) {
        LuImage dst, src;
        MakeImage(dst, 6, w, 2, rng_);
        MakeImage(src, 7, w, 2, rng_);
        // Every third source pixel carries the key colour with a random fourth byte.
        for (int32_t y = 0; y < 2; ++y) {
            for (int32_t x = 0; x < w; x += 3) {
                // Bytes 0 to 2 take the layout of key 0x00FF00 while byte 3 keeps its random
                // value, which the key must ignore.
                src.Row(y)[x * 4] = 0x00, src.Row(y)[x * 4 + 1] = 0xFF, src.Row(y)[x * 4 + 2] = 0x00;
            }
        }
        std::vector<uint8_t> want = Bytes(dst);
        for (int32_t y = 0; y < 2; ++y) {
            for (int32_t x = 0; x < w; ++x) {
                if (x % 3 != 0) {
                    std::copy(src.Row(y) + x * 4, src.Row(y) + x * 4 + 4, want.begin() + (y * w + x) * 4);
                }
            }
        }
        LuImage viaFirst;
        // viaFirst copies dst before BlitKey changes it, so both keyed copies start from the same
        // pixels.
        viaFirst.SetFormat(6), viaFirst.SetSize(w, 2), viaFirst.Create(), viaFirst.Blit(0, 0, dst, 0, 0, w, 2);
        ASSERT_TRUE(dst.BlitKey(0, 0, src, 0, 0, w, 2, 0x00FF00));
        EXPECT_EQ(Bytes(dst), want) << "w=" << w;
        // BlitKeyFirst takes the source's first pixel as its key; column 0 of row 0 holds the key
        // colour, so the result must match BlitKey's.
        ASSERT_TRUE(viaFirst.BlitKeyFirst(0, 0, src, 0, 0, w, 2));
        EXPECT_EQ(Bytes(viaFirst), want) << "first pixel key, w=" << w;
    }
}

TEST_P(PixelPaths, MaskWipeStepsOverTheTopLeftArea)
{
    for (int32_t level : {-5, 0, 7, 240, 255, 300}) {
        // Levels outside 0..255 are clamped, so -5 acts as 0 and 300 as 255.
        const int32_t clamped = std::clamp(level, 0, 255);
        LuAlpha src, out;
        MakeMask(src, 37, 3, rng_);
        out.SetSize(40, 4);
        ASSERT_TRUE(out.Create());
        ASSERT_TRUE(out.LevelFrom(src, 100, 100, level));  // the area is cut to both masks
        for (int32_t y = 0; y < 4; ++y) {
            for (int32_t x = 0; x < 40; ++x) {
                int want = 255;  // outside the 37 x 3 area: untouched
                if (x < 37 && y < 3) {
                    const int v = std::min(255, src.Row(y)[x] + clamped);
                    // Sums under 240 drop to 0, and 240..255 stretch by 17 onto 0..255: 250 gives
                    // 170.
                    want = v < 240 ? 0 : (v - 240) * 17;
                }
                ASSERT_EQ(out.GetValue(x, y), want) << "level " << level << " at " << x << "," << y;
            }
        }
        // The expected values use only src and level, so AddFrom and SubFrom must overwrite out
        // rather than build on the previous call.
        ASSERT_TRUE(out.AddFrom(src, 37, 3, level));
        ASSERT_EQ(out.GetValue(36, 2), std::min(255, src.Row(2)[36] + clamped));
        ASSERT_TRUE(out.SubFrom(src, 37, 3, level));
        ASSERT_EQ(out.GetValue(35, 1), std::max(0, src.Row(1)[35] - clamped));
    }
}

TEST_P(PixelPaths, SixteenBitImagesBlendAndAddFieldByField)
{
    // 5-6-5 pixels widen to 8 bits by repeating their top bits and narrow by keeping them.
    auto widen = [](uint32_t p) {
        const int r = p >> 11 & 31, g = p >> 5 & 63, b = p & 31;
        // Results come in B, G, R order: 5-bit 31 widens to 255, 6-bit 63 to 255 and 5-bit 1 to 8.
        return std::array<int, 3>{(b << 3) | (b >> 2), (g << 2) | (g >> 4), (r << 3) | (r >> 2)};
    };
    for (int32_t w : {1, 2, 7, 18}) {
        LuImage dst, src;
        LuAlpha mask;
        MakeImage(dst, 1, w, 2, rng_);
        MakeImage(src, 1, w, 2, rng_);
        MakeMask(mask, w, 2, rng_);
        LuImage sum;
        // sum is copied from dst before the blend, so the addition sees the original pixels.
        sum.SetFormat(1), sum.SetSize(w, 2), sum.Create(), sum.Blit(0, 0, dst, 0, 0, w, 2);
        std::vector<uint32_t> wantBlend, wantSum;
        for (int32_t y = 0; y < 2; ++y) {
            const int32_t tail = std::min(w, (w % 2) ? 1 : 2);
            for (int32_t x = 0; x < w; ++x) {
                const uint32_t d = dst.GetPixel(x, y), s = src.GetPixel(x, y);
                const auto dw = widen(d), sw = widen(s);
                const int a = mask.GetValue(x, y);
                int out[3];
                for (int c = 0; c < 3; ++c) {
                    // With SetUseMmx(true) set below, all but the tail use the paired formula on
                    // widened values, narrowed back by dropping low bits.
                    out[c] = x < w - tail ? Paired(dw[c], sw[c], a) : Single(dw[c], sw[c], a);
                }
                wantBlend.push_back(static_cast<uint32_t>((out[2] >> 3) << 11 | (out[1] >> 2) << 5 | out[0] >> 3));
                // Sums saturate per field, at 31 for red and blue and 63 for green, not at the
                // 8-bit limit.
                const uint32_t r = std::min(31u, (d >> 11) + (s >> 11));
                const uint32_t g = std::min(63u, (d >> 5 & 63) + (s >> 5 & 63));
                const uint32_t b = std::min(31u, (d & 31) + (s & 31));
                wantSum.push_back(r << 11 | g << 5 | b);
            }
        }
        dst.SetUseMmx(true);
        ASSERT_TRUE(dst.BlitAlpha(0, 0, src, 0, 0, w, 2, mask));
        ASSERT_TRUE(sum.AddBlit(0, 0, src, 0, 0, w, 2));
        for (int32_t i = 0; i < w * 2; ++i) {
            EXPECT_EQ(dst.GetPixel(i % w, i / w), wantBlend[static_cast<size_t>(i)]) << "blend w=" << w << " i=" << i;
            EXPECT_EQ(sum.GetPixel(i % w, i / w), wantSum[static_cast<size_t>(i)]) << "add w=" << w << " i=" << i;
        }
    }
}

TEST_P(PixelPaths, ImageAlphaBlendsFormatSevenAndConvertsTheRest)
{
    LuImage dst, src;
    MakeImage(dst, 6, 13, 3, rng_);
    MakeImage(src, 7, 13, 3, rng_);
    std::vector<uint8_t> want = Bytes(dst);
    for (int32_t y = 0; y < 3; ++y) {
        std::vector<uint8_t> alpha(13);
        for (int32_t x = 0; x < 13; ++x) {
            // Each source pixel's fourth byte serves as the mask value for that pixel.
            alpha[static_cast<size_t>(x)] = src.Row(y)[x * 4 + 3];
        }
        ReferenceBlendRow(want.data() + y * 13 * 4, src.Row(y), alpha.data(), 13, dst.UseMmx());
    }
    ASSERT_TRUE(dst.BlitImageAlpha(0, 0, src, 0, 0, 13, 3));
    EXPECT_EQ(Bytes(dst), want);

    LuImage rgb;
    MakeImage(rgb, 5, 4, 1, rng_);
    // A format 5 source carries no alpha byte; its colour is copied as it stands and only the low
    // 24 bits of each destination pixel are compared.
    ASSERT_TRUE(dst.BlitImageAlpha(2, 1, rgb, 0, 0, 4, 1));
    for (int32_t x = 0; x < 4; ++x) {
        EXPECT_EQ(dst.GetPixel(2 + x, 1) & 0xFFFFFF, rgb.GetPixel(x, 0)) << x;
    }
}

TEST_P(PixelPaths, ColourEffectsChangeColourOnlyAndMarkTheWholeImage)
{
    struct Effect {
        const char* name;
        bool (*run)(LuBaseImage&, int, int, int, int);
        void (*formula)(int& b, int& g, int& r);
    };
    // Tint multiplies each channel by its byte of 0x80FF40, shifts right by 7 and caps at 255:
    // blue uses 0x40, so 200 becomes 100; green uses 0xFF, so 200 becomes 398, capped to 255.
    const Effect effects[] = {
        {"tint", [](LuBaseImage& i, int a, int b, int c, int d) { return i.Tint(a, b, c, d, 0x80FF40); },
         [](int& b, int& g, int& r) { b = std::min(255, (0x40 * b) >> 7), g = std::min(255, (0xFF * g) >> 7),
                                      r = std::min(255, (0x80 * r) >> 7); }},
        {"monochrome", [](LuBaseImage& i, int a, int b, int c, int d) { return i.Monochrome(a, b, c, d); },
         [](int& b, int& g, int& r) { b = g = r = (b + g + r) / 3; }},
        {"sepia", [](LuBaseImage& i, int a, int b, int c, int d) { return i.Sepia(a, b, c, d); },
         [](int& b, int& g, int& r) {
             // The sum can reach 765, yet each result fits a byte: red is at most (255 + 765) >> 2
             // = 255.
             const int s = b + g + r;
             b = (b + s) >> 3, g = (g + s) / 5, r = (r + s) >> 2;
         }},
        {"negative", [](LuBaseImage& i, int a, int b, int c, int d) { return i.Negative(a, b, c, d); },
         [](int& b, int& g, int& r) { b = 255 - b, g = 255 - g, r = 255 - r; }},
    };
    for (const Effect& e : effects) {
        LuImage image;
        MakeImage(image, 7, 9, 4, rng_);
        std::vector<uint8_t> want = Bytes(image);
        // Only x 2..8 and y 1..2 change: corners (40000, 2) and (2, 1) span those rows, and x
        // 40000 is clamped to the last column, 8.
        for (int32_t y = 1; y <= 2; ++y) {
            for (int32_t x = 2; x <= 8; ++x) {
                uint8_t* p = want.data() + (y * 9 + x) * 4;
                int b = p[0], g = p[1], r = p[2];
                e.formula(b, g, r);
                // Byte 3 keeps its value; the effects change colour only.
                p[0] = static_cast<uint8_t>(b), p[1] = static_cast<uint8_t>(g), p[2] = static_cast<uint8_t>(r);
            }
        }
        LuRect told;
        // The callback copies Dirty() while it runs, and the test expects the whole 9 x 4 image
        // rather than the 7 x 2 area changed.
        image.SetChangeCallback([&](LuBaseImage& i) { told = i.Dirty(); });
        ASSERT_TRUE(e.run(image, 40000, 2, 2, 1));  // corners in any order, clamped and clipped
        EXPECT_EQ(Bytes(image), want) << e.name;
        EXPECT_EQ(told, (LuRect{0, 0, 9, 4})) << e.name;
    }
}

}  // namespace
