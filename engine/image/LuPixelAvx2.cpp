// The row routines on 32-byte AVX2 vectors. This file alone is compiled with -mavx2 and is only
// called when the processor reports AVX2; it includes no library header, so no shared inline
// function can be built here with AVX2 instructions.
#include "engine/image/LuPixelKernels.h"

#include <immintrin.h>

namespace {

struct V {
    using R = __m256i;
    static constexpr int32_t kBytes = 32;
    static R Load(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }
    static void Store(void* p, R v) { _mm256_storeu_si256(static_cast<__m256i*>(p), v); }
    static R Zero() { return _mm256_setzero_si256(); }
    static R Set8(int8_t v) { return _mm256_set1_epi8(v); }
    static R Set16(int16_t v) { return _mm256_set1_epi16(v); }
    static R Set32(int32_t v) { return _mm256_set1_epi32(v); }
    // Unpack and pack work within each 16-byte half; used in pairs they keep the byte order.
    static R UnpackLo8(R a, R b) { return _mm256_unpacklo_epi8(a, b); }
    static R UnpackHi8(R a, R b) { return _mm256_unpackhi_epi8(a, b); }
    static R Pack16u(R a, R b) { return _mm256_packus_epi16(a, b); }
    static R Add8(R a, R b) { return _mm256_add_epi8(a, b); }
    static R Add16(R a, R b) { return _mm256_add_epi16(a, b); }
    static R Sub16(R a, R b) { return _mm256_sub_epi16(a, b); }
    static R MulLo16(R a, R b) { return _mm256_mullo_epi16(a, b); }
    static R MulHi16(R a, R b) { return _mm256_mulhi_epi16(a, b); }
    static R Srai7(R a) { return _mm256_srai_epi16(a, 7); }
    static R Slli7(R a) { return _mm256_slli_epi16(a, 7); }
    static R Slli1(R a) { return _mm256_slli_epi16(a, 1); }
    static R Slli4(R a) { return _mm256_slli_epi16(a, 4); }
    static R Srli1(R a) { return _mm256_srli_epi16(a, 1); }
    static R Srli7(R a) { return _mm256_srli_epi16(a, 7); }
    static R Srli8(R a) { return _mm256_srli_epi16(a, 8); }
    // Four 16-bit values repeated across the vector (one 4-byte pixel's worth each time).
    static R Set64x16(int16_t a, int16_t b, int16_t c, int16_t d)
    {
        return _mm256_set1_epi64x(static_cast<int64_t>(static_cast<uint16_t>(a)) |
                              static_cast<int64_t>(static_cast<uint16_t>(b)) << 16 |
                              static_cast<int64_t>(static_cast<uint16_t>(c)) << 32 |
                              static_cast<int64_t>(static_cast<uint16_t>(d)) << 48);
    }
    static R And(R a, R b) { return _mm256_and_si256(a, b); }
    static R Or(R a, R b) { return _mm256_or_si256(a, b); }
    static R Xor(R a, R b) { return _mm256_xor_si256(a, b); }
    static R AndNot(R a, R b) { return _mm256_andnot_si256(a, b); }
    static R AddSat8(R a, R b) { return _mm256_adds_epu8(a, b); }
    static R SubSat8(R a, R b) { return _mm256_subs_epu8(a, b); }
    static R AvgU8(R a, R b) { return _mm256_avg_epu8(a, b); }
    static R CmpEq16(R a, R b) { return _mm256_cmpeq_epi16(a, b); }
    static R CmpEq32(R a, R b) { return _mm256_cmpeq_epi32(a, b); }
    // Eight mask bytes -> each repeated in bytes 0-2 of its pixel, byte 3 zero.
    static R ExpandMask(const uint8_t* m)
    {
        const R words = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(m)));
        const R spread = _mm256_setr_epi8(0, 0, 0, -128, 4, 4, 4, -128, 8, 8, 8, -128, 12, 12, 12, -128, 0, 0, 0,
                                          -128, 4, 4, 4, -128, 8, 8, 8, -128, 12, 12, 12, -128);
        return _mm256_shuffle_epi8(words, spread);
    }
};

}  // namespace

#include "engine/image/LuPixelSimd.inl"

namespace lu_pixel {

const Kernels& Avx2Kernels()
{
    return kVectorKernels;
}

}  // namespace lu_pixel
