// Panels, events and forms: a number drawn from a picture of the ten digits.
#pragma once

#include "engine/ui/LuStdPanel.h"

// The picture holds the digits 0-9 from top to bottom. The number is drawn right-aligned without
// leading zeros, at most `column` digits (the lowest ones).
class LuStdNum : public LuStdPanel {
public:
    LuStdNum();

    bool DrawContent(LuBaseImage* dest, int32_t destX, int32_t destY, int32_t x, int32_t y, int32_t width,
                     int32_t height) override;
    // Only the digit cells are drawn, so whatever lies behind the rest must be drawn too, even
    // with an opaque digit picture (or a shorter number would leave old digits on screen).
    bool IsOpaqueCover() const override { return false; }

    // Values outside 0-10 are ignored.
    void SetColumn(int32_t column);
    int32_t Column() const { return column_; }
    // Negative values are drawn as 0.
    void SetNumber(int32_t number);
    int32_t Number() const { return number_; }

private:
    void RepaintIfShown();

    int32_t column_ = 1;
    int32_t number_ = 0;
};
