// Where the game's own cursor is drawn: the cell of the cursor strip and its place on screen.
#pragma once

#include "engine/image/LuRect.h"

#include <cstdint>

constexpr int32_t kCursorCell = 32;        // each cell of "Cursor.png" is 32 x 32
constexpr int32_t kCursorCells = 8;        // eight cells side by side
constexpr int32_t kCursorCentredFrom = 4;  // cells from here on are centred on the pointer

struct TCursorPlacement {
    bool drawn = false;
    int32_t sourceX = 0;  // the cell's left column in the strip
    int32_t x = 0;        // the cell's top-left on the screen
    int32_t y = 0;
};

// The hot spot: (15, 15) for the centred cells, the top-left corner for the others.
int32_t CursorHotSpot(int32_t mode);
// Modes below 0 draw nothing; pointer in picture coordinates; screenTop is the picture's top
// row on the screen (the letterbox).
TCursorPlacement PlaceCursor(int32_t mode, int32_t pointerX, int32_t pointerY, int32_t screenTop);
// The picture area a cursor drawn with the pointer at (x, y) covers, for the dirty list: the
// 32 x 32 cell at the pointer less the hot spot.
LuRect CursorArea(int32_t mode, int32_t pointerX, int32_t pointerY);
// Whether a cursor rectangle at (x, y) reaches into the 1280 x 720 picture.
bool CursorAreaTouchesPicture(int32_t x, int32_t y);
