// Pixel format codes of images and the conversions between them and 0xRRGGBB colours.
#pragma once

#include <cstdint>

enum LuPixelFormat : int32_t {
    kLuFormatNone = 0,  // no layout; an image with it cannot be created
    kLuFormat565 = 1,   // 2 bytes: R 0xF800, G 0x07E0, B 0x001F
    kLuFormat555 = 2,   // 2 bytes: R 0x7C00, G 0x03E0, B 0x001F
    kLuFormat1555 = 3,  // 2 bytes: A 0x8000, R 0x7C00, G 0x03E0, B 0x001F
    kLuFormat4444 = 4,  // 2 bytes: A 0xF000, R 0x0F00, G 0x00F0, B 0x000F
    kLuFormat888 = 5,   // 3 bytes: B, G, R
    kLuFormatX888 = 6,  // 4 bytes: B, G, R, ignored
    kLuFormatA888 = 7,  // 4 bytes: B, G, R, A
};

// Bytes per pixel of a format (0 for format 0 and unknown codes).
int32_t LuFormatBytes(int32_t format);
// The format a bytes-per-pixel value implies: 2 -> 1, 3 -> 5, 4 -> 6, anything else 0.
int32_t LuFormatForBytes(int32_t bytesPerPixel);
// Format 0 agrees with every size; the others only with their own.
bool LuFormatAgrees(int32_t format, int32_t bytesPerPixel);
// Formats 6 and 7, and 2 and 3, share a layout; copies between them are raw.
bool LuFormatSameLayout(int32_t a, int32_t b);
// Formats whose pixels carry alpha the loaders fill with 255 for opaque pictures.
bool LuFormatTakesOpaqueAlpha(int32_t format);
// The colour bits of a raw pixel (the alpha or ignored bits cleared); keys compare these.
uint32_t LuFormatColourMask(int32_t format);

// 0xRRGGBB -> raw pixel (narrowing keeps the top bits; alpha bits 0).
uint32_t LuColourToPixel(uint32_t rgb, int32_t format);
// Raw pixel -> 0xAARRGGBB, 16-bit fields widened by repeating their top bits.
uint32_t LuPixelToArgb(uint32_t pixel, int32_t format);
// 0xAARRGGBB -> raw pixel.
uint32_t LuArgbToPixel(uint32_t argb, int32_t format);

// Row conversions through 4-byte B, G, R, A pixels (the layout every converting operation uses).
void LuRowToBgra(const uint8_t* src, int32_t format, uint8_t* bgra, int32_t count);
void LuRowFromBgra(const uint8_t* bgra, uint8_t* dst, int32_t format, int32_t count);

// Reads and writes one raw pixel of 2, 3 or 4 bytes (little-endian).
uint32_t LuLoadPixel(const uint8_t* p, int32_t bytesPerPixel);
void LuStorePixel(uint8_t* p, int32_t bytesPerPixel, uint32_t value);
