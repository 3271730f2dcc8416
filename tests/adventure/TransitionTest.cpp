// The screen transition object: mid-way frames of every mixing type against the formulas on small
// pictures, the step schedule, cuts, and what happens without the effect data.
#include "adventure/TScreenTransition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>

namespace {

constexpr int32_t kW = 40;
constexpr int32_t kH = 24;

void Randomise(LuBaseImage& image, std::mt19937& rng)
{
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width() * 4; ++x)
            image.Row(y)[x] = static_cast<uint8_t>(rng());
}

// The three bytes B, G, R of a pixel.
uint32_t Px(LuBaseImage& image, int32_t x, int32_t y)
{
    const uint8_t* p = image.Row(y) + x * 4;
    return p[0] | (p[1] << 8) | (p[2] << 16);
}

uint32_t Mix(uint32_t a, uint32_t b, int32_t mix)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int32_t ca = (a >> shift) & 255, cb = (b >> shift) & 255;
        out |= static_cast<uint32_t>(ca + ((mix * (cb - ca)) >> 7)) << shift;
    }
    return out;
}

// The wipe's blend: dst + ((src - dst) x f) >> 8 with f the level value (256 for 255).
uint32_t Wipe(uint32_t oldPx, uint32_t newPx, int32_t maskValue, int32_t level)
{
    const int32_t v = std::min(255, maskValue + level);
    const int32_t a = v < 240 ? 0 : (v - 240) * 17;
    const int32_t f = a == 255 ? 256 : a;
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int32_t d = (oldPx >> shift) & 255, s = (newPx >> shift) & 255;
        out |= static_cast<uint32_t>(d + (((s - d) * f) >> 8)) << shift;
    }
    return out;
}

class TransitionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(t.CreatePictures());
        std::mt19937 rng(7);
        Randomise(t.OldPicture(), rng);
        Randomise(t.NewPicture(), rng);
        oldCopy.SetFormat(kLuFormatX888);
        newCopy.SetFormat(kLuFormatX888);
        dest.SetFormat(kLuFormatX888);
        for (LuImage* image : {&oldCopy, &newCopy, &dest}) {
            ASSERT_TRUE(image->SetSize(kW, kH));
            ASSERT_TRUE(image->Create());
        }
        oldCopy.Blit(0, 0, t.OldPicture(), 0, 0, kW, kH);
        newCopy.Blit(0, 0, t.NewPicture(), 0, 0, kW, kH);
        mask.SetSize(kW, kH);
        mask.Create();
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x)
                mask.Row(y)[x] = static_cast<uint8_t>((x * 6 + y) % 240);
    }

    // Runs to the progress and draws.
    void DrawAt(int32_t frames)
    {
        t.Advance(frames);
        t.Draw(dest, 0, nullptr);
    }

    TScreenTransition t{kW, kH};
    LuImage oldCopy, newCopy, dest;
    LuAlpha mask;
};

TEST_F(TransitionTest, CrossFadesMixByTheirRate)
{
    struct Case {
        int32_t type, k, frames;
    };
    for (const Case c : {Case{0, 4, 13}, Case{1, 8, 7}, Case{2, 2, 45}}) {
        SCOPED_TRACE(c.type);
        ASSERT_TRUE(t.Start(c.type, 100));
        DrawAt(c.frames);
        for (int32_t y = 0; y < kH; y += 5)
            for (int32_t x = 0; x < kW; x += 3)
                ASSERT_EQ(Px(dest, x, y), Mix(Px(oldCopy, x, y), Px(newCopy, x, y), c.k * c.frames));
        EXPECT_TRUE(t.Running());
        // The frame where k x p reaches 128 shows the new picture and ends.
        DrawAt(128 / c.k - c.frames);
        EXPECT_FALSE(t.Running());
        EXPECT_EQ(Px(dest, 5, 5), Px(newCopy, 5, 5));
    }
}

TEST_F(TransitionTest, RateScalesTheProgress)
{
    ASSERT_TRUE(t.Start(0, 200));
    DrawAt(5);
    EXPECT_EQ(t.Progress(), 10);
    EXPECT_EQ(Px(dest, 3, 3), Mix(Px(oldCopy, 3, 3), Px(newCopy, 3, 3), 40));
}

TEST_F(TransitionTest, PushesMoveBothPicturesByTheOffset)
{
    const int32_t p = 60;  // offset p x 24 / 160 = 9 rows, p x 40 / 160 = 15 columns
    const int32_t down = p * kH / 160, across = p * kW / 160;
    for (int32_t type = 3; type <= 6; ++type) {
        SCOPED_TRACE(type);
        ASSERT_TRUE(t.Start(type, 100));
        DrawAt(p);
        for (int32_t y = 0; y < kH; ++y) {
            for (int32_t x = 0; x < kW; ++x) {
                uint32_t want = 0;
                switch (type) {
                case 3: want = y < kH - down ? Px(oldCopy, x, y + down) : Px(newCopy, x, y - (kH - down)); break;
                case 4: want = y < down ? Px(newCopy, x, y + kH - down) : Px(oldCopy, x, y - down); break;
                case 5: want = x < across ? Px(newCopy, x + kW - across, y) : Px(oldCopy, x - across, y); break;
                default: want = x < kW - across ? Px(oldCopy, x + across, y) : Px(newCopy, x - (kW - across), y); break;
                }
                ASSERT_EQ(Px(dest, x, y), want) << x << "," << y;
            }
        }
        DrawAt(100);
        EXPECT_FALSE(t.Running());
        EXPECT_EQ(Px(dest, 0, 0), Px(newCopy, 0, 0));
    }
}

