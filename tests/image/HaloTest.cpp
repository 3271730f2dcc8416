// The halo transition: loading its six pictures and the pixels of its steps.
#include "WaterTestSupport.h"

#include "ImageTestSupport.h"

#include "engine/base/LuErrors.h"
#include "engine/image/LuHalo.h"

#include <gtest/gtest.h>

using namespace effect_test;

namespace {

constexpr int32_t kW = 1280;
constexpr int32_t kH = 720;

std::vector<uint8_t> SolidBmp(int32_t w, int32_t h, uint8_t b, uint8_t g, uint8_t r)
{
    std::vector<uint8_t> bgr;
    for (int32_t i = 0; i < w * h; ++i) {
        bgr.insert(bgr.end(), {b, g, r});
    }
    return image_test::Bmp24(w, h, bgr);
}

struct HaloFile {
    const char* name;
    int32_t w, h;
};
// Moving halo n is red 1 << n, so the red channel tells which halos cover a pixel.
const HaloFile kMoving[] = {
    {"HaloBlueB.bmp", 5, 3}, {"HaloYellowB.bmp", 4, 4}, {"HaloYellowS.bmp", 7, 5},
    {"HaloBlueS.bmp", 3, 3}, {"HaloGreen.bmp", 6, 2},
};

void WriteHaloPictures(ScratchFiles& folder)
{
    folder.Write("HaloBack.bmp", SolidBmp(300, 200, 10, 250, 0));
    for (int n = 0; n < 5; ++n) {
        folder.Write(kMoving[n].name, SolidBmp(kMoving[n].w, kMoving[n].h, 0, 0, static_cast<uint8_t>(1 << n)));
    }
}

uint32_t Bgr(uint8_t b, uint8_t g, uint8_t r)
{
    return uint32_t{b} | uint32_t{g} << 8 | uint32_t{r} << 16;
}

TEST(HaloPictures, LoadEveryPictureThatOpens)
{
    ScratchFiles folder;
    WriteHaloPictures(folder);
    LuHaloPictures halo;
    LoadHalo(halo, folder.Files());
    ASSERT_TRUE(halo.IsLoaded());
    EXPECT_EQ(halo.Back()->Width(), 300);
    EXPECT_EQ(halo.Back()->BytesPerPixel(), LuScreenBytesPerPixel());
    for (int n = 0; n < 5; ++n) {
        EXPECT_EQ(halo.Moving(n)->Width(), kMoving[n].w);
        EXPECT_EQ(halo.Moving(n)->Height(), kMoving[n].h);
        EXPECT_EQ(halo.Moving(n)->GetPixel(0, 0) & 0xFFFFFF, uint32_t{1u << n} << 16);
    }

    folder.Remove("HaloBlueS.bmp");
    LoadHalo(halo, folder.Files());
    ASSERT_TRUE(halo.IsLoaded());
    EXPECT_FALSE(halo.Moving(3)->IsCreated());
    EXPECT_TRUE(halo.Moving(4)->IsCreated());
    FreeHalo(halo);
    EXPECT_FALSE(halo.IsLoaded());
    EXPECT_EQ(halo.Back(), nullptr);
}

TEST(HaloPictures, APictureThatDoesNotDecodeFreesAllAndIsAGameError)
{
    const std::vector<uint8_t> fine = SolidBmp(4, 4, 1, 2, 3);
    std::vector<uint8_t> truncated = fine;
    truncated.resize(fine.size() - 10);
    std::vector<uint8_t> oddDepth = fine;
    oddDepth[28] = 7;  // bits per pixel
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"HaloBack.bmp", {'B', 'M', 0, 0}},
        {"HaloYellowS.bmp", truncated},
        {"HaloGreen.bmp", oddDepth},
        {"HaloBlueB.bmp", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFiles folder;
        WriteHaloPictures(folder);
        LuHaloPictures halo;
        LoadHalo(halo, folder.Files());
        folder.Write(c.name, c.bytes);
        EXPECT_THROW(LoadHalo(halo, folder.Files()), EGameErr);
        EXPECT_FALSE(halo.IsLoaded());
        EXPECT_EQ(halo.Back(), nullptr);
        EXPECT_EQ(halo.Moving(0), nullptr);
        EXPECT_EQ(folder.Files().OpenRecordCount(), 0);
    }
}

