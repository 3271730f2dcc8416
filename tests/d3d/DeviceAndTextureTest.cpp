// The graphics device and device textures: exact quads, blending, uploads of what changed,
// texture rules, present settings and display-mode lists.
#include "D3dTestSupport.h"

#include "engine/d3d/LuD3dTexture.h"
#include "engine/d3d/TD3d.h"

#include <gtest/gtest.h>

namespace {

using d3dtest::Grabbed;

struct DeviceFixture : ::testing::Test {
    d3dtest::TestWindow win;
    TD3d d3d{&win.window};
    Grabbed grabbed;
    void SetUp() override
    {
        ASSERT_TRUE(win.ok);
        ASSERT_TRUE(d3d.HasDevice());
        d3dtest::Grab(*d3d.Device(), grabbed);
    }
    // Fills a texture with the test pattern.
    void Fill(LuD3dTexture& t, uint32_t seed, uint8_t alpha = 0xFF)
    {
        ASSERT_TRUE(t.Lock());
        for (int y = 0; y < t.Height(); ++y)
            for (int x = 0; x < t.Width(); ++x)
                LuStorePixel(t.Row(y) + x * 4, 4, (d3dtest::PatternPixel(x, y, seed) & 0xFFFFFF) | uint32_t(alpha) << 24);
        t.Unlock();
    }
};

TEST_F(DeviceFixture, TexturedQuadMapsOneTexelToOnePixelAndColourQuadLeavesLastRowAndColumn)
{
    LuD3dTexture t(&d3d);
    ASSERT_TRUE(t.SetSize(32, 32));
    ASSERT_TRUE(t.Create());
    Fill(t, 7);
    d3d.BeginScene();
    d3d.SetAlphaBlend(false);
    d3d.Clear(0xFF000000);
    d3d.DrawTexture(t.Texture(), 32, 32, 10, 20, 32, 32, 0, 0, 32, 32);
    d3d.DrawColorQuad(100, 100, 10, 6, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000);
    d3d.EndScene();
    ASSERT_TRUE(d3d.Present());
    ASSERT_EQ(grabbed.frames, 1);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 50; ++x) {
            const bool inside = x >= 10 && x < 42 && y >= 20 && y < 52;
            const uint32_t want = inside ? d3dtest::PatternPixel(x - 10, y - 20, 7) : 0xFF000000;
            ASSERT_EQ(grabbed.At(x, y), want) << x << "," << y;
        }
    // The colour quad covers 9 x 5 pixels, as the corners on its last row and column say.
    for (int y = 98; y < 108; ++y)
        for (int x = 98; x < 112; ++x) {
            const bool inside = x >= 100 && x < 109 && y >= 100 && y < 105;
            EXPECT_EQ(grabbed.At(x, y), inside ? 0xFFFF0000u : 0xFF000000u) << x << "," << y;
        }
}

TEST_F(DeviceFixture, BlendingFollowsSourceAlphaOnlyWhenOn)
{
    LuD3dTexture half(&d3d);
    half.SetSize(8, 8);
    ASSERT_TRUE(half.Create());
    ASSERT_TRUE(half.FillRect(0, 0, 7, 7, 0x80FFFFFF));  // white at alpha 128
    d3d.BeginScene();
    d3d.SetAlphaBlend(false);
    d3d.Clear(0xFF000000);
    d3d.DrawTexture(half.Texture(), 8, 8, 0, 0, 8, 8, 0, 0, 8, 8);        // replaces
    d3d.SetAlphaBlend(true);
    d3d.DrawTexture(half.Texture(), 8, 8, 20, 0, 8, 8, 0, 0, 8, 8);       // blends over black
    d3d.DrawColorQuad(40, 0, 9, 9, 0x7F000000, 0x7F000000, 0x7F000000, 0x7F000000);
    d3d.EndScene();
    ASSERT_TRUE(d3d.Present());
    EXPECT_EQ(grabbed.At(3, 3) & 0xFFFFFF, 0xFFFFFFu);
    const uint32_t blended = grabbed.At(23, 3) & 0xFF;
    EXPECT_NEAR(int(blended), 128, 2);
    EXPECT_EQ(grabbed.At(43, 3) & 0xFFFFFF, 0u);  // translucent black over black
}

