#include "engine/pack/LuCrc16.h"

#include <array>

namespace {

// table[0][i] is the classic byte table; tables 1-3 let the loop fold four bytes per step.
constexpr std::array<std::array<uint16_t, 256>, 4> MakeTables()
{
    std::array<std::array<uint16_t, 256>, 4> t{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (c >> 1) ^ 0x8408u : c >> 1;
        t[0][i] = static_cast<uint16_t>(c);
    }
    for (unsigned i = 0; i < 256; ++i) {
        for (int k = 1; k < 4; ++k) {
            const unsigned prev = t[k - 1][i];
            t[k][i] = static_cast<uint16_t>((prev >> 8) ^ t[0][prev & 0xFF]);
        }
    }
    return t;
}

constexpr auto kTables = MakeTables();

} // namespace

uint16_t LuCrc16::Update(uint16_t crc, const void* data, size_t length)
{
    const auto* p = static_cast<const uint8_t*>(data);
    unsigned c = crc;
    while (length >= 4) {
        // The 16-bit register only reaches into the first two bytes; the last two enter fresh.
        const unsigned x = c ^ (p[0] | (p[1] << 8));
        c = kTables[3][x & 0xFF] ^ kTables[2][x >> 8] ^ kTables[1][p[2]] ^ kTables[0][p[3]];
        p += 4;
        length -= 4;
    }
    while (length--)
        c = (c >> 8) ^ kTables[0][(c ^ *p++) & 0xFF];
    return static_cast<uint16_t>(c);
}
