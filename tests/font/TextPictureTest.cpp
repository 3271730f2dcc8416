// A message line of mixed Chinese and Latin text drawn headless and written to PNG. The checks look
// for ink in each character's box, not at glyph pixels, so they hold across font versions.
#include "FontTestSupport.h"

#include "engine/image/LuPngWrite.h"
#include "engine/image/TFontBuf.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

constexpr uint32_t kBackground = 0x102040;
constexpr int32_t kTop = 4;

TEST(TextPicture, MixedChineseAndLatinLineHasInkWhereEachCharacterIs) {
    TFontBuf buf;  // the message window's buffer
    buf.SetWidth(832);
    buf.SetHeight(32);
    buf.SetCapacity(88);
    buf.SetAntiAlias(true);
    buf.Description().charset = 136;
    buf.Description().faceName = "Microsoft YaHei";
    buf.SetFontSize(32);
    ASSERT_TRUE(buf.Build());
    const std::u16string text = U16("夜雨 Night rain 落在港口 on the harbour, 1987年。");
    buf.SetText(LuStrW(text));
    ASSERT_EQ(buf.Count(), static_cast<int32_t>(text.size()));

    LuImage picture;
    ASSERT_TRUE(picture.SetFormat(6));
    ASSERT_TRUE(picture.SetSize(840, 40));
    ASSERT_TRUE(picture.Create());
    picture.FillRect(0, 0, 839, 39, kBackground);
    ASSERT_TRUE(picture.FillMasked(0, kTop, 0xFFFFFF, 0, 0, 832, 32, *buf.SmallMask()));

    for (int32_t i = 0; i < buf.Count(); ++i) {
        const int32_t left = buf.OffsetOf(i);
        const int32_t right = left + buf.Advance(i);
        if (text[i] == u' ') {
            // The middle of a space stays clear.
            const int32_t third = buf.Advance(i) / 3;
            EXPECT_EQ(InkInBox(picture, left + third, kTop, right - third, kTop + 32, kBackground), 0) << i;
            continue;
        }
        EXPECT_GT(InkInBox(picture, left, kTop, right, kTop + 32, kBackground), 4) << "character " << i;
        if (text[i] >= 0x4E00) {
            // A Chinese character fills most of its cell's height.
            int32_t top = 32, bottom = 0;
            for (int32_t y = 0; y < 32; ++y) {
                if (InkInBox(picture, left, kTop + y, right, kTop + y + 1, kBackground) > 0) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y + 1);
                }
            }
            EXPECT_GE(bottom - top, 16) << "character " << i;
        }
    }
    const int32_t end = buf.OffsetOf(buf.Count());
    EXPECT_EQ(InkInBox(picture, end + 2, 0, 840, 40, kBackground), 0);
    EXPECT_EQ(InkInBox(picture, 0, 0, 840, kTop - 1, kBackground), 0);

    // The fourth byte of the picture is ignored; the file gets it opaque.
    std::vector<uint8_t> bgra;
    for (int32_t y = 0; y < picture.Height(); ++y) {
        const uint8_t* row = picture.Row(y);
        for (int32_t x = 0; x < picture.Width(); ++x) {
            bgra.insert(bgra.end(), {row[4 * x], row[4 * x + 1], row[4 * x + 2], 255});
        }
    }
    std::vector<uint8_t> png;
    ASSERT_TRUE(LuEncodePngBgra(bgra.data(), picture.Width(), picture.Height(), picture.Width() * 4, png));
    std::ofstream(LUCENT_BINARY_DIR "/font-message-line.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

}  // namespace