class HaloSteps : public testing::Test {
protected:
    void SetUp() override
    {
        WriteHaloPictures(folder_);
        LoadHalo(halo_, folder_.Files());
        MakeSolid(old_, kW, kH, Bgr(150, 100, 50));
        MakeSolid(new_, kW, kH, Bgr(200, 200, 200));
        MakeSolid(dest_, kW, kH + 20, Bgr(40, 40, 40));
    }

    // Runs steps first..last, as the transition object does.
    void Run(int32_t first, int32_t last, LuBaseImage* newPicture)
    {
        for (int32_t k = first; k <= last; ++k) {
            EXPECT_FALSE(HaloStep(dest_, kDy, nullptr, old_, newPicture, k, halo_)) << k;
        }
    }

    static constexpr int32_t kDy = 10;
    ScratchFiles folder_;
    LuHaloPictures halo_;
    LuImage old_, new_, dest_;
};

// Hand-worked pixels: inside the back picture (the old picture's top-left 300 x 200) and outside.
TEST_F(HaloSteps, TheOldPictureIsDarkenedAndMixedIntoTheScreen)
{
    LuRectSet rects;
    EXPECT_FALSE(HaloStep(dest_, kDy, &rects, old_, &new_, 0, halo_));
    EXPECT_EQ(PixelAt(dest_, 400, 300), Bgr(150, 100, 50));
    ASSERT_EQ(rects.Count(), 1u);
    EXPECT_EQ(rects[0], (LuRect{0, kDy, kW, kDy + kH}));

    MakeSolid(dest_, kW, kH + 20, Bgr(40, 40, 40));
    Run(1, 1, &new_);
    // old: halved (75, 50, 25), plus the back (10, 250, 0) with saturation inside it
    EXPECT_EQ(PixelAt(old_, 10, 10), Bgr(85, 255, 25));
    EXPECT_EQ(PixelAt(old_, 300, 200), Bgr(75, 50, 25));
    // dest + floor(32 x (old - dest) / 128)
    EXPECT_EQ(PixelAt(dest_, 10, kDy + 10), Bgr(51, 93, 36));
    EXPECT_EQ(PixelAt(dest_, 400, kDy + 300), Bgr(48, 42, 36));
    EXPECT_EQ(PixelAt(dest_, 400, 5), Bgr(40, 40, 40));  // above the area at dy
    Run(2, 2, &new_);
    EXPECT_EQ(PixelAt(dest_, 400, kDy + 300), Bgr(57, 44, 32));  // mix 43
    Run(3, 3, &new_);
    EXPECT_EQ(PixelAt(dest_, 400, kDy + 300), Bgr(66, 47, 28));  // mix 64: the average
    Run(4, 4, &new_);
    EXPECT_TRUE(SameArea(dest_, 0, kDy, old_, 0, 0, kW, kH));
}

// Step 5 is the darkened old picture with every halo centred on the top-left corner (at dy).
TEST_F(HaloSteps, HalosStartCentredOnTheTopLeftCorner)
{
    Run(0, 5, &new_);
    const uint32_t base = Bgr(85, 255, 25);
    struct Pixel {
        int32_t x, y;
        uint32_t halos;  // red bits of the halos covering (x, dy + y)
    };
    const Pixel pixels[] = {
        {0, 0, 0b11111},  // every halo
        {1, 0, 0b11111},  {2, 1, 0b00101}, {3, 2, 0b00100}, {4, 0, 0},
        {0, 1, 0b01111},  // the 6 x 2 halo covers rows -1 and 0 only
        {1, 3, 0},
    };
    for (const Pixel& p : pixels) {
        EXPECT_EQ(PixelAt(dest_, p.x, kDy + p.y), base + (p.halos << 16)) << p.x << ", " << p.y;
    }
    // The halos are added wherever they fall in dest, above the area at dy too.
    EXPECT_EQ(PixelAt(dest_, 0, kDy - 1), Bgr(40, 40, 40) + (0b11111u << 16));
}

