// Cell metrics, measuring and fitting of Latin and Chinese text, and drawing into every target kind.
#include "FontTestSupport.h"

#include "engine/image/LuPixelFormat.h"
#include "os/Font.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// A positive height is the full cell, and ascent plus descent must equal it. A negative height
// sets the em instead, and the cell is at least that tall: -24 gives emPixels 24 and a height of
// 24 or more.
TEST(FontMetrics, PositiveHeightIsTheCellAndNegativeTheCharacterHeight) {
    for (const char* face : {"Courier New", "Microsoft YaHei", "ＭＳ ゴシック", "DejaVu Sans"}) {
        for (int32_t h : {12, 16, 24, 33, 64}) {
            auto cell = MakeFont(face, h);
            const os::FontMetrics& m = cell->Handle()->Metrics();
            EXPECT_EQ(m.height, h) << face;
            EXPECT_EQ(m.ascent + m.descent, h) << face;
            EXPECT_GT(m.ascent, m.descent) << face;
            auto em = MakeFont(face, -h);
            EXPECT_DOUBLE_EQ(em->Handle()->Metrics().emPixels, h) << face;
            EXPECT_GE(em->Handle()->Metrics().height, h) << face;
        }
    }
}

TEST(FontMetrics, StandInsKeepTheNamedFacesEm) {
    // The message window's face at cell height 64 keeps an em of 64 / 1.32, whatever stands in.
    auto yahei = MakeFont("Microsoft YaHei", 64);
    // 64 / 1.32 is about 48.48, which is within 0.1 of 48.5.
    EXPECT_NEAR(yahei->Handle()->Metrics().emPixels, 48.5, 0.1);
    // The classic CJK faces have a cell of one em, so a Chinese character is as wide as the cell.
    auto gothic = MakeFont("ＭＳ ゴシック", 24);
    EXPECT_EQ(gothic->Handle()->Advance(U'中'), 24);
}

struct TextCase {
    const char* face;
    const char* utf8;
};

const TextCase kTexts[] = {
    {"Courier New", "The quick brown fox, 0123!"},
    {"DejaVu Sans", "Wide and narrow: WMil1."},
    {"Microsoft YaHei", "雨の夜、彼女は歌った。"},
    {"Microsoft YaHei", "混合 mixed 文字 text, 123。"},
    {"黑体", "月光照在海面上"},
};

TEST(FontMeasure, WidthsAddUpCharacterByCharacter) {
    for (const TextCase& c : kTexts) {
        auto font = MakeFont(c.face, 32);
        // An empty LuDrawTarget gives a session that only measures; measuring still needs Begin.
        ASSERT_TRUE(font->Begin(LuDrawTarget{}, 0));
        const std::u16string text = U16(c.utf8);
        LuTextExtent whole;
        ASSERT_TRUE(font->MeasureW(LuStrW(text), &whole));
        int32_t sum = 0;
        // This walks UTF-16 units. Every text here lies in the Basic Multilingual Plane, so each
        // unit is one character.
        for (char16_t ch : text) {
            LuTextExtent one;
            ASSERT_TRUE(font->MeasureW(LuStrW(std::u16string(1, ch)), &one));
            EXPECT_GT(one.width, 0) << c.utf8;
            sum += one.width;
        }
        // The whole width must equal the sum, so any kerning or overlap between neighbours would
        // fail this check.
        EXPECT_EQ(whole.width, sum) << c.utf8;
        EXPECT_EQ(whole.height, 32);
    }
}

TEST(FontMeasure, FitStopsAtTheLastCharacterThatFits) {
    for (const TextCase& c : kTexts) {
        auto font = MakeFont(c.face, 24);
        ASSERT_TRUE(font->Begin(LuDrawTarget{}, 0));
        const LuStrW text(U16(c.utf8));
        int32_t fit = -1;
        std::vector<int32_t> extents;
        LuTextExtent whole;
        // A limit of 1 << 20 pixels fits everything and yields the full list of running widths:
        // extents[k] is the width of the first k + 1 characters.
        ASSERT_TRUE(font->FitW(text, 1 << 20, &fit, &extents, &whole));
        ASSERT_EQ(fit, text.Length());
        ASSERT_EQ(extents.back(), whole.width);
        for (int32_t k = 0; k < fit; ++k) {
            int32_t atEdge = -1, belowEdge = -1;
            std::vector<int32_t> part;
            // A limit exactly at a running width still fits that character, and one pixel less
            // drops it. With extents {10, 20}, a limit of 20 fits 2 characters and a limit of 19
            // fits 1.
            ASSERT_TRUE(font->FitW(text, extents[k], &atEdge, &part, nullptr));
            EXPECT_EQ(atEdge, k + 1) << c.utf8 << " at " << k;
            EXPECT_EQ(part, std::vector<int32_t>(extents.begin(), extents.begin() + k + 1));
            ASSERT_TRUE(font->FitW(text, extents[k] - 1, &belowEdge, nullptr, nullptr));
            EXPECT_EQ(belowEdge, k) << c.utf8 << " at " << k;
        }
    }
}

