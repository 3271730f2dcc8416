/*
 * Range-encodes bytes against an adaptive LuQSModel. EncodeBuffer resets the coder state, codes
 * each byte by its cumulative bounds and then updates the model, codes the end symbol, and calls
 * Finish. Normalize shifts out bytes whenever the range falls to kBottom or below. It holds the
 * latest top byte in carryByte_ and counts undecided bytes in pendingBytes_ until a carry is
 * settled. Put writes into the caller's buffer and sets overflow_ instead of writing past the
 * capacity.
 */
#include "engine/pack/LuRangeEncode.h"

#include <exception>
#include <stdexcept>

namespace {
constexpr uint32_t kTop = 0x80000000u;
constexpr uint32_t kBottom = 0x800000u;
constexpr int kShiftBits = 23;
constexpr uint32_t kCarryLimit = 0x7F800000u; // 0xFF << 23: below it no later carry can reach
} // namespace

bool LuRangeEncode::PrepareCoder()
{
    if (!modelReady_)
        modelReady_ = model_.InitModel(false);
    return modelReady_;
}

bool LuRangeEncode::ResetModel()
{
    if (busy_)
        return false;
    modelReady_ = model_.InitModel(false);
    return modelReady_;
}

void LuRangeEncode::Normalize()
{
    if (range_ == 0)
        throw std::logic_error("LuRangeEncode : Range Is Zero");
    while (range_ <= kBottom) {
        // No carry can reach the held byte anymore. It is emitted as is, and the pending bytes
        // resolve to 0xFF.
        if (low_ < kCarryLimit) {
            Put(carryByte_);
            for (; pendingBytes_ != 0; --pendingBytes_)
                Put(0xFF);
            carryByte_ = static_cast<uint8_t>(low_ >> kShiftBits);
        } else if (low_ & kTop) {
            Put(static_cast<uint8_t>(carryByte_ + 1));
            for (; pendingBytes_ != 0; --pendingBytes_)
                Put(0x00);
            carryByte_ = static_cast<uint8_t>(low_ >> kShiftBits);
        } else {
            // The byte could still be hit by a carry, so it is only counted.
            ++pendingBytes_;
        }
        range_ <<= 8;
        // Bits 23 to 31 have just been settled; the lower 23 bits move up by a byte.
        low_ = (low_ & (kBottom - 1)) << 8;
        ++byteCount_;
    }
}

void LuRangeEncode::EncodeSymbol(uint32_t lo, uint32_t hi)
{
    Normalize();
    // The range is split into 4096 units. For example, the starting range 0x80000000 gives r =
    // 0x80000.
    const uint32_t r = range_ >> LuQSModel::kTotalShift;
    low_ += r * lo;
    // A symbol reaching the top of the total takes all the remaining range, so the remainder lost
    // to the truncated division is not wasted.
    if (hi < LuQSModel::kTotal)
        range_ = r * (hi - lo);
    else
        range_ -= r * lo;
}

void LuRangeEncode::Finish()
{
    Normalize();
    // The five bytes Finish writes are counted before the count is used to round the last byte and
    // stored as a 24-bit trailer.
    byteCount_ += 5;
    uint32_t t = low_ >> kShiftBits;
    if ((low_ & (kBottom - 1)) >= (byteCount_ >> 1))
        ++t;
    // The rounded top byte overflowed, which is a carry into the held byte.
    if (t > 0xFF) {
        Put(static_cast<uint8_t>(carryByte_ + 1));
        for (; pendingBytes_ != 0; --pendingBytes_)
            Put(0x00);
    } else {
        Put(carryByte_);
        for (; pendingBytes_ != 0; --pendingBytes_)
            Put(0xFF);
    }
    Put(static_cast<uint8_t>(t));
    // The low 24 bits of the count are written most significant first.
    Put(static_cast<uint8_t>(byteCount_ >> 16));
    Put(static_cast<uint8_t>(byteCount_ >> 8));
    Put(static_cast<uint8_t>(byteCount_));
}

bool LuRangeEncode::EncodeBuffer(const uint8_t* input, uint8_t* output, int32_t inputLength, int32_t capacity)
{
    if (inputLength <= 0) {
        resultLength_ = 0;
        return true;
    }
    if (!modelReady_ || busy_ || !model_.IsInitialized())
        return false;
    busy_ = true;
    output_ = output;
    capacity_ = capacity < 0 ? 0 : capacity;
    written_ = 0;
    overflow_ = false;
    low_ = 0;
    range_ = kTop;
    carryByte_ = 0;
    pendingBytes_ = 0;
    byteCount_ = 0;
    bool ok = false;
    try {
        // Coding stops at the first overflow, since nothing further can fit.
        for (int32_t i = 0; i < inputLength && !overflow_; ++i) {
            const int s = input[i];
            EncodeSymbol(model_.Low(s), model_.High(s));
            model_.UpdateModel(s);
        }
        EncodeSymbol(model_.Low(LuQSModel::kEndSymbol), LuQSModel::kTotal);
        Finish();
        ok = !overflow_;
    } catch (const std::exception&) {
        ok = false;
        modelReady_ = model_.IsInitialized();
    }
    resultLength_ = ok ? written_ : 0;
    busy_ = false;
    return ok;
}