// Step 20: e = 15 x L / 32 for L = 240, 84, 366, 160, 292 gives 112, 39, 171, 75, 136; the
// centres are (trunc(4e / 3), e) in the area at dy.
TEST_F(HaloSteps, HalosTravelAlongTheirPaths)
{
    Run(0, 20, &new_);
    // the old picture inside the back (85, 255, 25) mixed toward (200, 200, 200) by 60
    const uint32_t base = Bgr(138, 229, 107);
    struct Halo {
        int32_t centreX, centreY, left, top, right, bottom;  // inclusive corners
    };
    const Halo halos[] = {
        {149, 112, 147, 111, 151, 113},
        {52, 39, 50, 37, 53, 40},
        {228, 171, 225, 169, 231, 173},
        {100, 75, 99, 74, 101, 76},
        {181, 136, 178, 135, 183, 136},
    };
    for (int n = 0; n < 5; ++n) {
        SCOPED_TRACE(n);
        const Halo& h = halos[n];
        const uint32_t added = base + (uint32_t{1u << n} << 16);
        EXPECT_EQ(PixelAt(dest_, h.centreX, kDy + h.centreY), added);
        EXPECT_EQ(PixelAt(dest_, h.left, kDy + h.top), added);
        EXPECT_EQ(PixelAt(dest_, h.right, kDy + h.bottom), added);
        EXPECT_EQ(PixelAt(dest_, h.left - 1, kDy + h.top), base);
        EXPECT_EQ(PixelAt(dest_, h.right, kDy + h.bottom + 1), base);
    }
}

TEST_F(HaloSteps, TheLastStepsShowTheNewPicture)
{
    Run(0, 36, &new_);
    EXPECT_EQ(PixelAt(dest_, 600, kDy + 400), Bgr(196, 195, 194));  // mix 124 outside the back
    for (const int32_t step : {37, 38, 500}) {
        MakeSolid(dest_, kW, kH + 20, 0);
        EXPECT_FALSE(HaloStep(dest_, kDy, nullptr, old_, &new_, step, halo_));
        EXPECT_TRUE(SameArea(dest_, 0, kDy, new_, 0, 0, kW, kH)) << step;
    }
}

TEST_F(HaloSteps, WithoutPicturesTheNewPictureEndsTheEffectAtOnce)
{
    FreeHalo(halo_);
    EXPECT_TRUE(HaloStep(dest_, kDy, nullptr, old_, &new_, 1, halo_));
    EXPECT_TRUE(SameArea(dest_, 0, kDy, new_, 0, 0, kW, kH));
    // Without a new picture either, the steps run on the old picture alone.
    Run(0, 5, nullptr);
    EXPECT_EQ(PixelAt(dest_, 0, kDy), Bgr(75, 50, 25));
}

TEST_F(HaloSteps, WithoutANewPictureTheOldOneStandsIn)
{
    Run(0, 20, nullptr);
    EXPECT_EQ(PixelAt(dest_, 149, kDy + 112), Bgr(85, 255, 25 + 1));  // halo 0 at step 20
    EXPECT_EQ(PixelAt(dest_, 600, kDy + 400), Bgr(75, 50, 25));
    Run(37, 37, nullptr);
    EXPECT_TRUE(SameArea(dest_, 0, kDy, old_, 0, 0, kW, kH));
}

// Pictures of any size, destinations of any size and offsets: only what lies inside is touched.
TEST(HaloOddSizes, EveryStepStaysInsideItsPictures)
{
    ScratchFiles folder;
    folder.Write("HaloBack.bmp", SolidBmp(1283, 725, 1, 1, 1));
    const int32_t sizes[][2] = {{1, 1}, {2000, 3}, {1, 1500}, {1281, 721}, {2, 2}};
    for (int n = 0; n < 5; ++n) {
        folder.Write(kMoving[n].name, SolidBmp(sizes[n][0], sizes[n][1], 9, 9, 9));
    }
    LuHaloPictures halo;
    LoadHalo(halo, folder.Files());
    ASSERT_TRUE(halo.IsLoaded());
    LuImage newPicture;
    MakeSolid(newPicture, kW, kH, Bgr(1, 2, 3));
    const int32_t dests[][3] = {{1280, 720, 0}, {7, 5, -2}, {1279, 1500, 700}, {3000, 2, -719}, {1, 1, 720}};
    for (const auto& d : dests) {
        SCOPED_TRACE(testing::Message() << d[0] << " x " << d[1] << " at " << d[2]);
        LuImage oldPicture, dest;
        MakeSolid(oldPicture, kW, kH, Bgr(100, 100, 100));
        MakeSolid(dest, d[0], d[1], 0x77777777);
        for (int32_t k = 0; k <= 38; ++k) {
            EXPECT_FALSE(HaloStep(dest, d[2], nullptr, oldPicture, &newPicture, k, halo));
        }
        if (d[2] <= 0 && d[2] > -kH) {
            EXPECT_EQ(PixelAt(dest, 0, 0), Bgr(1, 2, 3));
        }
    }
}

}  // namespace
