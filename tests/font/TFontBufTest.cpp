// The one-line text buffer: layout by capacity and width, coverage levels, advances and the reveal.
#include "FontTestSupport.h"

#include "engine/image/TFontBuf.h"
#include "engine/image/TFontBufReveal.h"
#include "engine/image/LuTextDraw.h"
#include "os/Font.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// A buffer like the message window's, smaller where a test says so.
std::unique_ptr<TFontBuf> MakeBuf(bool antiAlias, int32_t width, int32_t height, int32_t capacity, int32_t size,
                                  const char* face = "Microsoft YaHei", int32_t aaMode = 0) {
    auto buf = std::make_unique<TFontBuf>();
    buf->SetWidth(width);
    buf->SetHeight(height);
    buf->SetCapacity(capacity);
    buf->SetAntiAlias(antiAlias);
    buf->SetAaMode(aaMode);
    buf->SetBufferFormat(6);
    buf->Description().charset = 136;
    buf->Description().faceName = face;
    buf->SetFontSize(size);
    // Build's result is an expectation, not an assertion, so a failed build still returns the
    // buffer and the caller's own checks fail instead.
    EXPECT_TRUE(buf->Build());
    return buf;
}

// The double-size advance of c in the buffer's font, halved as the layout does.
int32_t FoldedAdvance(TFontBuf& buf, char32_t c) { return (buf.Font().Handle()->Advance(c) + 1) / 2; }

TEST(TFontBuf, AntiAliasedLayoutStopsAtWidthOrCapacity) {
    // A face whose Chinese characters are one em wide: at size 12 they are 24 at double size.
    auto buf = MakeBuf(true, 120, 12, 10, 12, "ＭＳ ゴシック");
    // This checks the premise of the test: at 12 pixels per character, 120 / 12 = 10, so the width
    // and the capacity of 10 both stop the 13 characters at the same count.
    ASSERT_EQ(FoldedAdvance(*buf, U'字'), 12);
    buf->SetText(LuStrW(U16("一二三四五六七八九十百千万")));
    EXPECT_EQ(buf->Count(), 10);
    for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(buf->Advance(i), 12);
    // Narrower buffer: the width decides.
    auto narrow = MakeBuf(true, 50, 12, 10, 12, "ＭＳ ゴシック");
    narrow->SetText(LuStrW(U16("一二三四五六七八九十")));
    // 50 / 12 leaves room for 4 whole characters (48 pixels); a fifth would reach 60.
    EXPECT_EQ(narrow->Count(), 4);
    // Larger capacity than text: the text decides, the rest of the table stays 0.
    auto wide = MakeBuf(true, 832, 32, 88, 32);
    wide->SetText(LuStrW(U16("短い行 short")));
    // 9 = the three Japanese characters, the space and the five letters of "short".
    EXPECT_EQ(wide->Count(), 9);
    int32_t advances[TFontBuf::kAdvanceSlots];
    wide->GetAdvances(advances);
    for (int32_t i = 0; i < 9; ++i) EXPECT_GT(advances[i], 0) << i;
    // Slots past Count are expected to be zero, so GetAdvances must clear the whole table, not
    // only the laid-out part.
    for (int32_t i = 9; i < TFontBuf::kAdvanceSlots; ++i) EXPECT_EQ(advances[i], 0) << i;
}

TEST(TFontBuf, FitCountAgreesWithTheLayout) {
    const char* texts[] = {"今日は雨。Rainy day, 123 and more text to overflow the line!",
                           "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十",
                           "short"};
    for (bool aa : {true, false}) {
        auto buf = MakeBuf(aa, 300, 32, 88, 32);
        for (const char* t : texts) {
            const LuStrW text(U16(t));
            buf->SetText(text);
            // FitCount must agree with Count in both render modes, for text that overflows the
            // 300-pixel line and for text that fits.
            EXPECT_EQ(buf->FitCount(text, 300), buf->Count()) << t << (aa ? " anti-aliased" : " plain");
            int32_t sum = 0;
            for (int32_t i = 0; i < buf->Count(); ++i) sum += buf->Advance(i);
            // The laid-out advances never sum past the width.
            EXPECT_LE(sum, 300) << t;
        }
    }
}

