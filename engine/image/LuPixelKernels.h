// Row routines of the pixel operations, in a plain version that states each formula and in
// vector versions (SSE2, AVX2) that must give the same bytes. The image operations pick the
// table once per call; tests switch tables to compare them.
#pragma once

#include <cstdint>

namespace lu_pixel {

// Blend rows work on 4-byte B, G, R, X pixels and never change the fourth byte. The other rows
// work byte by byte on whole rows (`bytes` long).
struct Kernels {
    // dst + floor((src - dst) x f / 256) with f = a, or 256 for a = 255 (the paired formula).
    void (*blendPaired)(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int32_t n);
    // dst + (((src - dst) x ((a + 1) >> 1)) >> 7) (the single-pixel formula).
    void (*blendSingle)(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int32_t n);
    // dst + (((src - dst) x t[a]) >> 7) with t[a] = floor(a x opacity / 255), opacity 0-128.
    void (*blendFade)(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int32_t n, int32_t opacity);
    // a + floor(mix x (b - a) / 128), mix 0-128.
    void (*crossFade)(uint8_t* dst, const uint8_t* a, const uint8_t* b, int32_t bytes, int32_t mix);
    // floor((a + b) / 2).
    void (*average)(uint8_t* dst, const uint8_t* a, const uint8_t* b, int32_t bytes);
    // min(255, dst + src) and max(0, dst - src).
    void (*addSaturate)(uint8_t* dst, const uint8_t* src, int32_t bytes);
    void (*subSaturate)(uint8_t* dst, const uint8_t* src, int32_t bytes);
    // 4-byte pixels: c = min(255, (f x c) >> 7) with f the factor's byte for B, G and R; the
    // fourth byte is kept.
    void (*tint)(uint8_t* row, int32_t n, uint32_t factorRgb);
    // 4-byte pixels: B, G and R become 255 - value; the fourth byte is kept.
    void (*negative)(uint8_t* row, int32_t n);
    // Writes n 4-byte pixels of one value.
    void (*fill32)(uint8_t* dst, uint32_t value, int32_t n);
    // 4-byte pixels: copies each source pixel whose low 24 bits differ from key.
    void (*keyCopy)(uint8_t* dst, const uint8_t* src, int32_t n, uint32_t key);
    // Mask wipe steps over n values: v = min(255, src + level) then 0 below 240, (v - 240) x 17
    // above; min(255, src + level); max(0, src - level).
    void (*maskLevel)(uint8_t* dst, const uint8_t* src, int32_t n, int32_t level);
    void (*maskAdd)(uint8_t* dst, const uint8_t* src, int32_t n, int32_t level);
    void (*maskSub)(uint8_t* dst, const uint8_t* src, int32_t n, int32_t level);
};

enum class Path { kScalar, kSse2, kAvx2 };

const Kernels& ScalarKernels();
const Kernels& Sse2Kernels();
const Kernels& Avx2Kernels();

// The table in use: the fastest the processor runs unless a test chose another.
const Kernels& Active();
Path ActivePath();
// False (and nothing changes) when the processor cannot run that path.
bool SetPath(Path path);
bool PathSupported(Path path);

// The per-pixel formulas, shared by the plain rows and the vector rows' tails.
// (static: the AVX2 file includes them too, and its copies must stay its own.)
static inline uint8_t BlendPairedByte(int32_t d, int32_t s, int32_t a)
{
    const int32_t f = a == 255 ? 256 : a;
    return static_cast<uint8_t>(d + (((s - d) * f) >> 8));
}

static inline uint8_t BlendSingleByte(int32_t d, int32_t s, int32_t a)
{
    return static_cast<uint8_t>(d + (((s - d) * ((a + 1) >> 1)) >> 7));
}

static inline int32_t FadeFactor(int32_t a, int32_t opacity)
{
    return a * opacity / 255;
}

static inline uint8_t BlendFactor7Byte(int32_t d, int32_t s, int32_t f)
{
    return static_cast<uint8_t>(d + (((s - d) * f) >> 7));
}

static inline uint8_t CrossFadeByte(int32_t a, int32_t b, int32_t mix)
{
    return static_cast<uint8_t>(a + ((mix * (b - a)) >> 7));
}

static inline uint8_t MaskLevelByte(int32_t src, int32_t level)
{
    const int32_t v = src + level > 255 ? 255 : src + level;
    return static_cast<uint8_t>(v < 240 ? 0 : (v - 240) * 17);
}

}  // namespace lu_pixel
