// The adaptive quasi-static frequency model over 257 symbols shared by the range encoder and decoder.
#pragma once

#include <array>
#include <cstdint>

class LuQSModel {
public:
    static constexpr int kSymbolCount = 257;
    static constexpr int kEndSymbol = 256;
    static constexpr int kTotalShift = 12;
    static constexpr uint32_t kTotal = 1u << kTotalShift;
    static constexpr int kTargetRescale = 2000;

    // Loads the initial frequencies and runs the first rescale; a decoding model also keeps the
    // lookup table that FindSymbol needs. The tables live inside the object, so this cannot fail.
    bool InitModel(bool decoding);
    void Release() { initialized_ = false; }
    bool IsInitialized() const { return initialized_; }

    // Throws std::logic_error when the gathered counts no longer add up (the model is then released).
    void Rescale();

    void UpdateModel(int symbol)
    {
        if (left_ <= 0)
            Rescale();
        --left_;
        newFreq_[symbol] = static_cast<uint16_t>(newFreq_[symbol] + increment_);
    }

    // The symbol whose interval [Low, High) holds the cumulative value t (0..4095).
    int FindSymbol(uint32_t t) const
    {
        const LookupEntry e = lookup_[t];
        return e.frequency == 0 ? kEndSymbol : symbolAtLow_[e.low];
    }
    // A direct table of all 4096 cumulative values, refilled at each rescale, spares the decoder a
    // search per symbol: each entry holds the Low and the frequency of the symbol whose interval
    // holds the value, as two 16-bit halves that the decoder loads separately, so that both come
    // straight from memory. The end symbol's entries carry frequency 0, which no byte can have
    // (every count is at least 1). The byte itself is looked up by its Low, which no two bytes
    // share.
    struct LookupEntry {
        uint16_t low;
        uint16_t frequency;
    };
    // Room after the last value for the fill's whole steps of eight entries.
    static constexpr uint32_t kLookupPad = 8;
    using LookupTableType = std::array<LookupEntry, kTotal + kLookupPad>;
    const LookupTableType& LookupTable() const { return lookup_; }
    const uint8_t* SymbolAtLow() const { return symbolAtLow_.data(); }

    uint32_t Low(int symbol) const { return cumFreq_[symbol]; }
    uint32_t High(int symbol) const { return cumFreq_[symbol + 1]; }

    // Read-only views for diagnostics and tests.
    int RescaleInterval() const { return rescaleInterval_; }
    int Increment() const { return increment_; }
    int Left() const { return left_; }
    int NextLeft() const { return nextLeft_; }

private:
    void FillLookup();

    bool initialized_ = false;
    bool hasSearchTable_ = false;
    int32_t left_ = 0;
    int32_t nextLeft_ = 0;
    int32_t rescaleInterval_ = 0;
    int32_t increment_ = 0;
    std::array<uint16_t, kSymbolCount + 1> cumFreq_{};
    std::array<uint16_t, kSymbolCount + 1> newFreq_{};
    LookupTableType lookup_{};
    std::array<uint8_t, kTotal> symbolAtLow_{};
};