TEST(TFontBuf, AntiAliasedCoverageTakesOnlyTheFoldLevels) {
    struct Case {
        int32_t aaMode;
        std::set<int> allowed;
    } cases[] = {{0, {0, 63, 127, 191, 255}}, {1, {0, 95, 191, 255}}, {2, {0, 127, 255}}};
    for (const Case& c : cases) {
        auto buf = MakeBuf(true, 400, 32, 40, 32, "Microsoft YaHei", c.aaMode);
        buf->SetText(LuStrW(U16("永遠の夏 Summer, ever.")));
        LuAlpha* mask = buf->SmallMask();
        std::set<int> seen;
        for (int32_t y = 0; y < mask->Height(); ++y) {
            for (int32_t x = 0; x < mask->Width(); ++x) seen.insert(mask->Row(y)[x]);
        }
        for (int v : seen) EXPECT_TRUE(c.allowed.count(v)) << "aaMode " << c.aaMode << " level " << v;
        // Full coverage must appear, and the size check needs at least one level between 0 and
        // 255.
        EXPECT_TRUE(seen.count(255)) << c.aaMode;
        EXPECT_GE(seen.size(), 3u) << c.aaMode;  // edges are folded, not only on and off
    }
}

TEST(TFontBuf, FoldRules) {
    struct Case {
        int32_t sum, mode, expected;
    } cases[] = {{0, 0, 0},     {1020, 0, 255}, {510, 0, 127}, {255, 1, 95},  {765, 1, 255},
                 {1020, 1, 255}, {255, 2, 127},  {510, 2, 255}, {1020, 2, 255}, {1020, 7, 255}};
    for (const Case& c : cases) EXPECT_EQ(LuFoldValue(c.sum, c.mode), c.expected) << c.sum << " mode " << c.mode;
}

TEST(TFontBuf, PlainModeWritesColourOnBackground) {
    auto buf = MakeBuf(false, 200, 24, 20, 24, "Courier New");
    buf->SetColour(0x00FF00);
    buf->SetBackground(0x000080);
    buf->Build();  // colours are taken at Build and Render
    buf->SetText(LuStrW(u"Hello, world! And a lot more."));
    ASSERT_GT(buf->Count(), 0);
    int32_t laidOut = 0;
    for (int32_t i = 0; i < buf->Count(); ++i) laidOut += buf->Advance(i);
    EXPECT_LE(laidOut, 200);
    LuDibImage* image = buf->PlainBuffer();
    std::set<uint32_t> colours;
    for (int32_t y = 0; y < 24; ++y) {
        for (int32_t x = 0; x < 200; ++x) colours.insert(image->GetPixel(x, y) & 0xFFFFFF);
    }
    // Plain mode must not blend: only the background and the text colour may appear, with no edge
    // shades.
    EXPECT_EQ(colours, (std::set<uint32_t>{0x000080, 0x00FF00}));
    // laidOut is the sum of the advances, so the columns from there to the right edge must stay
    // background.
    EXPECT_EQ(InkInBox(*image, laidOut, 0, 200, 24, 0x000080), 0);  // nothing past the last character
}

TEST(TFontBuf, SizeChangesRenderAgainAndDestroyForgets) {
    auto buf = MakeBuf(true, 400, 32, 30, 16);
    buf->SetText(LuStrW(U16("文字ABC")));
    const int32_t small = buf->Advance(0);
    buf->SetFontSize(32);
    // A new size lays out the same text again, so the first advance grows and the count stays 5.
    EXPECT_GT(buf->Advance(0), small);
    EXPECT_EQ(buf->Count(), 5);
    buf->Destroy();
    EXPECT_FALSE(buf->IsBuilt());
    // Destroy drops both the built state and the laid-out text.
    EXPECT_EQ(buf->Count(), 0);
    buf->Render();  // nothing to do, nothing to crash
    EXPECT_TRUE(buf->Build());
    buf->SetText(LuStrW(u""));
    // Empty text after a rebuild gives no characters.
    EXPECT_EQ(buf->Count(), 0);
}

