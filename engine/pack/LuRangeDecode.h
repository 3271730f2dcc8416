// Range decoder: the exact inverse of LuRangeEncode, with a search table for fast symbol lookup.
#pragma once

#include <cstdint>
#include <exception>
#include <stdexcept>

#include "engine/pack/LuQSModel.h"

class LuRangeDecode {
public:
    bool PrepareCoder();
    // Puts the model back to its initial state (done for every stored block of a Cocotte stream).
    bool ResetModel();

    // Decodes until the end symbol or until the capacity is full. False when the input runs out
    // before the end (bytes past it read as 0), when it is shorter than 2 bytes, or on a model error.
    // Callers that know the exact decoded length must also compare ResultLength with it.
    bool DecodeBuffer(const uint8_t* input, uint8_t* output, int32_t inputLength, int32_t capacity)
    {
        return DecodeBuffer(input, output, inputLength, capacity, [](uint32_t s) { return static_cast<uint8_t>(s); });
    }
    // The same, storing map(symbol) for each decoded symbol: lets a caller fold its next step
    // (Cocotte's move-to-front) into this loop. The model sees the symbols themselves.
    template <class Map>
    bool DecodeBuffer(const uint8_t* input, uint8_t* output, int32_t inputLength, int32_t capacity, Map map);
    int32_t ResultLength() const { return resultLength_; }

private:
    template <class Map>
    bool Run(const uint8_t* input, uint8_t* output, int32_t inputLength, int32_t capacity, Map& map);

    LuQSModel model_;
    bool modelReady_ = false;
    bool busy_ = false;
    int32_t resultLength_ = 0;
};

namespace LuRangeDecodeDetail {
constexpr uint32_t kRangeBottom = 0x800000u;
constexpr uint32_t kRangeMaxCumulative = LuQSModel::kTotal - 1;
} // namespace LuRangeDecodeDetail

template <class Map>
bool LuRangeDecode::DecodeBuffer(const uint8_t* input, uint8_t* output, int32_t inputLength, int32_t capacity, Map map)
{
    if (inputLength <= 0) {
        resultLength_ = 0;
        return true;
    }
    if (!modelReady_ || busy_ || !model_.IsInitialized())
        return false;
    busy_ = true;
    bool ok = false;
    try {
        ok = Run(input, output, inputLength, capacity, map);
    } catch (const std::exception&) {
        ok = false;
        resultLength_ = 0;
        modelReady_ = model_.IsInitialized();
    }
    busy_ = false;
    return ok;
}

// The state lives in locals so the compiler keeps it in registers; this loop is the hot path of
// every Cocotte entry.
template <class Map>
bool LuRangeDecode::Run(const uint8_t* input, uint8_t* output, int32_t inputLength, int32_t capacity, Map& map)
{
    resultLength_ = 0;
    if (inputLength < 2)
        return false;
    int32_t pos = 0;
    bool exhausted = false;
    auto next = [&]() -> uint32_t {
        if (pos < inputLength)
            return input[pos++];
        exhausted = true;
        return 0;
    };
    uint32_t help = 0;
    next(); // the encoder's first byte never carries information
    uint32_t carryByte = next();
    uint32_t low = carryByte >> 1;
    uint32_t range = 0x80;
    auto normalize = [&]() {
        if (range == 0)
            throw std::logic_error("LuRangeDecode : Range Is Zero");
        while (range <= LuRangeDecodeDetail::kRangeBottom) {
            low = (low << 8) | ((carryByte << 7) & 0xFF);
            carryByte = next();
            low |= carryByte >> 1;
            range <<= 8;
        }
    };

    int32_t written = 0;
    LuQSModel& model = model_;
    while (written < capacity && !exhausted) {
        normalize();
        help = range >> LuQSModel::kTotalShift;
        uint32_t t = low / help;
        if (t > LuRangeDecodeDetail::kRangeMaxCumulative)
            t = LuRangeDecodeDetail::kRangeMaxCumulative;
        const int s = model.FindSymbol(t);
        const uint32_t bounds = model.BoundsOf(t);
        if (s == LuQSModel::kEndSymbol)
            break;
        output[written++] = map(static_cast<uint32_t>(s));
        const uint32_t lo = bounds & 0xFFFF;
        const uint32_t hi = bounds >> 16;
        low -= help * lo;
        if (hi < LuQSModel::kTotal)
            range = help * (hi - lo);
        else
            range -= help * lo;
        model.UpdateModel(s);
    }
    const uint32_t endLow = model.Low(LuQSModel::kEndSymbol);
    low -= help * endLow;
    range -= help * endLow;
    normalize();

    resultLength_ = (exhausted && pos >= inputLength) ? 0 : written;
    return !exhausted;
}
