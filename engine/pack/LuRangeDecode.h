// Range decoder: the exact inverse of LuRangeEncode, with a search table for fast symbol lookup.
#pragma once

#include <cstdint>
#include <exception>
#include <stdexcept>

#include "engine/pack/LuBranchFree.h"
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
    // The same, storing map(symbol) for each decoded symbol: lets a caller fold its next steps
    // (Cocotte's move-to-front, and other work to overlap) into this loop. The model sees the
    // symbols themselves. The map is used in place, so a caller sees the state it leaves.
    template <class Map>
    bool DecodeBuffer(const uint8_t* input, uint8_t* output, int32_t inputLength, int32_t capacity, Map&& map);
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
bool LuRangeDecode::DecodeBuffer(const uint8_t* input, uint8_t* output, int32_t inputLength, int32_t capacity,
                                 Map&& map)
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
// every Cocotte entry, and its speed is the length of the chain of operations from one symbol's
// low and range to the next one's. While at least two input bytes remain, renormalisation reads
// them without per-byte checks: after any symbol the range is at least 2^11, so at most two bytes
// are ever needed. Both candidate results (one byte or two) are formed while the range is still
// being compared, and the comparison only selects between them. The last bytes of the input (and
// the very first renormalisation, which needs three) take the checked path.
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
    // Each renormalisation step shifts low by a byte and appends the low bit of the previous
    // input byte and the top seven bits of the next one; over the window carry|b0|b1 that is a
    // plain bit-field extraction. Only the selections wait for the range.
    auto normalizeFast = [&]() {
        const uint32_t b0 = input[pos];
        const uint32_t b1 = input[pos + 1];
        const uint32_t window = (carryByte << 16) | (b0 << 8) | b1;
        const uint32_t lowOne = (low << 8) | ((window >> 9) & 0xFF);
        const uint32_t lowTwo = (low << 16) | ((window >> 1) & 0xFFFF);
        using LuBranchFree::PickIfAtMost;
        const uint32_t pickedLow = PickIfAtMost(range, kRangeBottom >> 8, lowTwo, lowOne);
        const uint32_t pickedCarry = PickIfAtMost(range, kRangeBottom >> 8, b1, b0);
        const uint32_t pickedRange = PickIfAtMost(range, kRangeBottom >> 8, range << 16, range << 8);
        const uint32_t pickedPos = PickIfAtMost(range, kRangeBottom >> 8, pos + 2, pos + 1);
        low = PickIfAtMost(range, kRangeBottom, pickedLow, low);
        carryByte = PickIfAtMost(range, kRangeBottom, pickedCarry, carryByte);
        pos = static_cast<int32_t>(PickIfAtMost(range, kRangeBottom, pickedPos, static_cast<uint32_t>(pos)));
        range = PickIfAtMost(range, kRangeBottom, pickedRange, range);
    };

    int32_t written = 0;
    LuQSModel& model = model_;
    const uint32_t* lookup = model.LookupTable();
    // The first symbols' entries and bounds, which change only when the model rescales.
    uint32_t e0 = 0, e1 = 0, e2 = 0, e3 = 0, c1 = 0, c2 = 0, c3 = 0, c4 = 0;
    auto loadFront = [&]() {
        c1 = model.Low(1);
        c2 = model.Low(2);
        c3 = model.Low(3);
        c4 = model.Low(4);
        e0 = lookup[0];
        e1 = lookup[c1];
        e2 = lookup[c2];
        e3 = lookup[c3];
    };
    loadFront();
    // Each symbol is decoded from a freshly renormalised state, and the loop stops after the
    // symbol during whose renormalisation the input ran out. The first renormalisation needs
    // three bytes and always takes the checked path; after a symbol, the fast path applies.
    if (capacity > 0)
        normalize();
    while (capacity > 0) {
        help = range >> LuQSModel::kTotalShift;
        // Symbols 0 to 3 make up most of move-to-front output, and low / help falls in the
        // interval of one of them exactly when low < help * Low(4): comparisons with the
        // products pick it, which the processor can predict past instead of waiting for a
        // division.
        uint32_t entry;
        if (low < help * c4) {
            using LuBranchFree::PickIfAtMost;
            entry = PickIfAtMost(help * c1, low, e1, e0);
            entry = PickIfAtMost(help * c2, low, e2, entry);
            entry = PickIfAtMost(help * c3, low, e3, entry);
        } else {
            const uint32_t t = low / help;
            // Past the table lies only the top of the end symbol's interval (or damaged input),
            // where the plain rule clamps to the end symbol's last entry: end there at once.
            if (t > kRangeMaxCumulative)
                break;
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
        const bool rescales = model.Left() <= 0;
        model.UpdateModel(static_cast<int>(s));
        if (rescales)
            loadFront();
        if (written >= capacity || exhausted)
            break;
        if (pos + 2 <= inputLength)
            normalizeFast();
        else
            normalize();
    }
    const uint32_t endLow = model.Low(LuQSModel::kEndSymbol);
    low -= help * endLow;
    range -= help * endLow;
    normalize();

    resultLength_ = (exhausted && pos >= inputLength) ? 0 : written;
    return !exhausted;
}
