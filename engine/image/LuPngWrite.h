// Writing pictures as PNG files (B, G, R, A pixels in, RGBA PNG out), for tools and screenshots.
#pragma once

#include <cstdint>
#include <vector>

// Encodes width x height pixels of 4-byte B, G, R, A (rows `stride` bytes apart) as an RGBA PNG
// appended to out. False when the size is unusable or the library fails.
bool LuEncodePngBgra(const uint8_t* bgra, int32_t width, int32_t height, int32_t stride, std::vector<uint8_t>& out);
