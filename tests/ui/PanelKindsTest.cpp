/*
 * Checks four panel kinds on their own: the number panel's digit layout, the button's pattern runs
 * and state looks, the animation table stepping used by the program panel and LuAnimeStat, and the
 * text panel's coverage folding and drawing. Most tests build a panel and activate its tree. They
 * then either tick it and record BlockIndex after each tick, or paint it onto a screen from the
 * support helpers and read pixels back. Expected results are given as case tables, so each row can
 * be traced by hand. The text tests put a fake glyph painter into the global painter factory and
 * remove it afterwards.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/ui/LuDisplayButton.h"
#include "engine/ui/LuDisplayProgram.h"
#include "engine/ui/LuStdNum.h"
#include "engine/ui/LuStdText.h"

namespace {

// Digit d of the picture is the colour 0x0A0A0A * (d + 1); the panel shows digit cells 8 x 10.
std::string DrawnDigits(int32_t column, int32_t number, int32_t panelWidth) {
    std::vector<uint32_t> colours;
    // Each digit colour is a whole number of grey steps, so dividing a sampled pixel by 0x0A0A0A
    // and subtracting one gives the digit back: digit 3 is 0x282828, 0x282828 / 0x0A0A0A = 4,
    // minus 1 is 3. A pixel of 0 is read as an empty cell.
    for (uint32_t d = 0; d < 10; ++d) colours.push_back(0x0A0A0Au * (d + 1));
    auto digits = MakeCells(8, 10, colours);
    LuStdNum num;
    num.SetImage(digits.get());
    num.SetSize(panelWidth, 10);
    num.SetColumn(column);
    num.SetNumber(number);
    num.ActivateTree();
    auto screen = MakeScreen(panelWidth, 10);
    num.PaintAll(*screen);
    std::string shown;
    // Samples one pixel per 8-wide cell on row 5, the middle of the 10-high cells, so a 40-wide
    // panel gives five characters, leftmost first.
    for (int32_t x = 0; x < panelWidth; x += 8) {
        uint32_t c = PixelRgb(*screen, x, 5);
        shown += c == 0 ? '.' : static_cast<char>('0' + (c / 0x0A0A0Au) - 1);
    }
    return shown;
}

TEST(StdNumTest, RightAlignedWithoutLeadingZerosAndCutToTheColumn) {
    struct Case {
        int32_t column, number;
        const char* shown;
    };
    // The column is how many digits may show, counted from the right: 12345 in column 3 keeps 345,
    // and column 0 shows nothing. Column 10 still shows only the five cells that fit in 40 pixels,
    // so 1000 leaves one cell empty.
    const Case cases[] = {
        {3, 0, "....0"}, {3, 12345, "..345"}, {5, 907, "..907"}, {1, 42, "....2"}, {0, 42, "....."},
        {10, 1000, ".1000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DrawnDigits(c.column, c.number, 40), c.shown) << c.column << " " << c.number;
    }
}

// An opaque digit picture (no alpha) drawn incrementally: when the number gets shorter the cells it
// no longer uses show the parent again, as a full redraw would.
TEST(StdNumTest, ShorterNumberUncoversTheParentInIncrementalFrames) {
    std::vector<uint32_t> colours;
    for (uint32_t d = 0; d < 10; ++d) colours.push_back(0x0A0A0Au * (d + 1));
    auto digits = MakeCells(8, 10, colours);
    auto back = MakeCells(40, 10, {0x303030});
    LuStdPanel parent;
    parent.SetImage(back.get());
    parent.SetSize(40, 10);
    LuStdNum num;
    num.SetImage(digits.get());
    num.SetSize(40, 10);
    // With column 5 on a 40-wide panel, 100 fills the last three cells, its 1 at x 16 to 23, which
    // is why pixel 20 is checked once the number shrinks to 5.
    num.SetColumn(5);
    num.SetNumber(100);
    parent.AddChildPanel(&num);
    parent.ActivateTree();
    auto screen = MakeScreen(40, 10);
    parent.PaintAll(*screen);
    num.SetNumber(5);
    // Only the dirty areas are redrawn onto the screen painted above; the fresh full paint below
    // is the reference it must match.
    parent.DrawDirty(*screen, 0, 0);
    auto full = MakeScreen(40, 10);
    parent.PaintAll(*full);
    EXPECT_EQ(CountDifferences(*screen, *full), 0);
    EXPECT_EQ(PixelRgb(*screen, 20, 5), 0x303030u);  // where the "1" of 100 was
}

TEST(StdNumTest, ColumnOutsideZeroToTenIsIgnored) {
    // A fresh panel reads column 1; 11 and -1 leave it there, while 10, the top of the range, is
    // taken.
    LuStdNum num;
    num.SetColumn(11);
    EXPECT_EQ(num.Column(), 1);
    num.SetColumn(-1);
    EXPECT_EQ(num.Column(), 1);
    num.SetColumn(10);
    EXPECT_EQ(num.Column(), 10);
}

// Element i of the result is the shown cell after i + 1 ticks.
std::vector<int32_t> TickCells(LuStdButton& button, int ticks) {
    std::vector<int32_t> cells;
    for (int i = 0; i < ticks; ++i) {
        button.Tick();
        cells.push_back(button.BlockIndex());
    }
    return cells;
}

TEST(ButtonTest, PatternRunsAnimateByWaitAndType) {
    struct Case {
        const char* name;
        int32_t normal, wait;
        const char* type;
        std::vector<int32_t> cells;
    };
    // With wraparound and wait 3, the first move comes on tick 3 and each later one three ticks
    // after the last, so the cells run 0, 1, 0. A round trip over three cells bounces 1, 2, 1, 0,
    // and a run of one cell never moves.
    const Case cases[] = {
        {"wrap every third tick", 2, 3, "batWraparound", {0, 0, 1, 1, 1, 0, 0, 0, 1}},
        {"round trip", 3, 1, "batRoundtrip", {1, 2, 1, 0, 1, 2, 1, 0}},
        {"single cell", 1, 1, "batRoundtrip", {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LuStdButton button;
        button.SetPatNormal(c.normal);
        button.SetAnimeWait(c.wait);
        button.SetAnimeTypeName(c.type);
        EXPECT_EQ(button.NumBlock(), c.normal);
        button.ActivateTree();
        EXPECT_EQ(TickCells(button, static_cast<int>(c.cells.size())), c.cells);
    }
}

TEST(ButtonTest, LookFollowsState) {
    LuDisplayPanel root;
    root.SetSize(100, 100);
    LuStdButton button;
    button.SetAutoSize(false);
    button.SetSize(20, 20);
    button.SetPatNormal(1);
    button.SetPatFocus(2);
    button.SetPatDown(1);
    // Runs are laid out normal, focus, down: cell 0, cells 1 to 2, then cell 3, so 1 + 2 + 1 = 4
    // blocks.
    EXPECT_EQ(button.NumBlock(), 4);
    root.AddChildPanel(&button);
    root.ActivateTree();

    root.MouseMove(0, 5, 5);
    EXPECT_TRUE(button.Hovered());
    EXPECT_EQ(button.BlockIndex(), 1);  // focus run [1, 3)
    // While hovered, ticks cycle only within the focus run.
    EXPECT_EQ(TickCells(button, 3), (std::vector<int32_t>{2, 1, 2}));
    root.MouseDown(0, 0, 5, 5);
    EXPECT_EQ(button.BlockIndex(), 3);  // down run
    // The release happens over the button, so it goes back to the focus look, not the normal one.
    root.MouseUp(0, 0, 5, 5);
    EXPECT_EQ(button.BlockIndex(), 1);
    // The pointer leaves the 20 x 20 area, so the hover ends and the normal cell shows.
    root.MouseMove(0, 50, 50);
    EXPECT_FALSE(button.Hovered());
    EXPECT_EQ(button.BlockIndex(), 0);
}

TEST(ButtonTest, FallbackLooksAndDisabledClicks) {
    LuDisplayPanel root;
    root.SetSize(100, 100);
    LuStdButton button;
    button.SetAutoSize(false);
    button.SetSize(20, 20);
    button.SetPatNormal(1);
    button.SetPatDown(1);
    root.AddChildPanel(&button);
    root.ActivateTree();
    EventLog log;
    log.Watch(button, "b");

    button.SetSelected(true);  // no selected run: the down run stands in
    EXPECT_EQ(button.BlockIndex(), 1);
    button.SetSelected(false);
    button.SetEnabled(false);  // no disabled run: the normal look, and no click
    EXPECT_EQ(button.BlockIndex(), 0);
    root.MouseDown(0, 0, 5, 5);
    root.MouseUp(0, 0, 5, 5);
    std::vector<std::string> lines = log.Take();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "b:click"), 0);
    // The disabled button still reports the release as an up event; only the click is withheld.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "b:up"), 1);
    button.SetEnabled(true);
    root.MouseDown(0, 0, 5, 5);
    root.MouseUp(0, 0, 5, 5);
    lines = log.Take();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "b:click"), 1);
}

TEST(ButtonTest, HiddenButtonDoesNotTick) {
    LuStdButton button;
    button.SetPatNormal(2);
    button.ActivateTree();
    button.Hide();
    int ticks = 0;
    struct Counter {
        int* n;
        void On(LuEvent*, bool*) { ++*n; }
    } counter{&ticks};
    // The listener is attached after hiding, so a count of 0 shows that Tick sent no tick event
    // while hidden, and the cell stayed 0.
    button.Listen(LuEventType::kTick, &counter, &Counter::On);
    TickCells(button, 3);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(button.BlockIndex(), 0);
}

// A table in the animation file layout: entries of (kind, cell, duration) per sequence.
struct Table {
    std::vector<uint8_t> bytes;
    LuAnimeFrames frames;
    // Lays out all 16 sequences in order. Each entry takes four bytes: kind, cell, then the
    // duration as a little-endian 16-bit value, so 300 is stored as 0x2C, 0x01.
    Table(int32_t blocks, const std::vector<std::vector<std::array<int, 3>>>& sequences) {
        int32_t end = 0;
        for (size_t s = 0; s < 16; ++s) {
            if (s < sequences.size()) {
                for (const auto& e : sequences[s]) {
                    bytes.push_back(static_cast<uint8_t>(e[0]));
                    bytes.push_back(static_cast<uint8_t>(e[1]));
                    bytes.push_back(static_cast<uint8_t>(e[2] & 0xFF));
                    bytes.push_back(static_cast<uint8_t>(e[2] >> 8));
                    ++end;
                }
            }
            // ends[s] is the running entry count after sequence s, an exclusive end. Two sequences
            // of 2 and 1 entries give ends 2, 3, 3 and so on up to 3, because unused sequences are
            // empty.
            frames.ends[s] = end;
        }
        // entries points into this object's bytes, so the frames are usable only while those bytes
        // live unchanged.
        frames.entries = bytes.data();
        frames.entryCount = end;
        frames.blockCount = blocks;
    }
};

TEST(AnimeTest, KindsDriveTheShownCell) {
    struct Case {
        const char* name;
        std::vector<std::vector<std::array<int, 3>>> sequences;
        int32_t start;
        std::vector<int32_t> cells;  // after each tick
    };
    std::vector<std::vector<std::array<int, 3>>> lastSequenceNext(16);
    // Only sequence 15, the last, holds an entry, of the next kind; starting there, cell 2 is
    // expected to stay because no sequence follows.
    lastSequenceNext[15] = {{4, 2, 1}};
    // In restart loops, cell 1 holds for two ticks and cell 0 for one before the loop repeats.
    // Next sequence jumps to the single entry of sequence 1, cell 3.
    const Case cases[] = {
        {"advance then hold", {{{1, 0, 2}, {1, 1, 1}, {0, 2, 0}}}, 0, {0, 1, 2, 2, 2}},
        {"restart loops", {{{1, 0, 1}, {3, 1, 2}}}, 0, {1, 1, 0, 1, 1, 0}},
        {"next sequence", {{{4, 0, 2}}, {{0, 3, 0}}}, 0, {0, 3, 3}},
        {"restart of one entry keeps its cell", {{{3, 1, 5}}}, 0, {1, 1, 1, 1, 1, 1, 1}},
        {"next after the last sequence stops", lastSequenceNext, 15, {2, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Table table(4, c.sequences);
        LuStdProgram program;
        program.SetStartSequence(c.start);
        program.LoadAnimation(table.frames);
        // NumBlock comes from the table's block count, not from the cells the entries use: restart
        // loops uses only cells 0 and 1, yet 4 is expected.
        EXPECT_EQ(program.NumBlock(), 4);
        program.ActivateTree();
        std::vector<int32_t> cells;
        for (size_t i = 0; i < c.cells.size(); ++i) {
            program.Tick();
            cells.push_back(program.BlockIndex());
        }
        EXPECT_EQ(cells, c.cells);
    }
}

TEST(AnimeTest, RestartOfOneEntryReportsNoChange) {
    Table table(2, {{{3, 1, 5}}});
    LuAnimeStat stat;
    stat.SetFrames(table.frames);
    stat.Start(0);
    int changes = 0;
    // Step reports true only when the shown cell changes. A restart loop of one entry keeps cell 1
    // through all 20 steps, so nothing is counted.
    for (int i = 0; i < 20; ++i) changes += stat.Step() ? 1 : 0;
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(stat.cell, 1);
}

TEST(AnimeTest, MalformedTablesNeverReadOutside) {
    Table table(2, {{{1, 0, 1}, {1, 1, 1}}});
    // The end of sequence 0 lies past the two entries, and the negative end of sequence 3 is
    // expected to count as an empty sequence.
    table.frames.ends[0] = 1000;  // past the entries: cut to them
    table.frames.ends[3] = -5;
    LuAnimeStat stat;
    stat.SetFrames(table.frames);
    EXPECT_EQ(stat.FrameCount(0), 2);
    EXPECT_EQ(stat.FrameCount(3), 0);
    // Sequences are numbered 0 to 15, so 16 is refused.
    EXPECT_FALSE(stat.Start(16));
    for (int i = 0; i < 10; ++i) stat.Step();
    // Index 5 lies past the two entries, so no entry comes back.
    EXPECT_EQ(stat.GetEntry(5), nullptr);
}

TEST(TextPanelTest, FoldingRules) {
    struct Case {
        int32_t sum, mode;
        uint8_t value;
    };
    // A sum of 1020 folds to 255 in modes 0 to 2. A sum of 255 folds to 63 in mode 0, a quarter
    // rounded down, to 95 in mode 1 and to 127 in mode 2. Mode 7 turns 100 into 25, also a
    // quarter, and 0 stays 0.
    const Case cases[] = {{1020, 0, 255}, {1020, 1, 255}, {1020, 2, 255}, {255, 0, 63},
                          {255, 1, 95},   {255, 2, 127},  {0, 1, 0},      {100, 7, 25}};
    for (const Case& c : cases) EXPECT_EQ(LuStdText::FoldCoverage(c.sum, c.mode), c.value) << c.sum << "/" << c.mode;
}

// Draws every character as a solid block of half the font height by the full height.
class BlockPainter : public LuTextPainter {
public:
    bool SetFont(const LuTextFontDesc& desc) override {
        height_ = desc.height;
        return true;
    }
    bool DrawText(const LuDrawTarget& t, int32_t x, int32_t y, std::string_view text, uint32_t rgb) override {
        // Character i covers from x + w * i up to one short of x + w * (i + 1), leaving a
        // one-pixel gap. At height 16, "ab" fills x 0 to 6 and x 8 to 14, clipped to the target.
        const int32_t w = height_ / 2;
        for (size_t i = 0; i < text.size(); ++i) {
            for (int32_t py = std::max(0, y); py < std::min(t.height, y + height_); ++py) {
                uint8_t* row = t.pixels + static_cast<intptr_t>(py) * t.stride;
                for (int32_t px = std::max(0, x + w * static_cast<int32_t>(i));
                     px < std::min(t.width, x + w * static_cast<int32_t>(i + 1) - 1); ++px) {
                    // A format 0 target holds one coverage byte per pixel, so full coverage 255 is
                    // written; other formats get the colour stored at their own pixel size.
                    if (t.format == 0) {
                        row[px] = 255;
                    } else {
                        LuStorePixel(row + px * LuFormatBytes(t.format), LuFormatBytes(t.format),
                                     LuColourToPixel(rgb, t.format));
                    }
                }
            }
        }
        return true;
    }

private:
    int32_t height_ = 0;
};

class TextPanelTest : public ::testing::TestWithParam<bool> {
protected:
    // The factory is global, so it is set per test and cleared in TearDown; tests outside this
    // fixture, such as the no-font one, then run without a painter.
    void SetUp() override { LuSetTextPainterFactory([] { return std::make_unique<BlockPainter>(); }); }
    void TearDown() override { LuSetTextPainterFactory(nullptr); }
};

TEST_P(TextPanelTest, DrawsTheLineInItsColourOverWhatLiesBehind) {
    const bool antiAlias = GetParam();
    LuStdText text;
    text.SetSize(64, 16);
    text.SetFontSize(16);
    text.SetAntiAlias(antiAlias);
    text.SetColour(0xFF8000);
    text.SetText("ab");
    ASSERT_TRUE(text.Build());
    text.Render();
    text.ActivateTree();
    auto screen = MakeScreen(64, 16);
    screen->FillRect(0, 0, 63, 15, LuColourToPixel(0x123456, kLuFormatX888));
    text.PaintAll(*screen);
    // x 3 lies in the first glyph block (x 0 to 6), and x 40 lies past the second one (x 8 to 14).
    EXPECT_EQ(PixelRgb(*screen, 3, 8), 0xFF8000u);    // inside the first glyph block
    EXPECT_EQ(PixelRgb(*screen, 40, 8), 0x123456u);   // past the text: untouched
    text.SetColour(0x00FF00);
    text.PaintAll(*screen);
    EXPECT_EQ(PixelRgb(*screen, 10, 8), 0x00FF00u);
    text.SetText("");
    // The screen is refilled, so any pixel left from the earlier paint would show; an empty text
    // must leave the fill untouched.
    screen->FillRect(0, 0, 63, 15, LuColourToPixel(0x123456, kLuFormatX888));
    text.PaintAll(*screen);
    EXPECT_EQ(PixelRgb(*screen, 3, 8), 0x123456u);
}

// Runs each TEST_P once with anti-aliasing off and once with it on.
INSTANTIATE_TEST_SUITE_P(PlainAndAntiAliased, TextPanelTest, ::testing::Bool());

TEST(TextPanelNoFontTest, BuildsWithoutAPainterAndDrawsNothing) {
    LuStdText text;
    text.SetText("abc");
    ASSERT_TRUE(text.Build());
    text.Render();
    text.ActivateTree();
    auto screen = MakeScreen(160, 24);
    // Without a painter, building and painting still succeed, but nothing reaches the screen,
    // which stays 0 at 5, 5.
    EXPECT_TRUE(text.PaintAll(*screen));
    EXPECT_EQ(PixelRgb(*screen, 5, 5), 0u);
    LuStdText empty;
    empty.SetSize(0, 0);
    // A panel of zero size cannot be built.
    EXPECT_FALSE(empty.Build());
}

}  // namespace
