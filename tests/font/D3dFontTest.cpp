// Text written straight into a 32-bit texture: the grey-level mix, the pen, clipping at the edges.
#include "FontTestSupport.h"

#include "engine/image/LuD3dFont.h"

#include <gtest/gtest.h>

namespace {

TEST(LuD3dFont, GreyLevelsMixTheColourIn) {
    struct Case {
        uint8_t old, colour;
        int32_t level;
        uint8_t alpha, expected;
    } cases[] = {
        {0, 255, 32, 255, 127},    // v = 127, t = 127: the colour mixed in at 127/255
        {0, 255, 64, 255, 255},    // the full level is the colour
        {200, 0, 64, 255, 0},
        {90, 255, 0, 255, 90},     // level 0 leaves the texel
        {0, 255, 64, 128, 128},    // alpha scales t
        {255, 255, 16, 255, 255},  // 192 + 63: truncation loses nothing here
        {100, 200, 8, 255, 111},   // t = 31: 87 + 24
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LuD3dFont::MixChannel(c.old, c.colour, c.level, c.alpha), c.expected)
            << int(c.old) << " " << int(c.colour) << " level " << c.level << " alpha " << int(c.alpha);
    }
}

// One 104 x 26 texture in format 7 is shared by all tests. It is created on first use and cleared
// on every call, so no test sees another test's pixels.
LuImage& Texture() {
    static LuImage texture;
    if (!texture.IsCreated()) {
        texture.SetFormat(7);
        texture.SetSize(104, 26);
        texture.Create();
    }
    texture.Clear();
    return texture;
}

TEST(LuD3dFont, DrawsTheFrameRateIntoTheTexture) {
    auto font = MakeFont("Courier New", 24, 0, 0);
    LuD3dFont d3d(font.get());
    LuImage& texture = Texture();
    ASSERT_TRUE(d3d.Begin(&texture));
    EXPECT_EQ(d3d.Colour(), 0u);  // Begin starts in black
    d3d.SetColour(0xFFFFFF);
    ASSERT_TRUE(d3d.DrawString(2, 1, "60.0 FPS"));
    LuTextExtent size;
    ASSERT_TRUE(d3d.MeasureString("60.0 FPS", &size));
    EXPECT_EQ(d3d.PenX(), 2 + size.width);
    EXPECT_EQ(size.height, 24);
    int32_t opaque = 0;
    for (int32_t y = 0; y < 26; ++y) {
        for (int32_t x = 0; x < 104; ++x) {
            const uint32_t p = texture.GetPixel(x, y);
            // The top byte is alpha. Clear leaves it at 0, so any non-zero alpha marks a texel the
            // text wrote.
            if (p >> 24) {
                ++opaque;
                EXPECT_EQ(p >> 24, 255u);  // drawn texels become opaque
            }
        }
    }
    // More than 50 opaque texels means real glyph ink, not a stray pixel.
    EXPECT_GT(opaque, 50);
    d3d.End();
    EXPECT_FALSE(d3d.DrawString(0, 0, "x"));  // outside Begin
}

TEST(LuD3dFont, ScaleWidensTheAdvancesAndEdgesClip) {
    auto font = MakeFont("Courier New", 16, 0, 0);
    LuD3dFont d3d(font.get());
    LuTextExtent plain, wide;
    ASSERT_TRUE(d3d.MeasureString("12345", &plain));
    d3d.SetScale(1.5f, 1.0f);
    ASSERT_TRUE(d3d.MeasureString("12345", &wide));
    // Each per-character advance is scaled and then truncated, and the result is multiplied by
    // five. For example, a plain width of 50 gives 10 per character, 15 after scaling and 75 in
    // all.
    EXPECT_EQ(wide.width, 5 * static_cast<int32_t>(1.5f * static_cast<float>(plain.width / 5)));
    LuImage& texture = Texture();
    for (bool antiAlias : {true, false}) {
        ASSERT_TRUE(d3d.Begin(&texture));
        d3d.SetAntiAlias(antiAlias);
        d3d.SetClearBackground(true);
        d3d.SetColour(0x00FF00);
        // Positions partly or wholly outside the 104 x 26 texture must still report success, so
        // clipping never fails a draw.
        for (auto [x, y] : {std::pair{-20, -20}, {95, 20}, {100, 25}, {-3, 10}}) {
            EXPECT_TRUE(d3d.DrawString(x, y, "W8g|"));
        }
        d3d.End();
    }
}

TEST(LuD3dFont, NeedsAFontAndA32BitTexture) {
    LuFont unopened;
    LuD3dFont d3d(&unopened);
    LuImage& texture = Texture();
    // Begin refuses a font that was never given a description, even when the texture is good.
    EXPECT_FALSE(d3d.Begin(&texture));
    auto font = MakeFont("Courier New", 16, 0, 0);
    d3d.SetSource(font.get());
    LuImage rgb;
    rgb.SetFormat(5);
    rgb.SetSize(10, 10);
    rgb.Create();
    // Begin accepts the format 5 image but DrawString then fails, so the texture kind is enforced
    // when drawing.
    ASSERT_TRUE(d3d.Begin(&rgb));
    EXPECT_FALSE(d3d.DrawString(0, 0, "x"));
}

}  // namespace
