/*
 * Builds the fixed starting table and steps the generator. Each Next adds table_[b_] into
 * table_[a_], then moves both indices down by one with wraparound. Global is created on its first
 * use.
 */
#include "engine/base/LuRandom.h"

LuRandom::LuRandom()
{
    // table[i] = F(33 - i) mod 65536 with F(1) = F(2) = 1.
    uint16_t previous = 1; // F(1)
    uint16_t current = 1;  // F(2)
    table_[31] = current;
    for (int32_t i = 30; i >= 0; --i) {
        // Walking i down from 30 gives table_[30] = 2 and table_[29] = 3, continuing up to F(33)
        // at index 0.
        uint16_t next = static_cast<uint16_t>(previous + current);
        previous = current;
        current = next;
        table_[static_cast<size_t>(i)] = current;
    }
}

uint16_t LuRandom::Next()
{
    uint16_t& slot = table_[static_cast<size_t>(a_)];
    slot = static_cast<uint16_t>(slot + table_[static_cast<size_t>(b_)]);
    uint16_t result = slot;
    // The indices start 7 apart (0 and 7) and step together, wrapping 0 to 31, so the gap never
    // changes. The first call adds table_[7] into table_[0].
    a_ = a_ == 0 ? 31 : a_ - 1;
    b_ = b_ == 0 ? 31 : b_ - 1;
    return result;
}

int32_t LuRandom::Below(int32_t n)
{
    // n <= 1 has only one answer; drawing for n <= 0 could never end.
    if (n <= 1)
        return 0;
    uint32_t mask = 0;
    // For n = 10, n - 1 = 9 (binary 1001) gives mask 15, so draws of 10 to 15 are discarded and
    // drawn again.
    for (uint32_t rest = static_cast<uint32_t>(n - 1); rest != 0; rest >>= 1)
        mask = (mask << 1) | 1;
    for (;;) {
        int32_t value = static_cast<int32_t>(Next() & mask);
        if (value < n)
            return value;
    }
}

void LuRandom::Advance(uint32_t times)
{
    for (uint32_t i = 0; i < times; ++i)
        Next();
}

LuRandom& LuRandom::Global()
{
    static LuRandom instance;
    return instance;
}
