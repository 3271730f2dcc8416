// Music game: pictures made in code for screens without picture files: filled boxes, frames,
// framed buttons and lines of text in the game's Chinese face.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

class LuBaseImage;
class LuImage;

namespace text_picture {

// A picture of the size in the screen's format, filled with the colour (0xRRGGBB); null when it
// cannot be made.
std::unique_ptr<LuImage> Filled(int32_t width, int32_t height, uint32_t rgb);
// Fills or outlines (one pixel) the rectangle [x, x + width) x [y, y + height), clipped.
void Fill(LuBaseImage& image, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t rgb);
void Outline(LuBaseImage& image, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t rgb);

// Writes the UTF-8 text with the top-left of its cell at (x, y), `size` pixels high; false
// when no font can be had (the picture is left as it was).
bool Write(LuBaseImage& image, int32_t x, int32_t y, std::string_view utf8, int32_t size, uint32_t rgb);
// The text's width at the size; 0 without a font.
int32_t Width(std::string_view utf8, int32_t size);
// Writes the text centred on the point x (horizontally) at y.
void WriteCentred(LuBaseImage& image, int32_t centreX, int32_t y, std::string_view utf8, int32_t size, uint32_t rgb);

// A button's picture: three looks stacked (normal, hovered, disabled), each framed with the text
// centred.
std::unique_ptr<LuImage> Button(int32_t width, int32_t height, std::string_view utf8, int32_t size);

}  // namespace text_picture
