// The memory a text renderer draws into: what GetDC hands out in place of a device context.
#pragma once

#include <cstdint>

struct LuDrawTarget {
    uint8_t* pixels = nullptr;  // first byte of the top row
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;         // bytes from one row to the next (negative for bottom-up memory)
    int32_t format = 0;         // image format 1-7, or 0 for an 8-bit mask
};