TEST(FontMeasure, NarrowTextIsReadInTheCharsetsCodePage) {
    struct Case {
        uint8_t charset;
        int32_t codePage;
        const char* utf8;
    } cases[] = {{128, 932, "ゲーム開始"}, {134, 936, "开始游戏"}, {136, 950, "開始遊戲"}, {0, 1252, "Café"}};
    for (const Case& c : cases) {
        // Each charset is paired with the code page its narrow text is encoded in: 128 with 932,
        // 134 with 936, 136 with 950, and 0 with 1252.
        auto font = MakeFont("Microsoft YaHei", 24, 3, c.charset);
        ASSERT_TRUE(font->Begin(LuDrawTarget{}, 0));
        LuTextExtent narrow, wide;
        ASSERT_TRUE(font->MeasureA(LuStrA(Narrow(c.utf8, c.codePage)), &narrow));
        ASSERT_TRUE(font->MeasureW(LuStrW(U16(c.utf8)), &wide));
        // Equal widths show that the narrow bytes decoded to the same characters as the wide text.
        EXPECT_EQ(narrow.width, wide.width) << c.utf8;
    }
}

TEST(FontMeasure, OutsideBeginNothingIsMeasuredOrDrawn) {
    auto font = MakeFont("Courier New", 16);
    LuTextExtent size;
    EXPECT_FALSE(font->MeasureW(LuStrW(u"x"), &size));
    EXPECT_FALSE(font->DrawW(0, 0, LuStrW(u"x")));
    ASSERT_TRUE(font->Begin(LuDrawTarget{}, 0));
    EXPECT_FALSE(font->DrawW(0, 0, LuStrW(u"x")));  // a measuring-only target has no pixels
    font->End();
    // After End, measuring is refused again, so every use has to sit inside its own Begin and End
    // pair.
    EXPECT_FALSE(font->MeasureW(LuStrW(u"x"), &size));
}

// Hard-edged text writes exactly the colour; every other pixel keeps the background.
TEST(FontDraw, HardEdgedTextWritesTheColourIntoEveryFormat) {
    const uint32_t red = 0xFF2010;
    // Formats 1 to 7 each get a fresh image and a fresh font.
    for (int32_t format = 1; format <= 7; ++format) {
        LuDibImage image;
        ASSERT_TRUE(image.SetFormat(format));
        ASSERT_TRUE(image.SetSize(64, 24));
        ASSERT_TRUE(image.Create());
        image.Clear();
        auto font = MakeFont("Courier New", 20, 3, 0);
        LuDrawTarget target;
        ASSERT_TRUE(image.GetDC(&target));
        ASSERT_TRUE(font->Begin(target, red));
        ASSERT_TRUE(font->DrawW(2, 2, LuStrW(u"H#")));
        font->End();
        image.ReleaseDC(target);
        // Only bits inside the format's colour mask are compared, so other bits in the pixel
        // cannot fail the check.
        const uint32_t mask = LuFormatColourMask(format);
        // The expected ink is red converted into this format, so formats with fewer colour bits
        // are compared against their own rounding of red.
        const uint32_t ink = LuColourToPixel(red, format) & mask;
        int32_t inked = 0;
        for (int32_t y = 0; y < 24; ++y) {
            for (int32_t x = 0; x < 64; ++x) {
                const uint32_t p = image.GetPixel(x, y) & mask;
                // Each pixel must be either background or the exact ink; any in-between value
                // fails the test.
                ASSERT_TRUE(p == 0 || p == ink) << "format " << format << " at " << x << "," << y;
                inked += p == ink;
            }
        }
        EXPECT_GT(inked, 20) << "format " << format;
    }
}

