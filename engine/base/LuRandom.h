// Engine foundation: the additive lagged-Fibonacci random number generator.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Starts from a fixed table (Fibonacci numbers F(33) ... F(2) mod 65536), so the sequence is the
// same on every run until the application advances it by a clock-derived count.
class LuRandom {
public:
    LuRandom();

    uint16_t Next();
    // Uniform in [0, n), by drawing masked values until one is below n; n <= 1 gives 0.
    int32_t Below(int32_t n);
    void Advance(uint32_t times);

    uint16_t TableAt(int32_t i) const { return table_.at(static_cast<size_t>(i)); }

    // The application's shared instance (used from the game thread).
    static LuRandom& Global();

private:
    std::array<uint16_t, 32> table_;
    int32_t a_ = 0;
    int32_t b_ = 7;
};
