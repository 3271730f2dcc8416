// One move-to-front step on a 256-byte list, shared by the Cocotte decoder's loops.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace LuMoveToFront {

#if defined(__SSE2__)
// kKeep[a] selects the list entries after position a, which stay where they are.
struct KeepMasks {
    alignas(16) uint8_t keep[16][16];
    constexpr KeepMasks() : keep()
    {
        for (int a = 0; a < 16; ++a) {
            for (int i = 0; i < 16; ++i)
                keep[a][i] = i > a ? 0xFF : 0x00;
        }
    }
};
inline constexpr KeepMasks kKeep{};
#endif

// The entry at position a, after moving it to the front (the entries before it shift back).
inline uint8_t Step(uint8_t* l, uint32_t a)
{
    const uint8_t v = l[a];
#if defined(__SSE2__)
    // No test for a == 0: the masked move below leaves the list as it is then, and a branch on
    // the most common but unpredictable value costs more than the store.
    // Entries move up by one sixteen at a time from the top (each piece is loaded before the
    // piece below it is stored over), then the bottom few with a mask; the front is written
    // as one 16-byte store so the next step's load is forwarded from a single store.
    uint32_t k = a;
    for (; k >= 16; k -= 16) {
        const __m128i piece = _mm_loadu_si128(reinterpret_cast<const __m128i*>(l + k - 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(l + k - 15), piece);
    }
    const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(l));
    const __m128i keep = _mm_load_si128(reinterpret_cast<const __m128i*>(kKeep.keep[k]));
    __m128i moved = _mm_or_si128(_mm_and_si128(keep, head), _mm_andnot_si128(keep, _mm_slli_si128(head, 1)));
    moved = _mm_insert_epi16(moved, (_mm_extract_epi16(moved, 0) & 0xFF00) | v, 0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(l), moved);
#else
    if (a == 0)
        return v;
    std::memmove(l + 1, l, a);
    l[0] = v;
#endif
    return v;
}

} // namespace LuMoveToFront