TEST(FontDraw, AntiAliasedTextBlendsAndMasksTakeTheGreyLevel) {
    LuDibAlpha mask;
    ASSERT_TRUE(mask.SetSize(80, 30));
    ASSERT_TRUE(mask.Create());
    // Quality 4 is used here, against quality 3 in the hard-edged test.
    auto font = MakeFont("DejaVu Sans", 24, 4, 0);
    LuDrawTarget target;
    ASSERT_TRUE(mask.GetDC(&target));
    ASSERT_TRUE(font->Begin(target, 0xFFFFFF));
    ASSERT_TRUE(font->DrawW(0, 0, LuStrW(u"Aso")));
    font->End();
    mask.ReleaseDC(target);
    std::set<int> levels;
    for (int32_t y = 0; y < 30; ++y) {
        for (int32_t x = 0; x < 80; ++x) levels.insert(mask.Row(y)[x]);
    }
    EXPECT_TRUE(levels.count(255));
    EXPECT_GT(levels.size(), 10u);  // grey edges, not only 0 and 255
}

TEST(FontDraw, TextIsClippedAtEveryEdge) {
    LuDibImage image;
    ASSERT_TRUE(image.SetFormat(6));
    ASSERT_TRUE(image.SetSize(20, 10));
    ASSERT_TRUE(image.Create());
    auto font = MakeFont("Microsoft YaHei", 40, 4);
    LuDrawTarget target;
    ASSERT_TRUE(image.GetDC(&target));
    ASSERT_TRUE(font->Begin(target, 0xFFFFFF));
    // The last position lies far outside the image in both directions; like the others, this call
    // must still succeed.
    for (auto [x, y] : {std::pair{-30, -30}, {-5, -20}, {10, 5}, {19, 9}, {-100000, 100000}}) {
        EXPECT_TRUE(font->DrawW(x, y, LuStrW(u"中W")));
    }
    font->End();
    image.ReleaseDC(target);
}

TEST(FontDraw, UnderlineAndStrikeOutAreDrawnUnderSpaces) {
    for (int32_t style : {0, 4, 8}) {
        LuDibAlpha mask;
        ASSERT_TRUE(mask.SetSize(60, 24));
        ASSERT_TRUE(mask.Create());
        auto font = std::make_unique<LuFont>();
        LuFontDescription desc;
        desc.faceName = "Courier New";
        desc.height = 20;
        desc.style = style;
        desc.quality = 3;
        font->SetDescription(desc);
        LuDrawTarget target;
        ASSERT_TRUE(mask.GetDC(&target));
        ASSERT_TRUE(font->Begin(target, 0xFFFFFF));
        // Three spaces have no glyph ink, so any ink in the mask comes from the style's lines.
        font->DrawW(0, 0, LuStrW(u"   "));
        font->End();
        mask.ReleaseDC(target);
        const int32_t ink = InkInColumns(mask, 0, 60);
        if (style == 0) {
            EXPECT_EQ(ink, 0);
        } else {
            EXPECT_GT(ink, 0) << style;
        }
    }
}

}  // namespace

namespace {

// Draws the text in the given style into a fresh 200 x 40 mask. It returns the ink across the full
// width and reports the measured text width through width.
int32_t InkOf(int32_t style, const char16_t* text, int32_t* width) {
    LuDibAlpha mask;
    EXPECT_TRUE(mask.SetSize(200, 40));
    EXPECT_TRUE(mask.Create());
    LuFont font;
    LuFontDescription desc;
    desc.charset = 136;
    desc.faceName = "Microsoft YaHei";
    desc.height = 32;
    desc.style = style;
    desc.quality = 3;
    font.SetDescription(desc);
    LuDrawTarget target;
    EXPECT_TRUE(mask.GetDC(&target));
    EXPECT_TRUE(font.Begin(target, 0xFFFFFF));
    font.DrawW(0, 0, LuStrW(text));
    LuTextExtent size;
    font.MeasureW(LuStrW(text), &size);
    *width = size.width;
    font.End();
    mask.ReleaseDC(target);
    return InkInColumns(mask, 0, 200);
}

// The stand-in face has no bold or italic member, so both are made from the regular outlines.
TEST(FontDraw, BoldAndItalicAreSynthesisedWhenTheFaceLacksThem) {
    int32_t regularWidth = 0, boldWidth = 0, italicWidth = 0;
    const int32_t regular = InkOf(0, u"\u4e2d\u6587 Bold", &regularWidth);
    const int32_t bold = InkOf(1, u"\u4e2d\u6587 Bold", &boldWidth);
    const int32_t italic = InkOf(2, u"\u4e2d\u6587 Bold", &italicWidth);
    // Bold must add more than a tenth of the regular ink: with regular at 1000, bold must exceed
    // 1100.
    EXPECT_GT(bold, regular + regular / 10);
    EXPECT_GE(boldWidth, regularWidth);
    // Italic only has to differ from regular, since slanting moves ink without a fixed gain.
    EXPECT_NE(italic, regular);
}

}  // namespace
