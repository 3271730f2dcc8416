/*
 * Builds fonts and converted strings for the font tests and counts ink in masks and images.
 * Conversion and acquisition failures are recorded as non-fatal gtest expectations, so a test
 * keeps running and receives whatever result was produced.
 */
#include "FontTestSupport.h"

#include "engine/base/LuTextConv.h"

#include <gtest/gtest.h>

std::unique_ptr<LuFont> MakeFont(const char* face, int32_t height, int32_t quality, uint8_t charset) {
    auto font = std::make_unique<LuFont>();
    LuFontDescription desc;
    desc.charset = charset;
    desc.faceName = face;
    desc.height = height;
    desc.quality = quality;
    font->SetDescription(desc);
    // A failed Ensure is reported with the face name, but the font is still returned, so later
    // checks on it fail on their own.
    EXPECT_TRUE(font->Ensure()) << face;
    return font;
}

int32_t InkInColumns(LuBaseAlpha& mask, int32_t x0, int32_t x1) {
    int32_t ink = 0;
    for (int32_t y = 0; y < mask.Height(); ++y) {
        // The column range is clamped to the mask, so x0 below 0 or x1 past the width counts only
        // the overlap; an empty or inverted range gives 0.
        for (int32_t x = std::max(0, x0); x < std::min(mask.Width(), x1); ++x) ink += mask.Row(y)[x] != 0;
    }
    return ink;
}

int32_t InkInBox(LuBaseImage& image, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t backgroundRgb) {
    int32_t ink = 0;
    for (int32_t y = std::max(0, y0); y < std::min(image.Height(), y1); ++y) {
        for (int32_t x = std::max(0, x0); x < std::min(image.Width(), x1); ++x) {
            // Only the low 24 bits are compared, so the fourth byte never counts as ink.
            ink += (image.GetPixel(x, y) & 0xFFFFFF) != backgroundRgb;
        }
    }
    return ink;
}

std::u16string U16(const char* utf8) {
    std::u16string out;
    EXPECT_TRUE(LuUtf8ToUtf16(utf8, out));
    return out;
}

std::string Narrow(const char* utf8, int32_t codePage) {
    std::string out;
    EXPECT_TRUE(LuWideToNarrow(codePage, U16(utf8), out));
    return out;
}
