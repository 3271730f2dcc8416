// Text panels drawing through the engine's fonts once the font painter is installed.
#include "FontTestSupport.h"

#include "engine/ui/LuFontTextPainter.h"
#include "engine/ui/LuStdText.h"

#include <gtest/gtest.h>

#include <set>

namespace {

struct PainterInstalled : testing::Test {
    void SetUp() override { LuInstallFontTextPainter(); }
    void TearDown() override { LuSetTextPainterFactory(nullptr); }
};

TEST_F(PainterInstalled, PlainPanelDrawsItsColourOnTheKey) {
    LuStdText panel;
    panel.SetColour(0xFFFF00);
    ASSERT_TRUE(panel.Build());
    // The panel's default face is Japanese; its text is narrow text of code page 932.
    panel.SetText(LuStrA(Narrow("セーブ 01", 932)));
    LuBaseImage* image = panel.Image();
    ASSERT_NE(image, nullptr);
    std::set<uint32_t> colours;
    for (int32_t y = 0; y < image->Height(); ++y) {
        for (int32_t x = 0; x < image->Width(); ++x) colours.insert(image->GetPixel(x, y) & 0xFFFFFF);
    }
    EXPECT_EQ(colours, (std::set<uint32_t>{0x0000FF, 0xFFFF00}));
}

TEST_F(PainterInstalled, AntiAliasedPanelFoldsTheDoubleSizeText) {
    LuStdText panel;
    panel.SetAntiAlias(true);
    panel.SetFontSize(16);
    ASSERT_TRUE(panel.Build());
    panel.SetText("Save 01");
    LuAlpha* mask = panel.CoverageMask();
    ASSERT_NE(mask, nullptr);
    std::set<int> levels;
    for (int32_t y = 0; y < mask->Height(); ++y) {
        for (int32_t x = 0; x < mask->Width(); ++x) levels.insert(mask->Row(y)[x]);
    }
    for (int v : levels) EXPECT_TRUE(v == 0 || v == 63 || v == 127 || v == 191 || v == 255) << v;
    EXPECT_TRUE(levels.count(255));
}

// A panel built after its text was set shows the text at once, not a solid block until the text
// first changes.
TEST_F(PainterInstalled, AntiAliasedPanelBuiltWithTextShowsTheTextAtOnce) {
    LuStdText panel;
    panel.SetAntiAlias(true);
    panel.SetFontSize(16);
    panel.SetText("Save 01");
    ASSERT_TRUE(panel.Build());
    LuAlpha* mask = panel.CoverageMask();
    ASSERT_NE(mask, nullptr);
    int64_t covered = 0, cells = 0;
    for (int32_t y = 0; y < mask->Height(); ++y) {
        for (int32_t x = 0; x < mask->Width(); ++x, ++cells) covered += mask->Row(y)[x] != 0;
    }
    EXPECT_GT(covered, 0);
    EXPECT_LT(covered, cells / 2);
}

}  // namespace
