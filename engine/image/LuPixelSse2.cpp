// The row routines on 16-byte SSE2 vectors (every x86-64 processor has them).
#include "engine/image/LuPixelKernels.h"

#include <emmintrin.h>

namespace {

// Wraps the SSE2 intrinsics under short names, defined before LuPixelSimd.inl is included below.
// That include supplies kVectorKernels, and kBytes is the vector width in bytes.
struct V {
    using R = __m128i;
    static constexpr int32_t kBytes = 16;
    static R Load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
    static void Store(void* p, R v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }
    static R Zero() { return _mm_setzero_si128(); }
    static R Set8(int8_t v) { return _mm_set1_epi8(v); }
    static R Set16(int16_t v) { return _mm_set1_epi16(v); }
    static R Set32(int32_t v) { return _mm_set1_epi32(v); }
    static R UnpackLo8(R a, R b) { return _mm_unpacklo_epi8(a, b); }
    static R UnpackHi8(R a, R b) { return _mm_unpackhi_epi8(a, b); }
    // Saturates signed 16-bit lanes to 0-255 while packing two vectors into one.
    static R Pack16u(R a, R b) { return _mm_packus_epi16(a, b); }
    static R Add8(R a, R b) { return _mm_add_epi8(a, b); }
    static R Add16(R a, R b) { return _mm_add_epi16(a, b); }
    static R Sub16(R a, R b) { return _mm_sub_epi16(a, b); }
    static R MulLo16(R a, R b) { return _mm_mullo_epi16(a, b); }
    // Signed multiply that keeps the high 16 bits of each 32-bit product.
    static R MulHi16(R a, R b) { return _mm_mulhi_epi16(a, b); }
    // An arithmetic shift, so negative 16-bit differences stay negative.
    static R Srai7(R a) { return _mm_srai_epi16(a, 7); }
    static R Slli7(R a) { return _mm_slli_epi16(a, 7); }
    static R Slli1(R a) { return _mm_slli_epi16(a, 1); }
    static R Slli4(R a) { return _mm_slli_epi16(a, 4); }
    static R Srli1(R a) { return _mm_srli_epi16(a, 1); }
    static R Srli7(R a) { return _mm_srli_epi16(a, 7); }
    static R Srli8(R a) { return _mm_srli_epi16(a, 8); }
    // Four 16-bit values repeated across the vector (one 4-byte pixel's worth each time).
    static R Set64x16(int16_t a, int16_t b, int16_t c, int16_t d)
    {
        // Each value goes through uint16_t first so a negative one cannot sign-extend into the
        // fields above it. Set64x16(1, 2, 3, 4) puts 1, 2, 3, 4 in lanes 0-3 and again in lanes
        // 4-7.
        return _mm_set1_epi64x(static_cast<int64_t>(static_cast<uint16_t>(a)) |
                              static_cast<int64_t>(static_cast<uint16_t>(b)) << 16 |
                              static_cast<int64_t>(static_cast<uint16_t>(c)) << 32 |
                              static_cast<int64_t>(static_cast<uint16_t>(d)) << 48);
    }
    static R And(R a, R b) { return _mm_and_si128(a, b); }
    static R Or(R a, R b) { return _mm_or_si128(a, b); }
    static R Xor(R a, R b) { return _mm_xor_si128(a, b); }
    static R AndNot(R a, R b) { return _mm_andnot_si128(a, b); }
    static R AddSat8(R a, R b) { return _mm_adds_epu8(a, b); }
    static R SubSat8(R a, R b) { return _mm_subs_epu8(a, b); }
    static R AvgU8(R a, R b) { return _mm_avg_epu8(a, b); }
    static R CmpEq16(R a, R b) { return _mm_cmpeq_epi16(a, b); }
    static R CmpEq32(R a, R b) { return _mm_cmpeq_epi32(a, b); }
    // Four mask bytes -> each repeated in bytes 0-2 of its pixel, byte 3 zero.
    static R ExpandMask(const uint8_t* m)
    {
        int32_t word;
        // Reads the four mask bytes with no alignment demand.
        __builtin_memcpy(&word, m, 4);
        R t = _mm_cvtsi32_si128(word);
        // Two unpacks repeat each byte four times: m0 m1 m2 m3 becomes m0 m0 m0 m0 m1 m1 m1 m1 and
        // so on.
        t = _mm_unpacklo_epi8(t, t);
        t = _mm_unpacklo_epi16(t, t);
        // Clears byte 3 of each 4-byte pixel, leaving the mask byte in bytes 0-2 as described
        // above.
        return _mm_and_si128(t, _mm_set1_epi32(0x00FFFFFF));
    }
};

}  // namespace

#include "engine/image/LuPixelSimd.inl"

namespace lu_pixel {

const Kernels& Sse2Kernels()
{
    // The SSE2 table is the kVectorKernels that the include builds for this V.
    return kVectorKernels;
}

}  // namespace lu_pixel