TEST_F(DeviceFixture, OnlyTheChangedAreaIsUploaded)
{
    LuD3dTexture t(&d3d);
    t.SetSize(256, 128);
    ASSERT_TRUE(t.Create());
    auto show = [&] {
        d3d.BeginScene();
        d3d.DrawTexture(t.Texture(), 256, 128, 0, 0, 256, 128, 0, 0, 256, 128);
        ASSERT_TRUE(d3d.Present());
    };
    show();
    const uint64_t first = t.Texture()->UploadedPixels();
    EXPECT_EQ(first, 256u * 128u);  // a new texture goes up whole once
    ASSERT_TRUE(t.FillRect(10, 10, 19, 14, 0xFF00FF00));  // 10 x 5
    show();
    EXPECT_EQ(t.Texture()->UploadedPixels() - first, 50u);
    EXPECT_EQ(grabbed.At(12, 12), 0xFF00FF00u);
    // Written through the memory and reported as written: that pixel goes up.
    ASSERT_TRUE(t.Lock());
    LuStorePixel(t.Row(100) + 200 * 4, 4, 0xFF0000FF);
    t.MarkChanged(200, 100, 200, 100);
    t.Unlock();
    uint64_t before = t.Texture()->UploadedPixels();
    show();
    EXPECT_EQ(t.Texture()->UploadedPixels() - before, 1u);
    EXPECT_EQ(grabbed.At(200, 100), 0xFF0000FFu);
    // A lock that only reads uploads nothing.
    ASSERT_TRUE(t.Lock());
    EXPECT_EQ(t.GetPixel(200, 100), 0xFF0000FFu);
    t.Unlock();
    before = t.Texture()->UploadedPixels();
    show();
    EXPECT_EQ(t.Texture()->UploadedPixels(), before);
    // A device texture written directly without saying where goes up whole.
    uint8_t* raw = t.Texture()->Lock();
    LuStorePixel(raw + (5 * 256 + 6) * 4, 4, 0xFF123456);
    t.Texture()->Unlock();
    before = t.Texture()->UploadedPixels();
    show();
    EXPECT_EQ(t.Texture()->UploadedPixels() - before, 256u * 128u);
    EXPECT_EQ(grabbed.At(6, 5), 0xFF123456u);
    // Nothing written: nothing uploaded.
    const uint64_t idle = t.Texture()->UploadedPixels();
    show();
    EXPECT_EQ(t.Texture()->UploadedPixels(), idle);
}

TEST_F(DeviceFixture, TextureImageRules)
{
    LuD3dTexture t(&d3d);
    EXPECT_FALSE(t.Lock());                  // not created
    EXPECT_FALSE(t.SetSize(0, 5));
    ASSERT_TRUE(t.SetSize(40, 30));
    ASSERT_TRUE(t.Create());
    EXPECT_FALSE(t.Create());                // already created
    EXPECT_EQ(t.Format(), kLuFormatA888);
    EXPECT_EQ(t.GetPixel(5, 5), 0xFF000000u);  // new textures are opaque black
    ASSERT_TRUE(t.Lock());
    ASSERT_TRUE(t.Lock());
    EXPECT_EQ(t.LockCount(), 2);
    EXPECT_FALSE(t.SetSize(10, 10));         // refused while locked: the size stays
    EXPECT_EQ(t.Width(), 40);
    EXPECT_TRUE(t.Unlock());
    EXPECT_TRUE(t.Unlock());
    EXPECT_FALSE(t.Unlock());                // not locked
    t.SetSizeLocked(true);
    EXPECT_FALSE(t.SetSize(10, 10));
    t.SetSizeLocked(false);
    ASSERT_TRUE(t.SetSize(10, 12));          // a new texture of the new size
    EXPECT_TRUE(t.IsCreated());
    EXPECT_EQ(t.Texture()->Width(), 10);
    EXPECT_EQ(t.Texture()->Height(), 12);
    t.Release();
    EXPECT_FALSE(t.IsCreated());
    LuD3dTexture noDevice(nullptr);
    EXPECT_FALSE(noDevice.Create());
}

