// Range encoder: compresses a memory buffer into a memory buffer with an adaptive model.
#pragma once

#include <cstdint>

#include "engine/pack/LuQSModel.h"

// The model adapts across calls: buffers coded one after another with one object must be decoded
// in the same order by one decoder object.
class LuRangeEncode {
public:
    // Initialises the model once; later calls keep the adapted model.
    bool PrepareCoder();
    // Puts the model back to its initial state (what a decoder does on a stored block).
    bool ResetModel();

    // True when the whole input and the stream end fit into the capacity; ResultLength then holds
    // the bytes written. A capacity that is too small answers false with result length 0.
    bool EncodeBuffer(const uint8_t* input, uint8_t* output, int32_t inputLength, int32_t capacity);
    int32_t ResultLength() const { return resultLength_; }

private:
    void Normalize();
    void EncodeSymbol(uint32_t low, uint32_t high);
    void Finish();
    void Put(uint8_t byte)
    {
        if (written_ < capacity_)
            output_[written_++] = byte;
        else
            overflow_ = true;
    }

    LuQSModel model_;
    bool modelReady_ = false;
    bool busy_ = false;
    bool overflow_ = false;
    int32_t resultLength_ = 0;
    uint8_t* output_ = nullptr;
    int32_t written_ = 0;
    int32_t capacity_ = 0;
    uint32_t low_ = 0;
    uint32_t range_ = 0;
    uint32_t pendingBytes_ = 0;
    uint8_t carryByte_ = 0;
    uint32_t byteCount_ = 0;
};
