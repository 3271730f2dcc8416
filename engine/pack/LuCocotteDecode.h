// Streaming decoder of Cocotte streams (kind 2 entries): blocks of range-coded move-to-front output
// of a block-sorting transform.
#pragma once

#include <cstdint>

#include "engine/pack/LuCodecCallbacks.h"
#include "engine/pack/LuMoveToFront.h"
#include "engine/pack/LuRangeDecode.h"

class LuCocotteDecode {
public:
    static constexpr int32_t kMaxBlockData = 32768;
    static constexpr int32_t kBlockHeaderSize = 4;
    static constexpr int32_t kPrimaryIndexSize = 2;

    // True exactly when outputLength bytes were produced and accepted by write. A malformed or
    // truncated stream answers false; blocks written before stay written. No exception leaves.
    bool Decode(int32_t inputLength, int32_t outputLength, const LuReadCallback& read,
                const LuWriteCallback& write, const LuProgressCallback& progress);

    // The inverse transform of one block: symbols = primary index (2 bytes, little-endian) followed
    // by the last column of n bytes. False when n is 0, above kMaxBlockData, or the index is not
    // below n. Exposed for tests and benchmarks.
    static bool InverseTransform(const uint8_t* symbols, int32_t n, uint8_t* output);
    // Undoes move-to-front in place with a list that persists between calls.
    static void MoveToFrontDecode(uint8_t* data, int32_t length, LuMoveToFrontList& list) { list.Decode(data, length); }

private:
    bool Run(int32_t inputLength, int32_t outputLength, const LuReadCallback& read,
             const LuWriteCallback& write, const LuProgressCallback& progress);

    bool busy_ = false;
};

// Convenience for whole buffers: decodes input into exactly outputLength bytes.
bool LuCocotteDecodeBuffer(const uint8_t* input, int32_t inputLength, uint8_t* output, int32_t outputLength);
