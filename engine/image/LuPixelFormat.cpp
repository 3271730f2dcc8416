/*
 * Maps format codes to pixel sizes and colour bits, converts single pixels between raw values and
 * 0xAARRGGBB, and converts whole rows through 4-byte B, G, R, A pixels. Narrowing drops the low
 * bits of each 8-bit channel and widening repeats the top bits, so a 16-bit value survives a round
 * trip unchanged. The row converters call the single-pixel load, convert and store helpers for
 * every format except the 4-byte ones, which are copied raw.
 */
#include "engine/image/LuPixelFormat.h"

#include <cstring>

int32_t LuFormatBytes(int32_t format)
{
    switch (format) {
    case kLuFormat565:
    case kLuFormat555:
    case kLuFormat1555:
    case kLuFormat4444:
        return 2;
    case kLuFormat888:
        return 3;
    case kLuFormatX888:
    case kLuFormatA888:
        return 4;
    default:
        return 0;
    }
}

int32_t LuFormatForBytes(int32_t bytesPerPixel)
{
    switch (bytesPerPixel) {
    case 2:
        return kLuFormat565;
    case 3:
        return kLuFormat888;
    case 4:
        return kLuFormatX888;
    default:
        return kLuFormatNone;
    }
}

bool LuFormatAgrees(int32_t format, int32_t bytesPerPixel)
{
    // Format 0 leaves the size to the caller, so it agrees with any bytes-per-pixel value, 0
    // included.
    return format == kLuFormatNone || LuFormatBytes(format) == bytesPerPixel;
}

bool LuFormatSameLayout(int32_t a, int32_t b)
{
    // The alpha bit or byte is all that separates A888 from X888 and 1555 from 555, so each maps
    // to its alpha-free twin; other codes compare as themselves.
    auto layout = [](int32_t f) {
        if (f == kLuFormatA888) {
            return static_cast<int32_t>(kLuFormatX888);
        }
        if (f == kLuFormat1555) {
            return static_cast<int32_t>(kLuFormat555);
        }
        return f;
    };
    // Format 0 never shares a layout, not even with itself.
    return a != kLuFormatNone && layout(a) == layout(b);
}

bool LuFormatTakesOpaqueAlpha(int32_t format)
{
    return format == kLuFormat4444 || format == kLuFormatA888;
}

// The mask marks the colour bits: 565 has no spare bit, so all 16 count, while 4444 loses its top
// alpha nibble.
uint32_t LuFormatColourMask(int32_t format)
{
    switch (format) {
    case kLuFormat565:
        return 0xFFFF;
    case kLuFormat555:
    case kLuFormat1555:
        return 0x7FFF;
    case kLuFormat4444:
        return 0x0FFF;
    case kLuFormat888:
    case kLuFormatX888:
    case kLuFormatA888:
        return 0xFFFFFF;
    default:
        return 0;
    }
}

uint32_t LuArgbToPixel(uint32_t argb, int32_t format)
{
    const uint32_t a = argb >> 24;
    const uint32_t r = (argb >> 16) & 0xFF;
    const uint32_t g = (argb >> 8) & 0xFF;
    const uint32_t b = argb & 0xFF;
    switch (format) {
    case kLuFormat565:
        // Example: 0xFF8040 gives r 31, g 32, b 8, so (31 << 11) | (32 << 5) | 8 = 0xFC08.
        return (r >> 3) << 11 | (g >> 2) << 5 | b >> 3;
    case kLuFormat555:
        return (r >> 3) << 10 | (g >> 3) << 5 | b >> 3;
    case kLuFormat1555:
        // Only the top alpha bit survives, so any alpha of 0x80 or more sets bit 15.
        return (a >> 7) << 15 | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3;
    case kLuFormat4444:
        return (a >> 4) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | b >> 4;
    case kLuFormat888:
        return argb & 0xFFFFFF;
    case kLuFormatX888:
    case kLuFormatA888:
        return argb;
    default:
        return 0;
    }
}

