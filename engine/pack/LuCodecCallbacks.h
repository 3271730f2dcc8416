// The callbacks through which the streaming decoders pull compressed bytes, push decoded bytes
// and report progress.
#pragma once

#include <cstdint>
#include <functional>

// Delivers up to count bytes into buffer; answers how many were delivered.
using LuReadCallback = std::function<int32_t(uint8_t* buffer, int32_t count)>;
// Accepts count bytes; answers how many were accepted.
using LuWriteCallback = std::function<int32_t(const uint8_t* buffer, int32_t count)>;
// Receives a percentage 0..100; the answer is ignored.
using LuProgressCallback = std::function<bool(int32_t percent)>;

// Progress as the decoders report it: consumed * 100 / total with a 64-bit product.
inline int32_t LuProgressPercent(int64_t consumed, int64_t total)
{
    return total > 0 ? static_cast<int32_t>(consumed * 100 / total) : 100;
}
