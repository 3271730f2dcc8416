#include "engine/pack/LuRangeDecode.h"

#include <exception>
#include <stdexcept>

namespace {
constexpr uint32_t kBottom = 0x800000u;
constexpr uint32_t kMaxCumulative = LuQSModel::kTotal - 1;
} // namespace

bool LuRangeDecode::PrepareCoder()
{
    if (!modelReady_)
        modelReady_ = model_.InitModel(true);
    return modelReady_;
}

bool LuRangeDecode::ResetModel()
{
    if (busy_)
        return false;
    modelReady_ = model_.InitModel(true);
    return modelReady_;
}

bool LuRangeDecode::DecodeBuffer(const uint8_t* input, uint8_t* output, int32_t inputLength, int32_t capacity)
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
        ok = Run(input, output, inputLength, capacity);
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
bool LuRangeDecode::Run(const uint8_t* input, uint8_t* output, int32_t inputLength, int32_t capacity)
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
        while (range <= kBottom) {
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
        if (t > kMaxCumulative)
            t = kMaxCumulative;
        const int s = model.FindSymbol(t);
        const uint32_t bounds = model.BoundsOf(t);
        if (s == LuQSModel::kEndSymbol)
            break;
        output[written++] = static_cast<uint8_t>(s);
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
