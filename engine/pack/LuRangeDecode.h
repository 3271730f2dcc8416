// Range decoder: the exact inverse of LuRangeEncode, with a search table for fast symbol lookup.
#pragma once

#include <cstdint>

#include "engine/pack/LuQSModel.h"

class LuRangeDecode {
public:
    bool PrepareCoder();
    // Puts the model back to its initial state (done for every stored block of a Cocotte stream).
    bool ResetModel();

    // Decodes until the end symbol or until the capacity is full. False when the input runs out
    // before the end (bytes past it read as 0), when it is shorter than 2 bytes, or on a model error.
    // Callers that know the exact decoded length must also compare ResultLength with it.
    bool DecodeBuffer(const uint8_t* input, uint8_t* output, int32_t inputLength, int32_t capacity);
    int32_t ResultLength() const { return resultLength_; }

private:
    bool Run(const uint8_t* input, uint8_t* output, int32_t inputLength, int32_t capacity);

    LuQSModel model_;
    bool modelReady_ = false;
    bool busy_ = false;
    int32_t resultLength_ = 0;
};
