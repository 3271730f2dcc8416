// The archive checksum: a reflected CRC-16 (polynomial 0x8408, start 0xFFFF, no final XOR).
#pragma once

#include <cstddef>
#include <cstdint>

class LuCrc16 {
public:
    static constexpr uint16_t kInit = 0xFFFF;

    // Continues a checksum over more bytes; start with kInit and feed the blocks in file order.
    static uint16_t Update(uint16_t crc, const void* data, size_t length);
    static uint16_t Of(const void* data, size_t length) { return Update(kInit, data, length); }
};
