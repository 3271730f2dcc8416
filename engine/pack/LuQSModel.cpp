#include "engine/pack/LuQSModel.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Starting counts: a guess at the shape of move-to-front output (small values common). They sum
// to the model total, and the coded format depends on every one of them.
struct InitialRun {
    int last;
    uint16_t count;
};
constexpr InitialRun kInitialRuns[] = {
    {0, 1400}, {1, 640},  {2, 320},  {3, 240},  {4, 160},  {5, 120},  {6, 80},
    {7, 64},   {8, 48},   {9, 40},   {10, 32},  {11, 24},  {15, 20},  {19, 16},
    {25, 12},  {31, 8},   {47, 6},   {63, 5},   {95, 4},   {133, 3},  {256, 2},
};

} // namespace

bool LuQSModel::InitModel(bool decoding)
{
    hasSearchTable_ = decoding;
    rescaleInterval_ = (kSymbolCount >> 4) | 2;
    nextLeft_ = 0;
    left_ = 0;
    increment_ = 0;
    int symbol = 0;
    for (const InitialRun& run : kInitialRuns) {
        for (; symbol <= run.last; ++symbol)
            newFreq_[symbol] = run.count;
    }
    newFreq_[kSymbolCount] = 0;
    cumFreq_.fill(0);
    cumFreq_[kSymbolCount] = static_cast<uint16_t>(kTotal);
    lookup_.fill({});
    symbolAtLow_.fill(0);
    initialized_ = true;
    Rescale();
    return true;
}

void LuQSModel::Rescale()
{
    if (nextLeft_ > 0) {
        // Second phase of the interval: the remainder is spread one extra count at a time.
        ++increment_;
        left_ = nextLeft_;
        nextLeft_ = 0;
        return;
    }
    if (rescaleInterval_ < kTargetRescale)
        rescaleInterval_ = std::min(2 * rescaleInterval_, kTargetRescale);

    uint32_t c = kTotal;
    int32_t missing = static_cast<int32_t>(kTotal);
    for (int i = kSymbolCount - 1; i >= 1; --i) {
        uint32_t t = newFreq_[i];
        c -= t;
        cumFreq_[i] = static_cast<uint16_t>(c);
        t = (t >> 1) | 1;
        missing -= static_cast<int32_t>(t);
        newFreq_[i] = static_cast<uint16_t>(t);
    }
    if (c != newFreq_[0]) {
        Release();
        throw std::logic_error("LuQSModel : Error in rescale frequency counts");
    }
    newFreq_[0] = static_cast<uint16_t>((newFreq_[0] >> 1) | 1);
    missing -= newFreq_[0];
    increment_ = missing / rescaleInterval_;
    nextLeft_ = missing % rescaleInterval_;
    left_ = rescaleInterval_ - nextLeft_;

    if (hasSearchTable_)
        FillLookup();
}

void LuQSModel::FillLookup()
{
    uint32_t low = 0;
    for (int s = 0; s < kSymbolCount; ++s) {
        const uint32_t high = cumFreq_[s + 1];
        const uint16_t frequency = static_cast<uint16_t>(s == kEndSymbol ? 0 : high - low);
        if (s != kEndSymbol)
            symbolAtLow_[low] = static_cast<uint8_t>(s);
        // Eight entries at once, and more only for the wider intervals: a step past High is
        // overwritten by the next symbol, and the last one lands in the table's padding.
        const LookupEntry entry{static_cast<uint16_t>(low), frequency};
        LookupEntry* at = lookup_.data() + low;
        LookupEntry* const end = lookup_.data() + high;
        do {
            for (uint32_t i = 0; i < kLookupPad; ++i)
                at[i] = entry;
            at += kLookupPad;
        } while (at < end);
        low = high;
    }
}