TEST_F(DeviceFixture, ResetKeepsTexturesAndChangesTheScreenSize)
{
    LuD3dTexture t(&d3d);
    t.SetSize(16, 16);
    ASSERT_TRUE(t.Create());
    Fill(t, 3);
    auto show = [&](float y) {
        d3d.BeginScene();
        d3d.Clear(0xFF000000);
        d3d.DrawTexture(t.Texture(), 16, 16, 0, y, 16, 16, 0, 0, 16, 16);
        ASSERT_TRUE(d3d.Present());
    };
    show(0);
    const size_t live = d3d.Device()->LiveVideoTextures();
    d3d.SetBackBufferSize(1280, 1024);
    ASSERT_TRUE(d3d.Reset());
    show(152);
    EXPECT_EQ(grabbed.height, 1024);
    EXPECT_EQ(grabbed.At(5, 152 + 5), d3dtest::PatternPixel(5, 5, 3));
    d3d.SetBackBufferSize(1280, 720);
    ASSERT_TRUE(d3d.Reset());
    show(0);
    EXPECT_EQ(grabbed.height, 720);
    EXPECT_EQ(d3d.Device()->LiveVideoTextures(), live);
    t.Release();
    show(0);  // a released texture's video texture goes with the next frame
    EXPECT_EQ(d3d.Device()->LiveVideoTextures(), live - 1);
}

TEST(D3dPresentParams, FormatsFollowTheSettings)
{
    struct Case { bool windowed; uint8_t depth; bool depth24; bool vsync; int32_t format, depthFormat; };
    const Case cases[] = {
        {true, 32, false, true, kD3dFormatDesktop, kD3dFormatD16},
        {false, 32, false, true, kD3dFormatX8R8G8B8, kD3dFormatD16},
        {false, 16, true, false, kD3dFormatR5G6B5, kD3dFormatD24X8},
    };
    for (const Case& c : cases) {
        TD3d d3d(nullptr);
        EXPECT_FALSE(d3d.HasDevice());
        d3d.SetWindowed(c.windowed);
        d3d.SetColourDepth(c.depth);
        d3d.SetDepth24(c.depth24);
        d3d.SetVsync(c.vsync);
        d3d.SetBackBufferSize(1280, 800);
        const TPresentParams p = d3d.PresentParams();
        EXPECT_EQ(p.backBufferFormat, c.format);
        EXPECT_EQ(p.depthFormat, c.depthFormat);
        EXPECT_EQ(p.waitForRefresh, c.vsync);
        EXPECT_EQ(p.backBufferHeight, 800);
        EXPECT_FALSE(d3d.Reset());  // no device: refused
        EXPECT_EQ(d3d.CreateTexture(4, 4), nullptr);
    }
}

TEST(D3dDisplayModes, SupportedSizesListedOnce)
{
    const std::vector<os::GfxDisplayMode> modes = {
        {1280, 720, 60}, {1280, 720, 75}, {1920, 1080, 60}, {1366, 768, 60}, {1280, 1024, 60}, {320, 240, 60},
    };
    std::vector<TDisplayModeRecord> out;
    TD3d::SupportedModes(modes, out);
    TD3d::SupportedModes(modes, out);  // appending the same list adds nothing
    std::vector<int32_t> indices;
    for (const TDisplayModeRecord& r : out) {
        EXPECT_EQ(r.bytesPerPixel, 4);
        EXPECT_EQ(r.format, 6);
        indices.push_back(r.sizeIndex);
    }
    EXPECT_EQ(indices, (std::vector<int32_t>{6, 11, 10, 0}));
}

TEST(D3dDisplayModes, ModeListsFromTheEnvironmentFormat)
{
    struct Case { const char* text; std::vector<std::pair<int, int>> sizes; };
    const Case cases[] = {
        {"1280x720,1280x1024", {{1280, 720}, {1280, 1024}}},
        {"1280x720,1280x720", {{1280, 720}}},
        {"1280x, x720,12a0x720,-1x5,1280x720x3,,640x480", {{640, 480}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<int, int>> got;
        for (const os::GfxDisplayMode& m : os::ParseGfxDisplayModes(c.text))
            got.emplace_back(m.width, m.height);
        EXPECT_EQ(got, c.sizes) << c.text;
    }
}

TEST(GfxPacing, IntervalBetweenFramesNeverLetsPresentationSpin)
{
    using std::chrono::nanoseconds;
    struct Case { bool wanted, active; int hz; int64_t expectNs; };
    const Case cases[] = {
        {true, true, 60, 14'999'999},   // the display waits; the rest of the period is slack
        {true, false, 60, 16'666'666},  // wanted but not available: a period, as the display would
        {false, false, 60, 8'333'333},  // as fast as possible: at most twice the display's rate
        {false, true, 120, 4'166'666},  // no wait wanted: whether the display could wait is moot
        {true, false, 0, 16'666'666},   // an unknown rate counts as 60 Hz
    };
    for (const Case& c : cases)
        EXPECT_EQ(os::GfxMinFrameInterval(c.wanted, c.active, c.hz).count(), c.expectNs) << c.hz;
}

}  // namespace
