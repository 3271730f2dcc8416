/*
 * Draws simple interface pictures in code. Filled makes a picture in the screen's pixel layout and
 * paints it, Fill and Outline paint clipped rectangles and frames, and Write, WriteCentred and
 * Width draw or measure UTF-8 text in the single face Face describes. Button puts these together
 * into a three-state button picture.
 */
#include "music/TextPicture.h"

#include "engine/base/LuStr.h"
#include "engine/image/LuFont.h"
#include "engine/image/LuImage.h"
#include "engine/image/LuPixelFormat.h"

#include <algorithm>

namespace text_picture {

namespace {

constexpr uint8_t kChineseCharset = 134;
constexpr const char* kFace = "SimHei";

// A size below 1 is treated as 1 and stored negated as the height.
LuFontDescription Face(int32_t size)
{
    LuFontDescription desc;
    desc.charset = kChineseCharset;
    desc.faceName = LuStrA(kFace);
    desc.height = -std::max(size, 1);
    return desc;
}

}  // namespace

std::unique_ptr<LuImage> Filled(int32_t width, int32_t height, uint32_t rgb)
{
    auto image = std::make_unique<LuImage>();
    // In the screen's layout: a picture blits only onto its own.
    if (!image->SetBytesPerPixel(LuScreenBytesPerPixel()) || !image->SetSize(width, height) || !image->Create())
        return nullptr;
    Fill(*image, 0, 0, width, height, rgb);
    return image;
}

void Fill(LuBaseImage& image, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t rgb)
{
    // Clips to the picture; FillRect takes inclusive corners. For example x = -5, width 10 gives
    // x1 = 0 and x2 = 4. An empty or uncreated area draws nothing.
    const int32_t x1 = std::max(x, 0), y1 = std::max(y, 0);
    const int32_t x2 = std::min(x + width, image.Width()) - 1, y2 = std::min(y + height, image.Height()) - 1;
    if (image.IsCreated() && x1 <= x2 && y1 <= y2)
        image.FillRect(x1, y1, x2, y2, LuColourToPixel(rgb, image.Format()));
}

void Outline(LuBaseImage& image, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t rgb)
{
    // Four one-pixel edges that overlap at the corners.
    Fill(image, x, y, width, 1, rgb);
    Fill(image, x, y + height - 1, width, 1, rgb);
    Fill(image, x, y, 1, height, rgb);
    Fill(image, x + width - 1, y, 1, height, rgb);
}

namespace {

// Writes the text with its cell's top-left at (x, y), or centred on x; one font for both.
bool Put(LuBaseImage& image, int32_t x, int32_t y, std::string_view utf8, int32_t size, uint32_t rgb, bool centred)
{
    if (!image.IsCreated())
        return false;
    LuFont font;
    font.SetDescription(Face(size));
    if (!font.Begin(image.DrawTarget(), rgb))
        return false;
    const LuStrW text = LuStrW::FromUtf8(utf8);
    LuTextExtent extent;
    // When measuring fails, centred text is drawn with its left edge at x.
    if (centred && font.MeasureW(text, &extent))
        x -= extent.width / 2;
    const bool drawn = font.DrawW(x, y, text);
    font.End();
    image.MarkAllChanged();
    return drawn;
}

}  // namespace

bool Write(LuBaseImage& image, int32_t x, int32_t y, std::string_view utf8, int32_t size, uint32_t rgb)
{
    return Put(image, x, y, utf8, size, rgb, false);
}

int32_t Width(std::string_view utf8, int32_t size)
{
    LuFont font;
    font.SetDescription(Face(size));
    LuTextExtent extent;
    // Measures without a draw target; any failure gives 0.
    if (!font.Begin(LuDrawTarget{}, 0) || !font.MeasureW(LuStrW::FromUtf8(utf8), &extent))
        return 0;
    font.End();
    return extent.width;
}

void WriteCentred(LuBaseImage& image, int32_t centreX, int32_t y, std::string_view utf8, int32_t size, uint32_t rgb)
{
    Put(image, centreX, y, utf8, size, rgb, true);
}

std::unique_ptr<LuImage> Button(int32_t width, int32_t height, std::string_view utf8, int32_t size)
{
    struct Look {
        uint32_t fill, frame, text;
    };
    static constexpr Look kLooks[3] = {
        {0x1C1E3C, 0x7078B0, 0xE8E8F0},  // normal
        {0x9A4A6A, 0xF0C890, 0xFFFFFF},  // hovered
        {0x18182A, 0x404058, 0x686878},  // disabled
    };
    // Three states stacked vertically, each height tall: normal, hovered, disabled.
    auto image = Filled(width, height * 3, 0);
    if (!image)
        return nullptr;
    for (int32_t i = 0; i < 3; ++i) {
        const Look& look = kLooks[i];
        const int32_t top = i * height;
        Fill(*image, 0, top, width, height, look.fill);
        Outline(*image, 0, top, width, height, look.frame);
        Outline(*image, 1, top + 1, width - 2, height - 2, look.frame);
        // The text top sits at (height - size) / 2 in each state: height 40 and size 20 give top +
        // 10.
        WriteCentred(*image, width / 2, top + (height - size) / 2, utf8, size, look.text);
    }
    return image;
}

}  // namespace text_picture
