/*
 * Draws an integer from a strip of ten digit cells stacked top to bottom, one cell per digit. It
 * is drawn right to left from the panel's right edge, and SetColumn and SetNumber repaint only
 * when something changed and the panel shows a picture.
 */
#include "engine/ui/LuStdNum.h"

#include <algorithm>

#include "engine/image/LuImage.h"

LuStdNum::LuStdNum() {
    // Ten blocks match the ten digit rows, and auto-size stays off so that the panel's width, not
    // the picture's, sets where digits land.
    SetAutoSize(false);
    SetNumBlock(10);
}

void LuStdNum::RepaintIfShown() {
    if (IsShown() && HasImage()) InvalidateAll();
}

void LuStdNum::SetColumn(int32_t column) {
    if (column < 0 || column > 10 || column == column_) return;
    column_ = column;
    RepaintIfShown();
}

void LuStdNum::SetNumber(int32_t number) {
    if (number == number_) return;
    number_ = number;
    RepaintIfShown();
}

bool LuStdNum::DrawContent(LuBaseImage* dest, int32_t destX, int32_t destY, int32_t x, int32_t y, int32_t width,
                           int32_t height) {
    if (RunDrawCallback(dest, destX, destY, x, y, width, height)) return true;
    LuBaseImage* picture = Image();
    if (!picture || !dest || ImageHeight() < 10) return false;
    // A column of 0 draws nothing but still reports that it drew, so the default blit does not
    // paint the whole strip.
    if (column_ <= 0 || !picture->IsCreated()) return true;
    const int32_t w = ImageWidth();
    // A picture 200 pixels high gives cells 20 high, and digit 3 then takes rows 60 to 79 below
    // ImageY.
    const int32_t h = ImageHeight() / 10;
    const LuRect request{x, y, x + width, y + height};
    // Values are never meant to be negative; a negative one shows as 0 rather than as odd digits.
    int64_t value = std::max(number_, 0);
    // The loop tests after drawing, so 0 still shows one "0". With 305 and column 2 it draws 5 and
    // then 0 and stops, giving "05". With 5 and column 3 it stops once value is 0, so no leading
    // zeros appear.
    for (int32_t t = 0;; ++t) {
        int32_t digit = static_cast<int32_t>(value % 10);
        LuRect cell{Width() - (t + 1) * w, 0, Width() - t * w, h};
        LuRect part = LuIntersect(cell, request);
        if (!part.IsEmpty()) {
            int32_t sx = ImageX() + (part.left - cell.left);
            int32_t sy = ImageY() + h * digit + (part.top - cell.top);
            // The size is trimmed to the picture's real size, so an image rectangle larger than
            // the picture never reads past its edge.
            int32_t pw = std::min(part.Width(), picture->Width() - sx);
            int32_t ph = std::min(part.Height(), picture->Height() - sy);
            if (pw > 0 && ph > 0 && sx >= 0 && sy >= 0) {
                BlitWithMode(*dest, destX + (part.left - x), destY + (part.top - y), sx, sy, pw, ph);
            }
        }
        value /= 10;
        if (t + 1 >= column_ || value == 0) break;
    }
    return true;
}
