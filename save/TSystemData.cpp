/*
 * Sets the bits of the system flags and CG flags, and resets the whole system data block.
 */
#include "save/TSystemData.h"

#include <cstring>

void TSystemData::SetSysFlag(int i, bool on)
{
    if (i < 0 || i >= 64)
        return;
    // Flag i is bit i % 8 of byte i / 8: flag 10 is bit 2 of byte 1.
    const uint8_t bit = static_cast<uint8_t>(1u << (i % 8));
    if (on)
        sysFlags[i / 8] |= bit;
    else
        sysFlags[i / 8] &= static_cast<uint8_t>(~bit);
}

void TSystemData::SetCgFlag(int k)
{
    if (k >= 0 && k < 128)
        cgFlags[k / 8] |= static_cast<uint8_t>(1u << (k % 8));
}

void ResetSystemData(TSystemData& data)
{
    // Zeroing the whole block empties every tag, flag, variable and score; only the names need a
    // non-zero value afterwards.
    std::memset(&data, 0, sizeof data);
    for (auto& table : data.scores)
        for (THighScore& record : table)
            std::memcpy(record.name, "    ", 4);
}
