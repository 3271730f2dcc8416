// The plain row routines: one pixel or byte at a time, exactly as the formulas read.
#include "engine/image/LuPixelKernels.h"

#include <cstring>

namespace lu_pixel {
namespace {

// Only bytes 0-2 of each pixel change. The mask holds one byte per pixel, so mask[i] governs dst
// bytes 4i to 4i+2.
void BlendPaired(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t c = 0; c < 3; ++c) {
            dst[i * 4 + c] = BlendPairedByte(dst[i * 4 + c], src[i * 4 + c], mask[i]);
        }
    }
}

// Example: d 100, s 200, a 255 gives a factor of (255 + 1) >> 1 = 128, and 100 + ((100 x 128) >>
// 7) = 200, so a full mask reaches src exactly.
void BlendSingle(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t c = 0; c < 3; ++c) {
            dst[i * 4 + c] = BlendSingleByte(dst[i * 4 + c], src[i * 4 + c], mask[i]);
        }
    }
}

void BlendFade(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int32_t n, int32_t opacity)
{
    // The factor depends only on the mask byte, so a 256-entry table built once per call replaces
    // a division per pixel. With opacity 128, a 255 gives 128 and a 1 gives 0.
    uint8_t table[256];
    for (int32_t a = 0; a < 256; ++a) {
        table[a] = static_cast<uint8_t>(FadeFactor(a, opacity));
    }
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t c = 0; c < 3; ++c) {
            dst[i * 4 + c] = BlendFactor7Byte(dst[i * 4 + c], src[i * 4 + c], table[mask[i]]);
        }
    }
}

void CrossFade(uint8_t* dst, const uint8_t* a, const uint8_t* b, int32_t bytes, int32_t mix)
{
    for (int32_t i = 0; i < bytes; ++i) {
        dst[i] = CrossFadeByte(a[i], b[i], mix);
    }
}

void Average(uint8_t* dst, const uint8_t* a, const uint8_t* b, int32_t bytes)
{
    for (int32_t i = 0; i < bytes; ++i) {
        // (a & b) + ((a ^ b) >> 1) equals floor((a + b) / 2). Example: a 255, b 254 gives 254 + (1
        // >> 1) = 254.
        dst[i] = static_cast<uint8_t>((a[i] & b[i]) + ((a[i] ^ b[i]) >> 1));
    }
}

void AddSaturate(uint8_t* dst, const uint8_t* src, int32_t bytes)
{
    for (int32_t i = 0; i < bytes; ++i) {
        const int32_t v = dst[i] + src[i];
        dst[i] = static_cast<uint8_t>(v > 255 ? 255 : v);
    }
}

void SubSaturate(uint8_t* dst, const uint8_t* src, int32_t bytes)
{
    for (int32_t i = 0; i < bytes; ++i) {
        const int32_t v = dst[i] - src[i];
        dst[i] = static_cast<uint8_t>(v < 0 ? 0 : v);
    }
}

void Tint(uint8_t* row, int32_t n, uint32_t factorRgb)
{
    // f[0] is the factor's low byte and is applied to byte 0 (B), so factorRgb reads as 0xRRGGBB.
    // A factor of 128 leaves a channel unchanged, and 255 nearly doubles it, clamped at 255.
    const int32_t f[3] = {static_cast<int32_t>(factorRgb & 0xFF), static_cast<int32_t>(factorRgb >> 8 & 0xFF),
                          static_cast<int32_t>(factorRgb >> 16 & 0xFF)};
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t c = 0; c < 3; ++c) {
            const int32_t v = (f[c] * row[i * 4 + c]) >> 7;
            row[i * 4 + c] = static_cast<uint8_t>(v > 255 ? 255 : v);
        }
    }
}

void Negative(uint8_t* row, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t c = 0; c < 3; ++c) {
            row[i * 4 + c] = static_cast<uint8_t>(255 - row[i * 4 + c]);
        }
    }
}

void Fill32(uint8_t* dst, uint32_t value, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        std::memcpy(dst + i * 4, &value, 4);
    }
}

void KeyCopy(uint8_t* dst, const uint8_t* src, int32_t n, uint32_t key)
{
    for (int32_t i = 0; i < n; ++i) {
        uint32_t p;
        std::memcpy(&p, src + i * 4, 4);
        // Only the low 24 bits of each side take part, so the fourth byte never decides. Matching
        // pixels leave dst as it was.
        if ((p & 0xFFFFFF) != (key & 0xFFFFFF)) {
            std::memcpy(dst + i * 4, &p, 4);
        }
    }
}

void MaskLevel(uint8_t* dst, const uint8_t* src, int32_t n, int32_t level)
{
    for (int32_t i = 0; i < n; ++i) {
        dst[i] = MaskLevelByte(src[i], level);
    }
}

void MaskAdd(uint8_t* dst, const uint8_t* src, int32_t n, int32_t level)
{
    for (int32_t i = 0; i < n; ++i) {
        const int32_t v = src[i] + level;
        dst[i] = static_cast<uint8_t>(v > 255 ? 255 : v);
    }
}

void MaskSub(uint8_t* dst, const uint8_t* src, int32_t n, int32_t level)
{
    for (int32_t i = 0; i < n; ++i) {
        const int32_t v = src[i] - level;
        dst[i] = static_cast<uint8_t>(v < 0 ? 0 : v);
    }
}

// The initialiser is positional and follows the member order of Kernels, so a reorder there must
// be matched here.
const Kernels kScalar = {BlendPaired, BlendSingle, BlendFade, CrossFade, Average, AddSaturate, SubSaturate,
                         Tint,        Negative,    Fill32,    KeyCopy,   MaskLevel, MaskAdd,  MaskSub};

}  // namespace

const Kernels& ScalarKernels()
{
    return kScalar;
}

}  // namespace lu_pixel
