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

    // The symbol whose interval [Low, High) holds the cumulative value t (0..4095). A direct table
    // of all 4096 values, refilled at each rescale, spares the decoder a search per symbol.
    int FindSymbol(uint32_t t) const { return symbolOf_[t]; }
    // The bounds of the symbol holding t, packed as Low | High << 16; read next to FindSymbol so
    // the decoder does not wait for the symbol before it can load its interval.
    uint32_t BoundsOf(uint32_t t) const { return boundsOf_[t]; }

    uint32_t Low(int symbol) const { return cumFreq_[symbol]; }
    uint32_t High(int symbol) const { return cumFreq_[symbol + 1]; }

    // Read-only views for diagnostics and tests.
    int RescaleInterval() const { return rescaleInterval_; }
    int Increment() const { return increment_; }
    int Left() const { return left_; }
    int NextLeft() const { return nextLeft_; }

private:
    bool initialized_ = false;
    bool hasSearchTable_ = false;
    int32_t left_ = 0;
    int32_t nextLeft_ = 0;
    int32_t rescaleInterval_ = 0;
    int32_t increment_ = 0;
    std::array<uint16_t, kSymbolCount + 1> cumFreq_{};
    std::array<uint16_t, kSymbolCount + 1> newFreq_{};
    std::array<uint16_t, kTotal> symbolOf_{};
    std::array<uint32_t, kTotal> boundsOf_{};
};
