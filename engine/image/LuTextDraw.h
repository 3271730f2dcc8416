// Writing glyphs into pictures and masks, and folding a double-size mask into coverage.
#pragma once

#include "engine/image/LuDrawTarget.h"

#include <cstdint>
#include <string_view>

class LuBaseAlpha;

namespace os {
class Font;
}

// Writes text with the top-left of its cell at (x, y), clipped to the target. The font's own mode
// decides hard-edged or anti-aliased glyphs. An image target (format 1-7) receives the colour
// 0xRRGGBB (its alpha bits are kept); a mask target (format 0) receives the colour's grey level,
// 255 for white. Underline and strike-out are drawn when the font asks for them. Answers false
// for a target without pixels or of an unknown format.
bool LuDrawText(const LuDrawTarget& target, const os::Font& font, int32_t x, int32_t y, std::u16string_view text,
                uint32_t rgb);

// As LuDrawText with every character placed at its own x (xs has text.size() values).
bool LuDrawTextPlaced(const LuDrawTarget& target, const os::Font& font, const int32_t* xs, int32_t y,
                      std::u16string_view text, uint32_t rgb);

// One folded coverage value from the sum s of four samples: aaMode 0 -> s >> 2,
// 1 -> min(255, (3 x s) >> 3), 2 -> min(255, s >> 1).
uint8_t LuFoldValue(int32_t sum, int32_t aaMode);

// small(i, j) = fold of big's 2 x 2 block at (2i, 2j) over the area both masks cover.
// False when a mask is not created.
bool LuFoldMask(LuBaseAlpha& big, LuBaseAlpha& small, int32_t aaMode);
