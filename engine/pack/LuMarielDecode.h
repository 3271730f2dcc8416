// Streaming decoder of Mariel streams (kind 1 entries): byte-aligned LZ tokens in 32-flag groups.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/pack/LuCodecCallbacks.h"

class LuMarielDecode {
public:
    static constexpr int32_t kHistorySize = 1536;
    static constexpr int32_t kPendingSize = 32768;
    static constexpr int32_t kFlushAbove = 16384;
    static constexpr int32_t kInputPiece = 16384;
    static constexpr int32_t kInputReserve = 256;

    // True exactly when outputLength bytes were produced and accepted by write. A malformed or
    // truncated stream answers false; what was written before stays written. No exception leaves.
    bool Decode(int32_t inputLength, int32_t outputLength, const LuReadCallback& read,
                const LuWriteCallback& write, const LuProgressCallback& progress);

private:
    bool Run();
    void Refill();
    void Flush(bool final);
    void Progress();
    void CopyMatch(uint32_t length, uint32_t distance);

    bool busy_ = false;
    int32_t inputLength_ = 0;
    int32_t outputLength_ = 0;
    std::vector<uint8_t> input_;
    std::vector<uint8_t> output_;
    int64_t inputOffset_ = 0; // input position of input_[0]
    int64_t loaded_ = 0;      // input bytes delivered by the read callback so far
    int32_t readPos_ = 0;     // next unconsumed byte in input_
    int32_t readEnd_ = 0;     // end of the loaded bytes in input_
    int32_t writePos_ = 0;    // next free byte in output_ (pending area starts at kHistorySize)
    int64_t written_ = 0;     // output bytes handed to the write callback
    const LuReadCallback* read_ = nullptr;
    const LuWriteCallback* write_ = nullptr;
    const LuProgressCallback* progress_ = nullptr;
};

// Convenience for whole buffers: decodes input into exactly output.size() bytes.
bool LuMarielDecodeBuffer(const uint8_t* input, int32_t inputLength, uint8_t* output, int32_t outputLength);