TEST_F(TransitionTest, MaskWipeWeighsEachPixelByItsMaskLevel)
{
    ASSERT_TRUE(t.SetMask(mask));
    ASSERT_TRUE(t.Start(14, 100));
    DrawAt(0);  // level 0: the old picture
    EXPECT_EQ(Px(dest, 39, 23), Px(oldCopy, 39, 23));
    DrawAt(17);  // level 136
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x)
            ASSERT_EQ(Px(dest, x, y), Wipe(Px(oldCopy, x, y), Px(newCopy, x, y), mask.Row(y)[x], 136));
    DrawAt(15);  // p 32: level 256 shows the new picture and ends
    EXPECT_FALSE(t.Running());
    EXPECT_EQ(Px(dest, 10, 10), Px(newCopy, 10, 10));
}

TEST_F(TransitionTest, TwoPhaseWipeGoesThroughBlack)
{
    ASSERT_TRUE(t.SetMask(mask));
    ASSERT_TRUE(t.Start(13, 100));
    DrawAt(9);  // level 144 of the first phase: old toward black
    for (int32_t y = 0; y < kH; y += 2)
        for (int32_t x = 0; x < kW; ++x)
            ASSERT_EQ(Px(dest, x, y), Wipe(Px(oldCopy, x, y), 0, mask.Row(y)[x], 144));
    DrawAt(12);  // level 336: black toward new through the same mask at 80
    for (int32_t y = 1; y < kH; y += 2)
        for (int32_t x = 0; x < kW; ++x)
            ASSERT_EQ(Px(dest, x, y), Wipe(0, Px(newCopy, x, y), mask.Row(y)[x], 80));
    DrawAt(11);
    EXPECT_FALSE(t.Running());
}

TEST_F(TransitionTest, MissingDataShowsTheNewPictureAtOnce)
{
    LuAlpha small;
    small.SetSize(kW - 1, kH);
    small.Create();
    EXPECT_FALSE(t.SetMask(small));  // a mask of another size counts as none
    for (int32_t type : {13, 14, 11, 12, 7, 15, -1}) {
        SCOPED_TRACE(type);
        ASSERT_TRUE(t.Start(type, 100));
        EXPECT_TRUE(t.Draw(dest, 0, nullptr));
        EXPECT_FALSE(t.Running());
        EXPECT_EQ(Px(dest, 20, 20), Px(newCopy, 20, 20));
    }
}

TEST_F(TransitionTest, DrawsOnlyWhenTheProgressChanged)
{
    ASSERT_TRUE(t.Start(0, 50));
    LuRectSet rects;
    EXPECT_TRUE(t.Draw(dest, 0, &rects));
    EXPECT_FALSE(rects.IsEmpty());
    t.Advance(1);  // progress still 0
    EXPECT_FALSE(t.Draw(dest, 0, nullptr));
    t.Advance(1);
    EXPECT_TRUE(t.Draw(dest, 0, nullptr));
}

TEST_F(TransitionTest, CutShowsTheNewPictureAtTheNextDraw)
{
    ASSERT_TRUE(t.Start(1, 100));
    DrawAt(3);
    t.Cut();
    EXPECT_TRUE(t.Draw(dest, 0, nullptr));
    EXPECT_FALSE(t.Running());
    EXPECT_EQ(Px(dest, 1, 1), Px(newCopy, 1, 1));
}

TEST_F(TransitionTest, PicturesOfAnotherSizeDoNotStart)
{
    TScreenTransition other(kW + 1, kH);
    LuImage& old = other.OldPicture();
    old.SetSize(kW, kH);
    old.Create();
    EXPECT_FALSE(other.Start(0, 100));
    EXPECT_TRUE(other.Finished());
}

// The zoom, water and halo types need whole screen pictures; their steps are counted per draw.
TEST(ScreenTransitionSteps, SteppedTypesEndTheDrawAfterTheirFinalStep)
{
    TScreenTransition t;
    ASSERT_TRUE(t.CreatePictures());
    t.OldPicture().FillRect(0, 0, 1279, 719, 0x102030);
    t.NewPicture().FillRect(0, 0, 1279, 719, 0xA0B0C0);
    LuImage dest;
    dest.SetFormat(kLuFormatX888);
    dest.SetSize(1280, 720);
    dest.Create();
    struct Case {
        int32_t type, draws;
    };
    // Zooms: the final step shows the new picture, one more draw ends. Water and halo without
    // their data end at the first draw.
    for (const Case c : {Case{7, 37}, Case{8, 21}, Case{9, 37}, Case{10, 21}, Case{11, 1}, Case{12, 1}}) {
        SCOPED_TRACE(c.type);
        t.OldPicture().FillRect(0, 0, 1279, 719, 0x102030);
        ASSERT_TRUE(t.Start(c.type, 100));
        int32_t draws = 0;
        while (t.Running() && draws < 200) {
            if (t.Draw(dest, 0, nullptr))
                ++draws;
            t.Advance(1);
        }
        EXPECT_EQ(draws, c.draws);
        EXPECT_EQ(dest.GetPixel(640, 360) & 0xFFFFFF, 0xA0B0C0u);
    }
}

}  // namespace