TEST(TFontBuf, UnusableSizesFailToBuild) {
    TFontBuf buf;
    buf.SetWidth(0);
    // A zero width, and later a negative height, is rejected, and the buffer stays unbuilt.
    EXPECT_FALSE(buf.Build());
    EXPECT_FALSE(buf.IsBuilt());
    buf.SetWidth(100);
    buf.SetHeight(-3);
    EXPECT_FALSE(buf.Build());
}

TEST(TFontBufReveal, ShowsCharactersAtTheSpeed) {
    // Characters 2..6 of a line with widths 10, 11, 12, ...; speed 300 = one character per 3 frames.
    TFontBufReveal reveal;
    reveal.Start({10, 11, 12, 13, 14, 15, 16, 17}, 2, 6, 300);
    struct Step {
        int32_t frames, shown, left, right;
    } steps[] = {{1, 2, 21, 21}, {2, 3, 21, 33}, {3, 4, 21, 46}, {5, 5, 21, 60}, {30, 6, 21, 75}};
    for (const Step& s : steps) {
        const auto strip = reveal.Step(s.frames);
        EXPECT_EQ(reveal.Shown(), s.shown);
        EXPECT_EQ(strip.left, s.left);
        EXPECT_EQ(strip.right, s.right);
    }
    EXPECT_TRUE(reveal.Done());
    // A cut shows everything at once, speed 0 at the first step.
    reveal.Start({5, 5, 5}, 0, 3, 1000);
    // At speed 1000 a single frame shows nothing yet. Finish then jumps to all three widths, 5 + 5
    // + 5 = 15.
    EXPECT_EQ(reveal.Step(1).right, 0);
    EXPECT_EQ(reveal.Finish().right, 15);
    reveal.Start({5, 5, 5}, 1, 3, 0);
    // Speed 0 shows everything on the first step, even a step of 0 frames.
    EXPECT_EQ(reveal.Step(0).right, 15);
    EXPECT_TRUE(reveal.Done());
}

TEST(TFontBufReveal, RevealedStripsUncoverTheLineLeftToRight) {
    auto buf = MakeBuf(true, 832, 32, 88, 32);
    buf->SetText(LuStrW(U16("雨が止んだ。Then silence.")));
    std::vector<int32_t> widths(static_cast<std::size_t>(buf->Count()));
    for (int32_t i = 0; i < buf->Count(); ++i) widths[i] = buf->Advance(i);
    TFontBufReveal reveal;
    reveal.Start(widths, 0, buf->Count(), 100);
    int32_t lastInk = 0;
    int32_t lastRight = 0;
    while (!reveal.Done()) {
        const auto strip = reveal.Step(1);
        // The strip's right edge must equal the layout offset after the last shown character, so
        // the reveal and the buffer agree on positions.
        EXPECT_EQ(strip.right, buf->OffsetOf(reveal.Shown()));
        EXPECT_GE(strip.right, lastRight);
        const int32_t ink = InkInColumns(*buf->SmallMask(), 0, strip.right);
        // Each newly shown character that is not a space adds ink.
        const char16_t shownLast = buf->Text().View()[reveal.Shown() - 1];
        if (shownLast != u' ') {
            EXPECT_GT(ink, lastInk) << "character " << reveal.Shown();
        }
        lastInk = ink;
        lastRight = strip.right;
    }
    // After the last step, the revealed columns hold all of the mask's ink.
    EXPECT_EQ(lastInk, InkInColumns(*buf->SmallMask(), 0, 832));
}

}  // namespace
