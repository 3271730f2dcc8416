// Range decoder: the exact inverse of LuRangeEncode, with a search table for fast symbol lookup.
#pragma once

#include <cstddef>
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

// n / d for d > 0, as a 64-bit value that can index memory at once: a plain 32-bit division
// leaves the compiler to widen the quotient with one more instruction on the decoder's path.
inline uint64_t Divide(uint32_t n, uint32_t d)
{
#if defined(__GNUC__) && defined(__x86_64__)
    uint64_t quotient;
    uint32_t remainder;
    asm("divl %[d]" : "=a"(quotient), "=d"(remainder) : "a"(n), "d"(0u), [d] "r"(d) : "cc");
    return quotient;
#else
    return n / d;
#endif
}

// The Low and the frequency of lookup entry t, each loaded straight from the table: the compiler
// would otherwise form the entry's address first, again one more step on the path.
inline void LoadEntry(const LuQSModel::LookupTableType& table, uint64_t t, uint32_t& low, uint32_t& frequency)
{
#if defined(__GNUC__) && defined(__x86_64__)
    static_assert(sizeof(LuQSModel::LookupEntry) == 4 && offsetof(LuQSModel::LookupEntry, frequency) == 2);
    asm("movzwl (%[base],%[t],4), %[low]\n\tmovzwl 2(%[base],%[t],4), %[frequency]"
        : [low] "=&r"(low), [frequency] "=r"(frequency)
        : [base] "r"(table.data()), [t] "r"(t), "m"(table));
#else
    low = table[t].low;
    frequency = table[t].frequency;
#endif
}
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
// low and help (range / 4096) to the next one's: the division, the table load, the products with
// the symbol's bounds and one selection. Renormalisation after a symbol needs one byte at most
// except when the range falls to 2^15 or below, which is rare; the common cases form both
// candidate states from the old state and the symbol's bounds while the new range is still being
// multiplied, and the range only selects between them. Two bytes, the last byte of the input and
// the very first renormalisation (which needs three) take the checked path.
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
    uint8_t* out = output;
    // The loop stops when the output is full, or after the symbol during whose renormalisation the
    // input ran out.
    uint8_t* outStop = output + (capacity > 0 ? capacity : 0);
    LuQSModel& model = model_;
    const LuQSModel::LookupTableType& lookup = model.LookupTable();
    const uint8_t* symbolAtLow = model.SymbolAtLow();
    if (capacity > 0) {
        normalize();
        if (exhausted)
            outStop = out + 1;
    }
    help = range >> LuQSModel::kTotalShift;
    while (out < outStop) {
        // Every symbol takes the division. Settling the common small symbols with comparisons
        // instead was tried: the branch between the two ways follows the data, and its misses
        // cost more than the division they save.
        const uint64_t t = Divide(low, help);
        // Past the table lies only the top of the end symbol's interval (or damaged input), where
        // the plain rule clamps to the end symbol's last entry: end there at once.
        if (t > kRangeMaxCumulative)
            break;
        uint32_t symbolLow;
        uint32_t frequency;
        LoadEntry(lookup, t, symbolLow, frequency);
        if (frequency == 0)
            break; // the end symbol
        const uint32_t s = symbolAtLow[symbolLow];
        *out++ = map(s);
        const uint32_t rangeAfter = help * frequency;
        const uint32_t lowAfter = low - help * symbolLow;
        if (out == outStop) {
            // The end check after the loop starts from the state before renormalisation.
            low = lowAfter;
            range = rangeAfter;
            model.UpdateModel(static_cast<int>(s));
            break;
        }
        if (pos < inputLength && rangeAfter > (kRangeBottom >> 8)) {
            // At most one byte is needed. Both candidates for the renormalised state are formed
            // from the old state and the symbol's bounds at once, and the new range only selects
            // between them: low shifted by a byte takes the low bit of the carried byte and the
            // top seven bits of the next one, and its subtraction is made on the shifted values.
            const uint32_t next = input[pos];
            const uint32_t shiftedLow = ((low << 8) | ((carryByte << 7) & 0xFF) | (next >> 1)) - (help << 8) * symbolLow;
            using LuBranchFree::PickIfAtMost;
            low = PickIfAtMost(rangeAfter, kRangeBottom, shiftedLow, lowAfter);
            help = PickIfAtMost(rangeAfter, kRangeBottom, rangeAfter >> (LuQSModel::kTotalShift - 8),
                                rangeAfter >> LuQSModel::kTotalShift);
            range = PickIfAtMost(rangeAfter, kRangeBottom, rangeAfter << 8, rangeAfter);
            carryByte = PickIfAtMost(rangeAfter, kRangeBottom, next, carryByte);
            pos = static_cast<int32_t>(PickIfAtMost(rangeAfter, kRangeBottom, static_cast<uint32_t>(pos + 1),
                                                    static_cast<uint32_t>(pos)));
        } else {
            low = lowAfter;
            range = rangeAfter;
            normalize();
            help = range >> LuQSModel::kTotalShift;
            if (exhausted)
                outStop = out + 1;
        }
        // The model learns the symbol after the state has moved on, so that the symbol's bounds
        // are used up before the update's own work.
        model.UpdateModel(static_cast<int>(s));
    }
    const int32_t written = static_cast<int32_t>(out - output);
    const uint32_t endLow = model.Low(LuQSModel::kEndSymbol);
    low -= help * endLow;
    range -= help * endLow;
    normalize();

    resultLength_ = (exhausted && pos >= inputLength) ? 0 : written;
    return !exhausted;
}
