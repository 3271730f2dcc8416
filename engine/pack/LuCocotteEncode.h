// Cocotte encoder: block-sorting transform, move-to-front and range coding in blocks of up to 32 KiB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class LuCocotteEncode {
public:
    static constexpr int32_t kMaxBlockData = 32768;

    // The whole stream for data; decoding it with an output length of size gives data back.
    // blockSize (1..32768) is the number of input bytes per block.
    static std::vector<uint8_t> Encode(const uint8_t* data, size_t size, int32_t blockSize = kMaxBlockData);

    // The cyclic block-sorting transform of one block: the last column of the sorted rotations
    // into lastColumn (n bytes), and the row of the unrotated block as the answer.
    static int32_t ForwardTransform(const uint8_t* block, int32_t n, uint8_t* lastColumn);
};
