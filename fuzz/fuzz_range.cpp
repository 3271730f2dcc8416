// libFuzzer: the range decoder on arbitrary bytes stays inside its buffers, and the encoder's
// output of the same bytes decodes back to them with one decoder used in order.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/pack/LuRangeDecode.h"
#include "engine/pack/LuRangeEncode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const int32_t capacity = data[0] | (data[1] << 8);
    const std::vector<uint8_t> input(data + 2, data + size);
    std::vector<uint8_t> out(static_cast<size_t>(capacity));
    LuRangeDecode decoder;
    if (!decoder.PrepareCoder())
        std::abort();
    decoder.DecodeBuffer(input.data(), out.data(), static_cast<int32_t>(input.size()), capacity);
    if (decoder.ResultLength() < 0 || decoder.ResultLength() > capacity)
        std::abort();

    // Two buffers through one encoder, then one decoder in the same order.
    const size_t half = input.size() / 2;
    const std::vector<uint8_t> parts[2] = {std::vector<uint8_t>(input.begin(), input.begin() + half),
                                           std::vector<uint8_t>(input.begin() + half, input.end())};
    LuRangeEncode encoder;
    LuRangeDecode inOrder;
    if (!encoder.PrepareCoder() || !inOrder.PrepareCoder())
        std::abort();
    for (const std::vector<uint8_t>& part : parts) {
        std::vector<uint8_t> coded(part.size() * 2 + 16);
        if (!encoder.EncodeBuffer(part.data(), coded.data(), static_cast<int32_t>(part.size()),
                                  static_cast<int32_t>(coded.size())))
            std::abort();
        coded.resize(static_cast<size_t>(encoder.ResultLength()));
        std::vector<uint8_t> back(part.size());
        if (!inOrder.DecodeBuffer(coded.data(), back.data(), static_cast<int32_t>(coded.size()),
                                  static_cast<int32_t>(back.size())) ||
            inOrder.ResultLength() != static_cast<int32_t>(part.size()) || back != part)
            std::abort();
    }
    return 0;
}
