// Rules of the image operations that do not depend on the row routines: which format pairs copy,
// what a refused or clipped operation leaves behind, and the fixed points of the formulas.
#include "ImageTestSupport.h"

#include "engine/image/LuPixelFormat.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace image_test;

namespace {

// Checks image rules that hold whatever row routines run: which format pairs a copy accepts, that
// a refused operation leaves both pixels and change callback untouched, how destinations clip and
// mirror, copies that overlap within one image, and the exact values at the ends of the blend,
// cross-fade, level and format-conversion formulas. Created sets format and size and allocates in
// one call, for tests that want a zeroed image instead of random pixels.
LuImage& Created(LuImage& image, int32_t format, int32_t w, int32_t h)
{
    image.SetFormat(format);
    image.SetSize(w, h);
    image.Create();
    return image;
}

TEST(PixelRules, CopiesNeedTheSameLayout)
{
    struct Case {
        int32_t dst, src;
        bool copies;
    };
    // Only 7 with 6, 3 with 2, and equal formats pair; Blit, AddBlit and CrossFade accept and
    // refuse the same pairs.
    const Case cases[] = {{7, 6, true}, {6, 7, true}, {3, 2, true}, {2, 3, true}, {6, 5, false},
                          {5, 6, false}, {1, 2, false}, {4, 3, false}, {5, 5, true}};
    for (const Case& c : cases) {
        LuImage dst, src;
        Created(dst, c.dst, 4, 4);
        Created(src, c.src, 4, 4);
        EXPECT_EQ(dst.Blit(0, 0, src, 0, 0, 4, 4), c.copies) << c.dst << " <- " << c.src;
        EXPECT_EQ(dst.AddBlit(0, 0, src, 0, 0, 4, 4), c.copies) << c.dst << " <- " << c.src;
        EXPECT_EQ(dst.CrossFade(0, 0, src, 0, 0, src, 0, 0, 4, 4, 10), c.copies) << c.dst << " <- " << c.src;
    }
}

TEST(PixelRules, SourceOutsideTheSourceFailsAndChangesNothing)
{
    std::mt19937 rng(3);
    LuImage dst, src;
    MakeImage(dst, 6, 8, 8, rng);
    MakeImage(src, 6, 8, 8, rng);
    const std::vector<uint8_t> before = Bytes(dst);
    int notified = 0;
    dst.SetChangeCallback([&](LuBaseImage&) { ++notified; });
    // Each source rectangle leaves the 8 x 8 source: x 1 with width 8, x -1, and y 7 with height
    // 2.
    EXPECT_FALSE(dst.Blit(0, 0, src, 1, 0, 8, 8));
    EXPECT_FALSE(dst.BlitKey(0, 0, src, -1, 0, 2, 2, 0));
    EXPECT_FALSE(dst.BlitKeyFirst(0, 0, src, 0, 7, 2, 2));
    EXPECT_EQ(Bytes(dst), before);
    EXPECT_EQ(notified, 0);

    // The destination side is clipped, moving the source along.
    ASSERT_TRUE(dst.Blit(-2, 6, src, 0, 0, 8, 8));
    EXPECT_EQ(dst.GetPixel(0, 6), src.GetPixel(2, 0));
    EXPECT_EQ(dst.GetPixel(5, 7), src.GetPixel(7, 1));
    EXPECT_EQ(dst.Dirty(), LuRect{});  // announced at once
    EXPECT_EQ(notified, 1);
}

TEST(PixelRules, MirroredDestinationsAreWrittenRightToLeft)
{
    std::mt19937 rng(5);
    LuImage src, dst;
    MakeImage(src, 6, 6, 1, rng);
    Created(dst, 6, 4, 1);
    dst.SetMirrored(true);
    // Source pixels 0..5 land at x = 5..0; x = 4 and 5 fall off the right edge.
    ASSERT_TRUE(dst.Blit(0, 0, src, 0, 0, 6, 1));
    for (int32_t x = 0; x < 4; ++x) {
        EXPECT_EQ(dst.GetPixel(x, 0), src.GetPixel(5 - x, 0)) << x;
    }
}

TEST(PixelRules, BlitWithinOneImageCopiesTheOriginalPixels)
{
    std::mt19937 rng(9);
    LuImage image, original;
    MakeImage(image, 6, 6, 6, rng);
    Created(original, 6, 6, 6);
    original.Blit(0, 0, image, 0, 0, 6, 6);
    // Source and destination overlap, and every pixel must come from the image as it was before
    // the call.
    ASSERT_TRUE(image.Blit(1, 1, image, 0, 0, 5, 5));
    for (int32_t y = 1; y < 6; ++y) {
        for (int32_t x = 1; x < 6; ++x) {
            ASSERT_EQ(image.GetPixel(x, y), original.GetPixel(x - 1, y - 1));
        }
    }
    // An overlapping sum within one image adds the rows as they were before the call.
    LuImage other, before;
    MakeImage(other, 6, 6, 6, rng);
    Created(before, 6, 6, 6);
    before.Blit(0, 0, other, 0, 0, 6, 6);
    // Row y must gain row y - 1 as it was before the call: row 2 adds the old row 1, not the
    // already summed one; row 0 goes unchecked.
    ASSERT_TRUE(other.AddBlit(0, 1, other, 0, 0, 6, 5));
    for (int32_t y = 1; y < 6; ++y) {
        for (int32_t x = 0; x < 6; ++x) {
            const uint32_t below = before.GetPixel(x, y), above = before.GetPixel(x, y - 1);
            for (int shift = 0; shift < 32; shift += 8) {
                const uint32_t sum = std::min(255u, ((below >> shift) & 0xFF) + ((above >> shift) & 0xFF));
                ASSERT_EQ((other.GetPixel(x, y) >> shift) & 0xFF, sum) << x << "," << y;
            }
        }
    }
}

TEST(PixelRules, MaskBlendFixedPoints)
{
    LuImage dst, src;
    LuAlpha mask;
    Created(dst, 6, 3, 1);
    Created(src, 6, 3, 1);
    mask.SetSize(3, 1);
    mask.Create();
    const uint8_t values[] = {255, 0, 128};
    mask.PutRows(0, 0, 3, 1, values, 3);
    // Mask 255 gives the source under both formulas, so pixel 0 matches whether it falls in the
    // paired part or not.
    for (bool paired : {false, true}) {
        // FillRect corners are inclusive, so x 0..2 covers all three pixels.
        dst.FillRect(0, 0, 2, 0, 0x11102030);
        src.FillRect(0, 0, 2, 0, 0x22F0C0A0);
        dst.SetUseMmx(paired);
        ASSERT_TRUE(dst.BlitAlpha(0, 0, src, 0, 0, 3, 1, mask));
        EXPECT_EQ(dst.GetPixel(0, 0), 0x11F0C0A0u) << paired;  // 255: the source colour, our fourth byte
        EXPECT_EQ(dst.GetPixel(1, 0), 0x11102030u) << paired;  // 0: unchanged
        // 128 over a three-pixel row is always in the single-formula tail: d + ((s - d) x 64 >> 7).
        EXPECT_EQ(dst.GetPixel(2, 0), 0x11807068u) << paired;
    }
}

TEST(PixelRules, CrossFadeEndsAndLimits)
{
    std::mt19937 rng(11);
    LuImage dst, a, b;
    MakeImage(dst, 6, 5, 2, rng);
    MakeImage(a, 6, 5, 2, rng);
    MakeImage(b, 6, 5, 2, rng);
    // Mix 0 gives a, 128 gives b, and 200 is refused, leaving dst equal to b.
    ASSERT_TRUE(dst.CrossFade(0, 0, a, 0, 0, b, 0, 0, 5, 2, 0));
    EXPECT_EQ(Bytes(dst), Bytes(a));
    ASSERT_TRUE(dst.CrossFade(0, 0, a, 0, 0, b, 0, 0, 5, 2, 128));
    EXPECT_EQ(Bytes(dst), Bytes(b));
    EXPECT_FALSE(dst.CrossFade(0, 0, a, 0, 0, b, 0, 0, 5, 2, 200));
    EXPECT_EQ(Bytes(dst), Bytes(b));
    // BlendInto uses the image itself as the first picture.
    ASSERT_TRUE(dst.BlendInto(0, 0, a, 0, 0, 5, 2, 64));
    for (int32_t x = 0; x < 5; ++x) {
        const uint32_t p = a.GetPixel(x, 0), q = b.GetPixel(x, 0);
        // A per-byte floor average: clearing each byte's low bit before the shift keeps it from
        // falling into the byte below, so bytes 3 and 0 average to 1.
        EXPECT_EQ(dst.GetPixel(x, 0), (p & q) + (((p ^ q) & 0xFEFEFEFE) >> 1));
    }
}

TEST(PixelRules, FillRectTakesInclusiveCornersInAnyOrder)
{
    LuImage image;
    Created(image, 6, 20, 20);
    ASSERT_TRUE(image.FillRect(10, 10, 5, 5, 0xFF00FF));
    int filled = 0;
    for (int32_t y = 0; y < 20; ++y) {
        for (int32_t x = 0; x < 20; ++x) {
            const bool inside = x >= 5 && x <= 10 && y >= 5 && y <= 10;
            EXPECT_EQ(image.GetPixel(x, y), inside ? 0xFF00FFu : 0u) << x << "," << y;
            filled += inside;
        }
    }
    // 5..10 inclusive is six columns by six rows.
    EXPECT_EQ(filled, 36);
    // Both corner x values are clamped to the image, so row 3 is filled from column 0 to 19.
    EXPECT_TRUE(image.FillRect(-100000, 3, 100000, 3, 7));  // clamped, then clipped
    EXPECT_EQ(image.GetPixel(19, 3), 7u);
}

TEST(PixelRules, LevelFromThresholdsAt240)
{
    LuAlpha src, out;
    src.SetSize(3, 1), src.Create();
    out.SetSize(3, 1), out.Create();
    const uint8_t values[] = {250, 239, 255};
    src.PutRows(0, 0, 3, 1, values, 3);
    ASSERT_TRUE(out.LevelFrom(src, 3, 1, 0));
    // 250 is 10 over 240 and becomes 170; 239 falls below and gives 0; 255 gives 255.
    EXPECT_EQ(out.GetValue(0, 0), 170);
    EXPECT_EQ(out.GetValue(1, 0), 0);
    EXPECT_EQ(out.GetValue(2, 0), 255);
}

TEST(PixelRules, FormatConversionsWidenByRepeatingTopBits)
{
    struct Case {
        int32_t format;
        uint32_t rgb;
        uint32_t pixel;
    };
    // Format 1 keeps the top 5, 6 and 5 bits of red, green and blue, as the 0x123456 entry spells
    // out; formats 5 to 7 keep the value as it is.
    const Case keys[] = {
        {1, 0xFFFFFF, 0xFFFF}, {1, 0x00FF00, 0x07E0}, {1, 0x123456, (0x12 >> 3) << 11 | (0x34 >> 2) << 5 | 0x56 >> 3},
        {2, 0xFF0000, 0x7C00}, {3, 0x0000FF, 0x001F}, {4, 0xF0E0D0, 0x0FED}, {5, 0xABCDEF, 0xABCDEF},
        {6, 0xABCDEF, 0xABCDEF}, {7, 0xABCDEF, 0xABCDEF},
    };
    for (const Case& c : keys) {
        EXPECT_EQ(LuColourToPixel(c.rgb, c.format), c.pixel) << c.format;
    }
    // A format 1 pixel widens with alpha 0, and format 4 repeats each nibble.
    EXPECT_EQ(LuPixelToArgb(0x07E0, 1), 0x0000FF00u);
    EXPECT_EQ(LuPixelToArgb(0x8421, 3), 0xFF080808u);  // 5-bit 1 -> 8; alpha bit -> 255
    EXPECT_EQ(LuPixelToArgb(0x1234, 4), 0x11223344u);
    // All 65536 values of formats 1 and 4 must survive widening then narrowing unchanged.
    for (uint32_t p = 0; p < 0x10000; ++p) {  // narrowing undoes widening
        ASSERT_EQ(LuArgbToPixel(LuPixelToArgb(p, 1), 1), p);
        ASSERT_EQ(LuArgbToPixel(LuPixelToArgb(p, 4), 4), p);
    }
}

TEST(PixelRules, OperationsOnImagesNotCreatedFail)
{
    LuImage none, made;
    LuAlpha mask;
    Created(made, 6, 2, 2);
    EXPECT_FALSE(none.Clear());
    // Each call that involves an image or mask never created fails; LevelFrom uses the empty mask
    // on both sides, and GetPixel reads 0.
    EXPECT_FALSE(made.Blit(0, 0, none, 0, 0, 1, 1));
    EXPECT_FALSE(made.BlitAlpha(0, 0, made, 0, 0, 1, 1, mask));
    EXPECT_FALSE(made.FillMasked(0, 0, 0, 0, 0, 1, 1, mask));
    EXPECT_FALSE(none.Tint(0, 0, 1, 1, 0x808080));
    EXPECT_FALSE(mask.LevelFrom(mask, 1, 1, 0));
    EXPECT_EQ(none.GetPixel(0, 0), 0u);
}

}  // namespace
