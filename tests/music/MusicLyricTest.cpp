/*
 * Runs the lyric in each word mode 0, 1 and 2 on a hidden 1152x38 panel, skipping when Create
 * fails. Mode 0 never shows the panel, mode 1 paints the text into the panel's own image, and mode
 * 2 keeps a separate text picture that DrawLyric draws onto a target. In every mode an empty line
 * hides the panel again.
 */
#include "music/TMusicLyric.h"

#include <gtest/gtest.h>

namespace {

class Lyric : public ::testing::TestWithParam<int32_t> {
protected:
    void SetUp() override
    {
        panel.SetSize(1152, 38);
        // The panel starts hidden, so it can only be shown by ShowLyric.
        panel.Hide();
        lyric.Attach(&panel, GetParam());
        if (!lyric.Create())
            GTEST_SKIP() << "no stand-in font for the lyric face";
    }
    LuStdPanel panel;
    TMusicLyric lyric;
};

} // namespace

TEST_P(Lyric, ShowsTextAndHidesOnAnEmptyLine)
{
    lyric.ShowLyric(u"Rain stops, the lamps come on");
    if (GetParam() == 0) {
        EXPECT_FALSE(panel.IsVisible());
        return;
    }
    EXPECT_TRUE(panel.IsVisible());
    LuImage target;
    ASSERT_TRUE(target.SetBytesPerPixel(LuScreenBytesPerPixel()) && target.SetSize(1152, 38) && target.Create());
    if (GetParam() == 1) {
        // White letters with dark edges on the transparent green.
        ASSERT_NE(panel.Image(), nullptr);
        bool white = false, edge = false;
        for (int32_t y = 0; y < 38; ++y)
            for (int32_t x = 0; x < 1152; ++x) {
                // The top byte is masked off, so only white 0xFFFFFF and the edge colour 0x444444
                // are matched.
                const uint32_t p = panel.Image()->GetPixel(x, y) & 0xFFFFFF;
                white = white || p == 0xFFFFFF;
                edge = edge || p == 0x444444;
            }
        EXPECT_TRUE(white);
        EXPECT_TRUE(edge);
    } else {
        EXPECT_GT(lyric.TextWidth(), 0);
        LuStdDrawParam param{&panel, &target, 0, 0, 0, 0, 1152, 38};
        EXPECT_TRUE(lyric.DrawLyric(&param));
        uint32_t brightest = 0;
        for (int32_t x = 0; x < 1152; ++x)
            brightest = std::max(brightest, target.GetPixel(x, 18) & 0xFF);
        uint32_t text = 0;
        for (int32_t y = 0; y < 38; ++y)
            for (int32_t x = 0; x < 1152; ++x)
                text = std::max(text, lyric.TextPicture().GetPixel(x, y) & 0xFF);
        EXPECT_GT(text, 128u);
        EXPECT_GT(brightest, 128u);
    }
    lyric.ShowLyric(u"");
    EXPECT_FALSE(panel.IsVisible());
}

INSTANTIATE_TEST_SUITE_P(WordModes, Lyric, ::testing::Values(0, 1, 2));
