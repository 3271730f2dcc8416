// Row work of the picture decoders, sixteen bytes at a time where the processor has SSE2.
#include "engine/image/LuDecodeRows.h"

#include <new>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void LuClearFourthBytes(uint8_t* row, size_t count)
{
    size_t x = 0;
#if defined(__SSE2__)
    // On little-endian x86 each 32-bit lane holds one pixel, and this mask keeps its first three
    // bytes.
    const __m128i keep = _mm_set1_epi32(0x00FFFFFF);
    // Each step handles four pixels, 16 bytes; the scalar loop below finishes the remaining 0-3
    // pixels.
    for (; x + 4 <= count; x += 4) {
        __m128i* p = reinterpret_cast<__m128i*>(row + x * 4);
        _mm_storeu_si128(p, _mm_and_si128(_mm_loadu_si128(p), keep));
    }
#endif
    for (; x < count; ++x)
        row[x * 4 + 3] = 0;
}

void LuCopyClearingFourth(const uint8_t* from, uint8_t* to, size_t count)
{
    size_t x = 0;
#if defined(__SSE2__)
    const __m128i keep = _mm_set1_epi32(0x00FFFFFF);
    // Streaming stores need a 16-byte-aligned address. Because x advances 16 bytes at a time,
    // every store stays aligned when `to` is; `from` may be unaligned.
    if (reinterpret_cast<uintptr_t>(to) % 16 == 0) {
        for (; x + 4 <= count; x += 4) {
            const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x * 4));
            _mm_stream_si128(reinterpret_cast<__m128i*>(to + x * 4), _mm_and_si128(pixels, keep));
        }
        // Streamed stores are ordered before whatever this thread writes next (a picture may be
        // handed to another thread once it is loaded).
        _mm_sfence();
    } else {
        for (; x + 4 <= count; x += 4) {
            const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x * 4));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x * 4), _mm_and_si128(pixels, keep));
        }
    }
#endif
    for (; x < count; ++x) {
        to[x * 4] = from[x * 4];
        to[x * 4 + 1] = from[x * 4 + 1];
        to[x * 4 + 2] = from[x * 4 + 2];
        to[x * 4 + 3] = 0;
    }
}

void LuFourthBytes(const uint8_t* row, uint8_t* out, size_t count)
{
    size_t x = 0;
#if defined(__SSE2__)
    // Sixteen pixels become sixteen bytes: the alpha words are shifted down and packed twice.
    for (; x + 16 <= count; x += 16) {
        const __m128i* p = reinterpret_cast<const __m128i*>(row + x * 4);
        const __m128i a = _mm_srli_epi32(_mm_loadu_si128(p), 24);
        const __m128i b = _mm_srli_epi32(_mm_loadu_si128(p + 1), 24);
        const __m128i c = _mm_srli_epi32(_mm_loadu_si128(p + 2), 24);
        const __m128i d = _mm_srli_epi32(_mm_loadu_si128(p + 3), 24);
        // Alpha values are 0-255, so neither the signed 32-to-16 pack nor the unsigned 16-to-8
        // pack changes them, and the bytes come out in pixel order.
        const __m128i words = _mm_packs_epi32(a, b);
        const __m128i words2 = _mm_packs_epi32(c, d);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(words, words2));
    }
#endif
    for (; x < count; ++x)
        out[x] = row[x * 4 + 3];
}

bool LuHotRows::Allocate(size_t bytes, size_t count)
{
    // Rows are rounded up to 32 bytes, e.g. 100 bytes gives a stride of 128.
    stride_ = (bytes + 31) & ~size_t{31};
    // The 48 spare bytes cover up to 31 bytes to reach a 32-byte boundary plus the 16-byte offset.
    block_.reset(new (std::nothrow) uint8_t[stride_ * count + 48]);
    if (!block_)
        return false;
    const uintptr_t start = reinterpret_cast<uintptr_t>(block_.get());
    const uintptr_t aligned = (start + 31) & ~uintptr_t{31};
    // Since the stride is a multiple of 32, every row keeps the same 16-past-32 placement.
    first_ = block_.get() + (aligned - start) + 16;
    return true;
}
