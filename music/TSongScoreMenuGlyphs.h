// Music game: names drawn with a glyph strip, a picture of 45 cells stacked vertically:
// 0-25 "A"-"Z", 26-32 "-#.:/!?", 33-42 "0"-"9", 43 "*", 44 "+".
#pragma once

#include <cstdint>
#include <string_view>

class LuAlpha;
class LuImage;
class LuStdPanel;

namespace glyph_strip {

constexpr int32_t kCells = 45;

// The cell of a character, -1 for a character the strip does not hold (the space among them).
int32_t CellOf(char c);
// Makes the panel's picture (and mask) room for `characters` cells.
bool PreparePanel(LuStdPanel& panel, const LuImage& strip, int32_t characters);
// Resizes the panel to the text and copies each character's cell (colour and alpha) in; a
// character without a cell leaves its place empty, and a double-byte lead byte ends the text.
void DrawText(LuStdPanel& panel, const LuImage& strip, const LuAlpha* stripMask, std::string_view text);

}  // namespace glyph_strip
