// The water transition's step schedule, its clipping into offset destinations, and the fast
// ripple against the per-pixel formula.
#include "WaterTestSupport.h"

#include "ImageTestSupport.h"

#include "engine/image/LuWater.h"

#include <gtest/gtest.h>

#include <random>

using namespace effect_test;

namespace {

constexpr int32_t kW = 1280;
constexpr int32_t kH = 720;

// The new picture is the negative of the old one, and dest starts as a fill pattern, so any pixel
// that is not drawn shows up.
class WaterSteps : public testing::Test {
protected:
    void SetUp() override
    {
        MakeCoordinates(old_, kW, kH);
        MakeCoordinates(new_, kW, kH);
        new_.Negative(0, 0, kW - 1, kH - 1);
        MakeSolid(dest_, kW, kH, 0x5A5A5A5A);
    }

    LuImage old_, new_, dest_;
};

TEST_F(WaterSteps, FirstStepShowsTheOldPictureAndTheLastTheNew)
{
    LuWaterTables tables;
    HandTables().AssignTo(tables);
    LuRectSet rects;
    // Step 0 copies the old picture unchanged and reports the whole screen as changed.
    EXPECT_FALSE(WaterStep(dest_, 0, &rects, old_, &new_, 0, tables));
    EXPECT_TRUE(SameImage(dest_, old_));
    ASSERT_EQ(rects.Count(), 1u);
    EXPECT_EQ(rects[0], (LuRect{0, 0, kW, kH}));
    // From step 70 on, the step returns true and shows the new picture, even at steps far past 70.
    for (const int32_t step : {70, 71, 1000}) {
        MakeSolid(dest_, kW, kH, 0);
        EXPECT_TRUE(WaterStep(dest_, 0, nullptr, old_, &new_, step, tables)) << step;
        EXPECT_TRUE(SameImage(dest_, new_)) << step;
    }
}

TEST_F(WaterSteps, WithoutTablesTheNewPictureEndsTheEffectAtOnce)
{
    LuWaterTables tables;
    // Without tables, every step ends the effect by showing the new picture.
    for (const int32_t step : {0, 12, 35, 69}) {
        MakeSolid(dest_, kW, kH, 0);
        EXPECT_TRUE(WaterStep(dest_, 0, nullptr, old_, &new_, step, tables)) << step;
        EXPECT_TRUE(SameImage(dest_, new_)) << step;
    }
}

// With amplitude row a moving every pixel by a, the step's amplitude and picture show directly.
TEST_F(WaterSteps, EachStepRipplesItsPictureWithItsAmplitude)
{
    TableFiles t;
    for (int a = 0; a < 32; ++a) {
        // Row a moves every pixel by a, so the displacement reveals which amplitude a step used.
        t.UniformRow(a, a);
    }
    LuWaterTables tables;
    t.AssignTo(tables);
    struct Case {
        int32_t step;
        bool fromNew;
        int32_t d;
    };
    // Steps 1-31 ripple the old picture with amplitude equal to the step. Steps 39-69 ripple the
    // new one with 70 - step: 39 gives 31, 55 gives 15 and 69 gives 1.
    const Case cases[] = {{1, false, 1}, {17, false, 17}, {31, false, 31}, {39, true, 31}, {55, true, 15},
                          {69, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        EXPECT_FALSE(WaterStep(dest_, 0, nullptr, old_, &new_, c.step, tables));
        const LuImage& from = c.fromNew ? new_ : old_;
        EXPECT_EQ(PixelAt(dest_, 100, 200), PixelAt(from, 100 + c.d, 200 + c.d));
        // At the right edge x + d clamps to kW - 1, while y still moves by d.
        EXPECT_EQ(PixelAt(dest_, kW - 1, 0), PixelAt(from, kW - 1, c.d));
    }
}

// At steps 32-38 the old picture itself moves toward the new one; each step starts from the
// picture the last one left.
TEST_F(WaterSteps, MixStepsChangeTheOldPictureInPlace)
{
    TableFiles t;  // amplitude 31 does not move pixels, so dest shows the mixed old picture
    LuWaterTables tables;
    t.AssignTo(tables);
    std::mt19937 rng(7);
    // Random pictures replace the coordinate ones, so blending shows in every channel.
    old_.Release();
    new_.Release();
    image_test::MakeImage(old_, 6, kW, kH, rng);
    image_test::MakeImage(new_, 6, kW, kH, rng);
    LuImage expected;
    image_test::MakeImage(expected, 6, kW, kH, rng);
    // expected starts as a copy of old and then receives each step's blend.
    ASSERT_TRUE(expected.Blit(0, 0, old_, 0, 0, kW, kH));
    // weights[step - 32] is the weight step applies, from 16 at step 32 to 64 at step 38.
    const int32_t weights[] = {16, 18, 21, 26, 32, 43, 64};
    for (int32_t step = 32; step <= 38; ++step) {
        SCOPED_TRACE(step);
        // The blends accumulate, since each step starts from the picture the previous one left.
        ASSERT_TRUE(expected.BlendInto(0, 0, new_, 0, 0, kW, kH, weights[step - 32]));
        EXPECT_FALSE(WaterStep(dest_, 0, nullptr, old_, &new_, step, tables));
        EXPECT_TRUE(SameImage(old_, expected));
        EXPECT_TRUE(SameImage(dest_, expected));
    }
}

TEST_F(WaterSteps, WithoutANewPictureTheOldOneStandsIn)
{
    TableFiles t;
    LuWaterTables tables;
    t.AssignTo(tables);
    LuImage before;
    MakeCoordinates(before, kW, kH);
    for (const int32_t step : {35, 39, 70}) {
        MakeSolid(dest_, kW, kH, 0);
        // With no new picture only step 70 reports the end, and dest always shows the untouched
        // coordinate picture.
        EXPECT_EQ(WaterStep(dest_, 0, nullptr, old_, nullptr, step, tables), step == 70) << step;
        EXPECT_TRUE(SameImage(dest_, before)) << step;
    }
}

// Destinations of other sizes and offsets get the part of the screen that falls inside them and
// nothing else; pictures that are not screen pictures are not drawn.
TEST_F(WaterSteps, OffsetAndOddDestinationsGetTheirPartOfTheScreen)
{
    LuWaterTables tables;
    HandTables().AssignTo(tables);
    LuImage reference;
    MakeSolid(reference, kW, kH, 0);
    struct Case {
        int32_t w, h, dy;
    };
    // The cases cover a taller screen pushed down by 50, a narrower or shorter screen, and small
    // offsets either way. dy = 720 and -720 push the picture entirely below or above, and {1, 1,
    // -719} shows only the last screen row.
    const Case cases[] = {{1280, 800, 50}, {1279, 721, 0}, {1280, 720, -3}, {7, 5, 0},
                          {3, 1000, 715}, {1281, 720, 720}, {1280, 720, -720}, {1, 1, -719}};
    for (const int32_t step : {0, 10, 35, 50}) {
        LuImage scratchOld;  // steps 32-38 change the old picture: each destination starts from the same one
        MakeCoordinates(scratchOld, kW, kH);
        // The reference is the same step drawn into a plain 1280 x 720 destination at offset 0.
        WaterStep(reference, 0, nullptr, scratchOld, &new_, step, tables);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "step " << step << ", " << c.w << " x " << c.h << " at " << c.dy);
            LuImage dest;
            MakeSolid(dest, c.w, c.h, 0x11223344);
            // Steps 32-38 change scratchOld, so it is rebuilt before each destination.
            MakeCoordinates(scratchOld, kW, kH);
            LuRectSet rects;
            EXPECT_FALSE(WaterStep(dest, c.dy, &rects, scratchOld, &new_, step, tables));
            ASSERT_EQ(rects.Count(), 1u);
            // The reported rectangle is the full screen moved by dy, however much of it the
            // destination clips away.
            EXPECT_EQ(rects[0], (LuRect{0, c.dy, kW, c.dy + kH}));
            for (int32_t y = 0; y < c.h; ++y) {
                for (int32_t x = 0; x < c.w; ++x) {
                    // For {1280, 800, 50}, rows 50-769 show reference rows 0-719, and the rest
                    // keep 0x11223344.
                    const bool inside = x < kW && y - c.dy >= 0 && y - c.dy < kH;
                    const uint32_t want = inside ? PixelAt(reference, x, y - c.dy) : 0x11223344u;
                    ASSERT_EQ(PixelAt(dest, x, y), want) << x << ", " << y;
                }
            }
        }
    }
}

