// The stretch walk and the zoom transitions' steps.
#include "WaterTestSupport.h"

#include "engine/image/LuZoom.h"

#include <gtest/gtest.h>

using namespace effect_test;

namespace {

constexpr int32_t kW = 1280;
constexpr int32_t kH = 720;

uint32_t Bgrx(uint8_t b, uint8_t g, uint8_t r, uint8_t x)
{
    return uint32_t{b} | uint32_t{g} << 8 | uint32_t{r} << 16 | uint32_t{x} << 24;
}

TEST(Stretch, HalvingTakesEverySecondPixelOfEverySecondRow)
{
    LuImage src, dst;
    MakeCoordinates(src, kW, kH);
    MakeSolid(dst, 640, 360, 0);
    StretchCopy(src.Row(0), kW, kH, src.Stride(), dst.Row(0), 640, 360, dst.Stride());
    // Each destination pixel is written twice per row walk and in two row walks; the last write wins.
    for (int32_t y = 0; y < 360; ++y) {
        for (int32_t x = 0; x < 640; ++x) {
            ASSERT_EQ(PixelAt(dst, x, y), PixelAt(src, 2 * x + 1, 2 * y + 1)) << x << ", " << y;
        }
    }
}

TEST(Stretch, HalvingWithBlendBlendsEachVisit)
{
    LuImage src, dst;
    MakeSolid(src, kW, kH, Bgrx(128, 0, 255, 9));
    MakeSolid(dst, 640, 360, Bgrx(0, 200, 255, 0));
    StretchBlend(src.Row(0), kW, kH, src.Stride(), dst.Row(0), 640, 360, dst.Stride());
    // Four visits of (src + 3 dst) >> 2: blue 0 -> 32 -> 56 -> 74 -> 87, green 200 -> 150 -> 112 -> 84 -> 63.
    EXPECT_EQ(PixelAt(dst, 0, 0), Bgrx(87, 63, 255, 255));
    EXPECT_EQ(PixelAt(dst, 639, 359), Bgrx(87, 63, 255, 255));
}

// Which source column each destination column shows after one row walk.
TEST(Stretch, TheWalkMapsColumnsByItsCounters)
{
    struct Case {
        int32_t srcWidth, dstWidth;
        std::vector<int32_t> columns;
    };
    const Case cases[] = {
        {3, 7, {0, 0, 0, 1, 1, 2, 2}},
        {2, 4, {0, 0, 1, 1}},
        {5, 5, {0, 1, 2, 3, 4}},
        {7, 3, {2, 4, 6}},  // shrinking: the last source pixel of each run wins
        {1, 4, {0, 0, 0, 0}},
        {4, 1, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.srcWidth << " -> " << c.dstWidth);
        LuImage src, dst;
        MakeCoordinates(src, c.srcWidth, 1);
        MakeSolid(dst, c.dstWidth, 1, 0);
        StretchCopy(src.Row(0), c.srcWidth, 1, src.Stride(), dst.Row(0), c.dstWidth, 1, dst.Stride());
        for (int32_t x = 0; x < c.dstWidth; ++x) {
            EXPECT_EQ(PixelAt(dst, x, 0), PixelAt(src, c.columns[static_cast<size_t>(x)], 0)) << x;
        }
    }
}

TEST(Stretch, OddAndEmptySizesStayInsideThePictures)
{
    const int32_t sizes[][4] = {{1, 1, 1279, 719}, {1279, 3, 2, 1}, {3, 1000, 1000, 3}, {17, 13, 13, 17},
                                {0, 5, 5, 5},      {5, 5, 5, -1}};
    for (const auto& s : sizes) {
        LuImage src, dst;
        MakeCoordinates(src, std::max(1, s[0]), std::max(1, s[1]));
        MakeSolid(dst, std::max(1, s[2]), std::max(1, s[3]), 0x01010101);
        StretchCopy(src.Row(0), s[0], s[1], src.Stride(), dst.Row(0), s[2], s[3], dst.Stride());
        StretchBlend(src.Row(0), s[0], s[1], src.Stride(), dst.Row(0), s[2], s[3], dst.Stride());
        const bool drawn = s[0] > 0 && s[1] > 0 && s[2] > 0 && s[3] > 0;
        EXPECT_EQ(PixelAt(dst, 0, 0) >> 24, drawn ? 255u : 1u);
    }
}

class ZoomSteps : public testing::Test {
protected:
    void SetUp() override
    {
        MakeSolid(old_, kW, kH, Bgrx(100, 0, 0, 0));
        MakeSolid(new_, kW, kH, Bgrx(200, 0, 0, 0));
        MakeSolid(dest_, kW, kH + 30, Bgrx(7, 7, 7, 7));
    }
    static constexpr int32_t kDy = 30;
    LuImage old_, new_, dest_;
};

TEST_F(ZoomSteps, TheFirstStepShowsTheOldPictureAndTheFinalStepTheNew)
{
    const int32_t types[][2] = {{7, 36}, {8, 20}, {9, 36}, {10, 20}};
    for (const auto& [type, finalStep] : types) {
        SCOPED_TRACE(type);
        MakeSolid(old_, kW, kH, Bgrx(100, 0, 0, 0));
        EXPECT_EQ(LuZoomFinalStep(type), finalStep);
        LuRectSet rects;
        EXPECT_FALSE(ZoomStep(dest_, kDy, &rects, old_, &new_, 0, type));
        EXPECT_TRUE(SameArea(dest_, 0, kDy, old_, 0, 0, kW, kH));
        ASSERT_EQ(rects.Count(), 1u);
        EXPECT_EQ(rects[0], (LuRect{0, kDy, kW, kDy + kH}));
        for (int32_t step = 1; step < finalStep; ++step) {
            EXPECT_FALSE(ZoomStep(dest_, kDy, nullptr, old_, &new_, step, type));
        }
        EXPECT_FALSE(ZoomStep(dest_, kDy, nullptr, old_, &new_, finalStep, type));
        EXPECT_TRUE(SameArea(dest_, 0, kDy, new_, 0, 0, kW, kH));
    }
    EXPECT_TRUE(ZoomStep(dest_, kDy, nullptr, old_, &new_, 3, 11));  // not a zoom: the new picture at once
}

// Type 9, step 1: dest moves toward the new picture by 32 (100 -> 125), then the whole old
// picture is blended into the centre (8, 4)-(1272, 716). Shrinking 1280 to 1264 and 720 to 712
// meets the first centre pixel twice in each of two row walks and (9, 5) once.
TEST_F(ZoomSteps, ShrinkStepBlendsTheOldPictureIntoTheCentre)
{
    ZoomStep(dest_, kDy, nullptr, old_, &new_, 0, 9);
    ZoomStep(dest_, kDy, nullptr, old_, &new_, 1, 9);
    EXPECT_EQ(PixelAt(dest_, 0, kDy), Bgrx(125, 0, 0, 0));
    EXPECT_EQ(PixelAt(dest_, 8, kDy + 4), Bgrx(106, 0, 0, 255));  // 125 -> 118 -> 113 -> 109 -> 106
    EXPECT_EQ(PixelAt(dest_, 9, kDy + 5), Bgrx(118, 0, 0, 255));
    EXPECT_EQ(PixelAt(dest_, 1271, kDy + 715), Bgrx(118, 0, 0, 255));
    EXPECT_EQ(PixelAt(dest_, 1272, kDy + 716), Bgrx(125, 0, 0, 0));
    EXPECT_TRUE(SameArea(old_, 0, 0, dest_, 0, kDy, kW, kH));  // old keeps the screen
}

// Type 7 mixes the new picture into the scratch picture by 4s while 4s is at most 128, so from
// step 32 the old picture is the new one, and steps 33-35 leave it.
TEST_F(ZoomSteps, ZoomInTrailMixesTheNewPictureIntoTheOldUpToFullWeight)
{
    ZoomStep(dest_, kDy, nullptr, old_, &new_, 0, 7);
    ZoomStep(dest_, kDy, nullptr, old_, &new_, 1, 7);
    // dest: the whole old picture's centre blended onto the old screen stays 100; old: 100 -> 100 + 4 x 100 / 128
    EXPECT_EQ(PixelAt(old_, 640, 360) & 0xFF, 103u);
    for (int32_t step = 2; step <= 32; ++step) {
        ZoomStep(dest_, kDy, nullptr, old_, &new_, step, 7);
    }
    EXPECT_TRUE(SameImage(old_, new_));
    ZoomStep(dest_, kDy, nullptr, old_, &new_, 33, 7);
    EXPECT_TRUE(SameImage(old_, new_));
}

TEST(ZoomOddSizes, EveryStepStaysInsideItsPictures)
{
    LuImage newPicture;
    MakeSolid(newPicture, kW, kH, 0x00405060);
    const int32_t dests[][3] = {{7, 5, 0}, {1280, 720, -3}, {1279, 1500, 700}, {1, 1, -719}};
    for (const int32_t type : {7, 8, 9, 10}) {
        for (const auto& d : dests) {
            SCOPED_TRACE(testing::Message() << "type " << type << ", " << d[0] << " x " << d[1] << " at " << d[2]);
            LuImage oldPicture, dest;
            MakeCoordinates(oldPicture, kW, kH);
            MakeSolid(dest, d[0], d[1], 0x77777777);
            for (int32_t step = 0; step <= LuZoomFinalStep(type); ++step) {
                EXPECT_FALSE(ZoomStep(dest, d[2], nullptr, oldPicture, &newPicture, step, type));
            }
        }
    }
}

TEST(ZoomWithoutNewPicture, TheOldPictureStandsIn)
{
    for (const int32_t type : {7, 8, 9, 10}) {
        SCOPED_TRACE(type);
        LuImage oldPicture, dest, before;
        MakeSolid(oldPicture, kW, kH, 0xFF405060);  // the blended stretch writes a fourth byte of 255
        MakeSolid(before, kW, kH, 0xFF405060);
        MakeSolid(dest, kW, kH, 0);
        for (int32_t step = 0; step <= LuZoomFinalStep(type); ++step) {
            EXPECT_FALSE(ZoomStep(dest, 0, nullptr, oldPicture, nullptr, step, type));
        }
        EXPECT_TRUE(SameImage(dest, before));
    }
}

}  // namespace
