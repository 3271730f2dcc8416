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
// The smallest range a decoded symbol can leave: help (at least 2^23 >> 12) times a frequency >= 1.
constexpr uint32_t kRangeAfterSymbol = (kRangeBottom + 1) >> LuQSModel::kTotalShift;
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
// every Cocotte entry. While at least two input bytes remain, renormalisation reads them without
// per-byte checks and without branches: after any symbol the range is at least 2^11, so at most
// two bytes are ever needed, and the count follows from the range alone. The last bytes of the
// input (and the very first renormalisation, which needs three) take the checked path.
template <class Map>
bool LuRangeDecode::Run(const uint8_t* input, uint8_t* output, int32_t inputLength, int32_t capacity, Map& map)
{
    using namespace LuRangeDecodeDetail;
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
        while (range <= kRangeBottom) {
            low = (low << 8) | ((carryByte << 7) & 0xFF);
            carryByte = next();
            low |= carryByte >> 1;
            range <<= 8;
        }
    };
    // Up to two renormalisation steps at once. Each step shifts low by a byte and appends the
    // low bit of the previous input byte and the top seven bits of the next one; over the window
    // carry|b0|b1 that is a plain bit-field extraction.
    auto normalizeFast = [&]() {
        const uint32_t steps =
            static_cast<uint32_t>(range <= kRangeBottom) + static_cast<uint32_t>(range <= (kRangeBottom >> 8));
        const uint32_t window = (carryByte << 16) | (static_cast<uint32_t>(input[pos]) << 8) | input[pos + 1];
        const uint32_t shift = steps * 8;
        const uint32_t rest = 16 - shift;
        low = (low << shift) | ((window >> (rest + 1)) & ((1u << shift) - 1));
        carryByte = (window >> rest) & 0xFF;
        range <<= shift;
        pos += static_cast<int32_t>(steps);
    };

    int32_t written = 0;
    LuQSModel& model = model_;
    const uint32_t* lookup = model.LookupTable();
    while (written < capacity && !exhausted) {
        if (range >= kRangeAfterSymbol && pos + 2 <= inputLength)
            normalizeFast();
        else
            normalize();
        help = range >> LuQSModel::kTotalShift;
        // Symbol 0 is the most common by far in move-to-front output, and low / help falls in its
        // interval exactly when low < help * Low(1): one multiplication the processor can predict
        // past instead of waiting for a division.
        uint32_t entry = lookup[0];
        if (low >= help * LuQSModel::EntryFrequency(entry)) {
            uint32_t t = low / help;
            t = t > kRangeMaxCumulative ? kRangeMaxCumulative : t;
            entry = lookup[t];
        }
        const uint32_t frequency = LuQSModel::EntryFrequency(entry);
        if (frequency == 0)
            break; // the end symbol
        const uint32_t s = LuQSModel::EntrySymbol(entry);
        output[written++] = map(s);
        // Only the end symbol reaches the top of the range, so range = help * frequency here.
        low -= help * LuQSModel::EntryLow(entry);
        range = help * frequency;
        model.UpdateModel(static_cast<int>(s));
    }
    const uint32_t endLow = model.Low(LuQSModel::kEndSymbol);
    low -= help * endLow;
    range -= help * endLow;
    normalize();

    resultLength_ = (exhausted && pos >= inputLength) ? 0 : written;
    return !exhausted;
}
