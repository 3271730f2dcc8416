/*
 * Turns ASCII text into pictures cut from a glyph strip. CellOf maps a character to its cell,
 * PreparePanel sizes a panel's picture for a number of characters, and DrawText copies each
 * character's cell (colour, and alpha when both masks exist) side by side into that picture.
 * PreparePanel must come before DrawText, because DrawText clips the text to the width of the
 * picture made there.
 */
#include "music/TSongScoreMenuGlyphs.h"

#include <algorithm>
#include <cstring>

#include "engine/image/LuAlpha.h"
#include "engine/image/LuImage.h"
#include "engine/ui/LuPanelLoad.h"
#include "engine/ui/LuStdPanel.h"

namespace glyph_strip {

// Worked cells: 'C' gives 2, '3' gives 33 + 3 = 36, '.' is third in kMarks and gives 26 + 2 = 28;
// lower-case letters give -1.
int32_t CellOf(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= '0' && c <= '9')
        return 33 + (c - '0');
    static constexpr char kMarks[] = "-#.:/!?";
    for (int32_t i = 0; kMarks[i] != '\0'; ++i) {
        if (c == kMarks[i])
            return 26 + i;
    }
    if (c == '*')
        return 43;
    if (c == '+')
        return 44;
    return -1;
}

bool PreparePanel(LuStdPanel& panel, const LuImage& strip, int32_t characters)
{
    // The cell height is the strip height split into kCells rows, at least 1; the panel starts
    // zero wide and is widened by DrawText.
    const int32_t ch = std::max(strip.Height() / kCells, 1);
    if (!CreatePanelImage(panel, strip.Width() * characters, ch, true))
        return false;
    panel.SetAutoSize(false);
    panel.SetSize(0, ch);
    return true;
}

void DrawText(LuStdPanel& panel, const LuImage& strip, const LuAlpha* stripMask, std::string_view text)
{
    LuBaseImage* picture = panel.Image();
    LuBaseAlpha* mask = panel.Mask();
    if (picture == nullptr)
        return;
    const int32_t cw = strip.Width(), ch = strip.Height() / kCells;
    size_t length = 0;
    // The text ends at the first byte of 0x80 or above.
    while (length < text.size() && static_cast<unsigned char>(text[length]) < 0x80)
        ++length;
    // The text is cut to the whole cells the picture can hold: a picture 128 wide with 16-wide
    // cells keeps 8 characters of "ABCDEFGHIJ".
    length = std::min<size_t>(length, static_cast<size_t>(picture->Width() / std::max(cw, 1)));
    panel.SetSize(static_cast<int32_t>(length) * cw, ch);
    picture->Clear();
    if (mask != nullptr)
        mask->Clear();
    // Blit takes a non-const source; the strip is only read from.
    auto& source = const_cast<LuImage&>(strip);
    for (size_t i = 0; i < length; ++i) {
        const int32_t cell = CellOf(text[i]);
        if (cell < 0)
            continue;
        const int32_t dx = static_cast<int32_t>(i) * cw;
        picture->Blit(dx, 0, source, 0, cell * ch, cw, ch);
        if (mask != nullptr && stripMask != nullptr) {
            // Copies cw mask bytes per row, from the strip mask rows of the same cell.
            for (int32_t y = 0; y < ch; ++y)
                std::memcpy(mask->Row(y) + dx, stripMask->Row(cell * ch + y),
                            static_cast<size_t>(cw));
        }
    }
    panel.InvalidateAll();
}

}  // namespace glyph_strip