TEST_F(WaterSteps, PicturesThatAreNotScreenPicturesAreNotDrawn)
{
    LuWaterTables tables;
    HandTables().AssignTo(tables);
    LuImage small, threeBytes;
    // A 640 x 360 picture and one of format 5 must leave dest untouched at every step, whatever
    // the step returns.
    MakeSolid(small, 640, 360, 0x00FFFFFF);
    threeBytes.SetFormat(5);
    threeBytes.SetSize(kW, kH);
    ASSERT_TRUE(threeBytes.Create());
    for (LuImage* picture : {&small, &threeBytes}) {
        for (const int32_t step : {0, 10, 35, 50, 70}) {
            MakeSolid(dest_, kW, kH, 0x01010101);
            // The same picture serves as both old and new.
            WaterStep(dest_, 0, nullptr, *picture, picture, step, tables);
            EXPECT_EQ(PixelAt(dest_, 0, 0), 0x01010101u) << step;
            EXPECT_EQ(PixelAt(dest_, 1279, 719), 0x01010101u) << step;
        }
    }
}

// Every byte pattern is a table: random tables, with wave values of 255 and distances up to
// 65535, give the same pixels on the fast path as by the formula, whole or in parts.
TEST(WaterRipple, FastPathMatchesTheFormulaOnRandomTables)
{
    std::mt19937 rng(11);
    // Random bytes allow distances up to 65535.
    const std::vector<uint8_t> distances = image_test::RandomBytes(LuWaterTables::kDistanceBytes, rng);
    std::vector<uint8_t> wave = image_test::RandomBytes(256, rng);
    // Wave values of 255 make the fast path read across into the next amplitude row.
    wave[0] = wave[17] = wave[200] = 255;
    const std::vector<uint8_t> amplitudes = image_test::RandomBytes(LuWaterTables::kAmplitudeBytes, rng);
    LuWaterTables tables;
    ASSERT_TRUE(tables.Assign(distances, wave, amplitudes));
    LuImage src, fast, formula;
    image_test::MakeImage(src, 6, kW, kH, rng);
    MakeSolid(fast, kW, kH, 0);
    MakeSolid(formula, kW, kH, 0);
    struct Case {
        int32_t phase, amplitude, top, bottom, columns;
    };
    // The cases include phases below 0 and above 255, amplitudes outside 0-31, and partial row and
    // column ranges.
    const Case cases[] = {
        {0, 0, 0, kH, kW},      {8, 1, 0, kH, kW},     {133, 16, 0, kH, kW},  {255, 31, 0, kH, kW},
        {-5, 40, 0, kH, kW},    {1000, -3, 0, kH, kW}, {77, 20, 5, 17, 1001}, {77, 20, 359, 361, 641},
        {64, 31, 719, 720, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "phase " << c.phase << ", amplitude " << c.amplitude);
        // Both destinations carry over from case to case, so whole-image equality also requires
        // that both write exactly the same area.
        RippleRows(tables, src.Row(0), src.Stride(), fast.Row(0), fast.Stride(), c.phase, c.amplitude, c.top,
                   c.bottom, c.columns);
        RippleRowsByFormula(tables, src.Row(0), src.Stride(), formula.Row(0), formula.Stride(), c.phase,
                            c.amplitude, c.top, c.bottom, c.columns);
        EXPECT_TRUE(SameImage(fast, formula));
    }
}

}  // namespace