uint32_t LuColourToPixel(uint32_t rgb, int32_t format)
{
    // Clearing the top byte makes the alpha bits of 1555 and 4444 and A888's fourth byte 0.
    return LuArgbToPixel(rgb & 0xFFFFFF, format);
}

namespace {

// Repeating the top bits keeps full scale at full scale: Widen5(31) = 248 | 7 = 255, and
// Widen5(16) = 128 | 4 = 132.
uint32_t Widen5(uint32_t v) { return v << 3 | v >> 2; }
uint32_t Widen6(uint32_t v) { return v << 2 | v >> 4; }
uint32_t Widen4(uint32_t v) { return v << 4 | v; }

uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

}  // namespace

uint32_t LuPixelToArgb(uint32_t p, int32_t format)
{
    switch (format) {
    case kLuFormat565:
        // Alpha stays 0 for 565, 555 and 888, while X888 and A888 pass their fourth byte through
        // as it is.
        return Argb(0, Widen5(p >> 11 & 31), Widen6(p >> 5 & 63), Widen5(p & 31));
    case kLuFormat555:
        return Argb(0, Widen5(p >> 10 & 31), Widen5(p >> 5 & 31), Widen5(p & 31));
    case kLuFormat1555:
        return Argb((p & 0x8000) ? 0xFF : 0, Widen5(p >> 10 & 31), Widen5(p >> 5 & 31), Widen5(p & 31));
    case kLuFormat4444:
        return Argb(Widen4(p >> 12 & 15), Widen4(p >> 8 & 15), Widen4(p >> 4 & 15), Widen4(p & 15));
    case kLuFormat888:
        return p & 0xFFFFFF;
    case kLuFormatX888:
    case kLuFormatA888:
        return p;
    default:
        return 0;
    }
}

uint32_t LuLoadPixel(const uint8_t* p, int32_t bytesPerPixel)
{
    switch (bytesPerPixel) {
    case 2:
        // The first byte is the lowest, so the 2- and 3-byte values are little-endian whatever the
        // host order.
        return static_cast<uint32_t>(p[0] | p[1] << 8);
    case 3:
        return static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16);
    case 4: {
        uint32_t v;
        // memcpy reads four bytes at any alignment; the value comes out in host byte order.
        std::memcpy(&v, p, 4);
        return v;
    }
    default:
        return 0;
    }
}

void LuStorePixel(uint8_t* p, int32_t bytesPerPixel, uint32_t value)
{
    switch (bytesPerPixel) {
    case 4:
        std::memcpy(p, &value, 4);
        break;
    // The 3-byte case writes its top byte and then falls through to the two low bytes it shares
    // with the 2-byte case.
    case 3:
        p[2] = static_cast<uint8_t>(value >> 16);
        [[fallthrough]];
    case 2:
        p[1] = static_cast<uint8_t>(value >> 8);
        p[0] = static_cast<uint8_t>(value);
        break;
    default:
        break;
    }
}

void LuRowToBgra(const uint8_t* src, int32_t format, uint8_t* bgra, int32_t count)
{
    const int32_t bytes = LuFormatBytes(format);
    // Four-byte formats already lie in memory as B, G, R and a fourth byte, so the row is copied
    // raw; memmove tolerates overlapping buffers. An unknown format has 0 bytes, so each pixel
    // loads as 0 and converts to 0, and bgra fills with zeros.
    if (bytes == 4) {
        std::memmove(bgra, src, static_cast<size_t>(count) * 4);
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t argb = LuPixelToArgb(LuLoadPixel(src + i * bytes, bytes), format);
        std::memcpy(bgra + i * 4, &argb, 4);
    }
}

void LuRowFromBgra(const uint8_t* bgra, uint8_t* dst, int32_t format, int32_t count)
{
    const int32_t bytes = LuFormatBytes(format);
    if (bytes == 4) {
        // For an unknown format, LuStorePixel with 0 bytes writes nothing, so dst is left
        // untouched.
        std::memmove(dst, bgra, static_cast<size_t>(count) * 4);
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        uint32_t argb;
        std::memcpy(&argb, bgra + i * 4, 4);
        LuStorePixel(dst + i * bytes, bytes, LuArgbToPixel(argb, format));
    }
}
