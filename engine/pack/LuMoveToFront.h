// The move-to-front list of the Cocotte decoder: 256 byte values, the most recent first.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace LuMoveToFrontDetail {

// kKeep.above[a] selects the first sixteen entries after position a, which stay where they are.
struct KeepMasks {
    alignas(16) uint8_t above[16][16];
    constexpr KeepMasks() : above()
    {
        for (int a = 0; a < 16; ++a) {
            for (int k = 0; k < 16; ++k)
                above[a][k] = k > a ? 0xFF : 0x00;
        }
    }
};
inline constexpr KeepMasks kKeep{};

// kPick.at[a] selects entry a of the first sixteen.
struct PickMasks {
    alignas(16) uint8_t at[16][16];
    constexpr PickMasks() : at()
    {
        for (int a = 0; a < 16; ++a) {
            for (int k = 0; k < 16; ++k)
                at[a][k] = k == a ? 0xFF : 0x00;
        }
    }
};
inline constexpr PickMasks kPick{};

} // namespace LuMoveToFrontDetail

class LuMoveToFrontList {
public:
    // The identity list: entry k holds the value k.
    LuMoveToFrontList()
    {
        for (int k = 0; k < 256; ++k)
            entries_[k] = static_cast<uint8_t>(k);
    }

    // The list opened for a decoding loop (Open), handed back when the loop is done (Close).
    // The first sixteen entries, where almost every position falls, live in a vector register
    // while the cursor is open: a step there is a few register operations with no branch and no
    // memory access. Deeper positions also move the rest of the list in memory.
    struct Cursor {
#if defined(__SSE2__)
        __m128i head;
#endif
        uint8_t* entries;

        // The entry at position a (0..255), after moving it to the front; the entries before it
        // shift back by one.
        uint8_t Step(uint32_t a)
        {
            a &= 0xFF;
#if defined(__SSE2__)
            if (a < 16) {
                // The entry at a, alone in the low byte: masked out and summed with the other
                // (zero) bytes, all within the register.
                const __m128i pick =
                    _mm_load_si128(reinterpret_cast<const __m128i*>(LuMoveToFrontDetail::kPick.at[a]));
                const __m128i sums = _mm_sad_epu8(_mm_and_si128(head, pick), _mm_setzero_si128());
                const __m128i value = _mm_move_epi64(_mm_add_epi64(sums, _mm_srli_si128(sums, 8)));
                const __m128i keep =
                    _mm_load_si128(reinterpret_cast<const __m128i*>(LuMoveToFrontDetail::kKeep.above[a]));
                const __m128i kept = _mm_and_si128(keep, head);
                const __m128i moved = _mm_andnot_si128(keep, _mm_slli_si128(head, 1));
                head = _mm_or_si128(_mm_or_si128(kept, moved), value);
                return static_cast<uint8_t>(_mm_cvtsi128_si32(value));
            }
            const uint8_t v = entries[a];
            _mm_store_si128(reinterpret_cast<__m128i*>(entries), head);
            ShiftBack(entries + 16, a - 16);
            entries[16] = entries[15];
            head = _mm_or_si128(_mm_slli_si128(head, 1), _mm_cvtsi32_si128(v));
            return v;
#else
            const uint8_t v = entries[a];
            std::memmove(entries + 1, entries, a);
            entries[0] = v;
            return v;
#endif
        }

    private:
#if defined(__SSE2__)
        // Moves l[0..t-1] up by one (l[t] is overwritten): sixteen at a time from the top (each
        // piece is loaded before the piece below it is stored over), then the bottom few with a
        // mask. Reads and writes stay within l[0..max(t, 15)].
        static void ShiftBack(uint8_t* l, uint32_t t)
        {
            uint32_t k = t;
            for (; k >= 16; k -= 16) {
                const __m128i piece = _mm_loadu_si128(reinterpret_cast<const __m128i*>(l + k - 16));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(l + k - 15), piece);
            }
            const __m128i bottom = _mm_loadu_si128(reinterpret_cast<const __m128i*>(l));
            const __m128i keep = _mm_load_si128(reinterpret_cast<const __m128i*>(LuMoveToFrontDetail::kKeep.above[k]));
            const __m128i moved =
                _mm_or_si128(_mm_and_si128(keep, bottom), _mm_andnot_si128(keep, _mm_slli_si128(bottom, 1)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(l), moved);
        }
#endif
    };

    Cursor Open()
    {
#if defined(__SSE2__)
        return {_mm_load_si128(reinterpret_cast<const __m128i*>(entries_)), entries_};
#else
        return {entries_};
#endif
    }
    void Close([[maybe_unused]] const Cursor& cursor)
    {
#if defined(__SSE2__)
        _mm_store_si128(reinterpret_cast<__m128i*>(entries_), cursor.head);
#endif
    }

    uint8_t Step(uint32_t a)
    {
        Cursor cursor = Open();
        const uint8_t v = cursor.Step(a);
        Close(cursor);
        return v;
    }

    // Undoes move-to-front in place.
    void Decode(uint8_t* data, int32_t length)
    {
        Cursor cursor = Open();
        for (int32_t i = 0; i < length; ++i)
            data[i] = cursor.Step(data[i]);
        Close(cursor);
    }

    // The entry at position k without moving it.
    uint8_t At(uint32_t k) const { return entries_[k & 0xFF]; }

private:
    alignas(16) uint8_t entries_[256];
};
