// Cursor placement.
#include "app/CursorPresent.h"

int32_t CursorHotSpot(int32_t mode)
{
    // Modes 4..7 are centred. Mode 5 with the pointer at (100, 200) and screenTop 40 gives x 85, y
    // 225, sourceX 160.
    return mode >= kCursorCentredFrom ? 15 : 0;
}

TCursorPlacement PlaceCursor(int32_t mode, int32_t pointerX, int32_t pointerY, int32_t screenTop)
{
    TCursorPlacement p;
    if (mode < 0 || mode >= kCursorCells)
        return p;
    const int32_t hot = CursorHotSpot(mode);
    p.drawn = true;
    p.sourceX = mode * kCursorCell;
    p.x = pointerX - hot;
    p.y = pointerY - hot + screenTop;
    return p;
}

LuRect CursorArea(int32_t mode, int32_t pointerX, int32_t pointerY)
{
    const int32_t hot = CursorHotSpot(mode);
    const int32_t x = pointerX - hot, y = pointerY - hot;
    return {x, y, x + kCursorCell, y + kCursorCell};
}

bool CursorAreaTouchesPicture(int32_t x, int32_t y)
{
    // A 32-wide cell still touches the picture when its left edge is as far out as -31.
    return x >= -(kCursorCell - 1) && x <= 1279 && y >= -(kCursorCell - 1) && y <= 719;
}
